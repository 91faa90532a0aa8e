/*
 * Exercises the two SOAP registries, one of interfaces and one of remotable types. Entries are
 * registered whole, found by name, namespace, operation or owner, and removed singly or by owner.
 * Lookups that find nothing return a null pointer, while a registration that breaks a rule throws
 * std::invalid_argument and leaves the registry as it was. Most tests use a registry of their own,
 * so nothing carries over between them.
 */
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform::soap;

namespace {

// The operations get no parameters, but are marked as having them known.
InterfaceInfo service(const QString& name, const QString& owner, const QString& ns, const QStringList& ops) {
    InterfaceInfo info;
    info.name = name;
    info.owner = owner;
    info.targetNamespace = ns;
    for (const QString& op : ops)
        info.operations.append({op, {}, true, {}});
    return info;
}

// The owner defaults to "M", so types built without one can be removed together.
RemotableTypeInfo type(const QString& className, const QString& xmlName, const QString& ns,
                       const QString& owner = QStringLiteral("M")) {
    RemotableTypeInfo t;
    t.className = className;
    t.owner = owner;
    t.xmlName = xmlName;
    t.xmlNamespace = ns;
    return t;
}

TEST(InvokableRegistry, LooksUpByNameOperationAndNamespaceInRegistrationOrder) {
    InvokableRegistry registry;
    // IB goes in before IA on purpose for the checks: the expected lists follow registration, and
    // sorting by name would fail them.
    registry.registerInterface(service("IB", "M1", "urn:b", {"Ler", "Gravar"}));
    registry.registerInterface(service("IA", "M2", "urn:a", {"Gravar"}));
    registry.registerInterface(service("IC", "M2", "urn:b", {"Apagar"}));

    EXPECT_EQ(registry.interfaceNames(), (QStringList{"IB", "IA", "IC"}));
    ASSERT_NE(registry.interfaceByName("IA"), nullptr);
    EXPECT_EQ(registry.interfaceByName("IA")->targetNamespace, "urn:a");
    EXPECT_EQ(registry.interfaceByName("ia"), nullptr) << "XML names are case-sensitive";
    EXPECT_EQ(registry.interfaceByName("IB")->operationNames(), (QStringList{"Ler", "Gravar"}));
    ASSERT_NE(registry.operation("IB", "Gravar"), nullptr);
    EXPECT_EQ(registry.operation("IB", "Gravar")->name, "Gravar");
    // Ler exists, but in IB; an operation is looked up within the named interface alone.
    EXPECT_EQ(registry.operation("IC", "Ler"), nullptr);

    QStringList withGravar;
    for (const InterfaceInfo* i : registry.interfacesWithOperation("Gravar"))
        withGravar << i->name;
    EXPECT_EQ(withGravar, (QStringList{"IB", "IA"}));
    QStringList inB;
    for (const InterfaceInfo* i : registry.interfacesInNamespace("urn:b"))
        inB << i->name;
    EXPECT_EQ(inB, (QStringList{"IB", "IC"}));
    EXPECT_EQ(registry.interfaceNamesOf("M2"), (QStringList{"IA", "IC"}));

    // M2 owns IA and IC, so two entries go and IB of M1 remains.
    EXPECT_EQ(registry.unregisterOwner("M2"), 2);
    EXPECT_EQ(registry.interfaceNames(), QStringList{"IB"});
    // The result tells whether something was removed, so repeating the call gives false without an
    // error.
    EXPECT_TRUE(registry.unregisterInterface("IB"));
    EXPECT_FALSE(registry.unregisterInterface("IB"));
    EXPECT_EQ(registry.count(), 0);
}

TEST(InvokableRegistry, RefusesRepeatedOrEmptyNames) {
    InvokableRegistry registry;
    registry.registerInterface(service("IA", "M", "urn:a", {"Ler"}));
    // The name alone must be unique: a different owner and namespace do not help.
    EXPECT_THROW(registry.registerInterface(service("IA", "N", "urn:x", {})), std::invalid_argument);
    EXPECT_THROW(registry.registerInterface(service("", "M", "urn:a", {})), std::invalid_argument);
    // Operation names may not repeat within one interface, though two interfaces may share one, as
    // with Gravar above.
    EXPECT_THROW(registry.registerInterface(service("IB", "M", "urn:a", {"Ler", "Ler"})),
                 std::invalid_argument);
    EXPECT_EQ(registry.interfaceNames(), QStringList{"IA"}) << "a refused registration leaves nothing";
}

TEST(InvokableRegistry, EntriesOwnTheirTextsAfterTheSourceIsGone) {
    InvokableRegistry registry;
    {
        // The source object ends with this inner scope, so what is read afterwards has to be the
        // registry's own copy.
        InterfaceInfo info = service("IA", "M", "urn:a", {"Ler"});
        info.operations[0].parameters.append({"arg", "xsd:string", "urn:c"});
        registry.registerInterface(info);
    }
    const OperationInfo* op = registry.operation("IA", "Ler");
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->parameters.size(), 1);
    EXPECT_EQ(op->parameters[0].contractNamespace, "urn:c");
}

TEST(InvokableRegistry, TheGlobalRegistryIsOneObject) {
    // Comparing addresses shows that repeated calls return the same object and not equal copies.
    EXPECT_EQ(&InvokableRegistry::global(), &InvokableRegistry::global());
    EXPECT_EQ(&RemotableTypeRegistry::global(), &RemotableTypeRegistry::global());
}

TEST(RemotableTypeRegistry, AnXmlNameTakesASecondClassOnlyWhenItCarriesADigit) {
    // The second class must be the first one's name followed by digits up to the end. Modelo10
    // passes; Modelo2x has a letter after the digit, Outro2 another stem and modelo2 another case.
    struct Case {
        const char* className;
        bool accepted;
    } cases[] = {
        {"Modelo2", true},   {"Modelo10", true}, {"Modelo", false},  {"ModeloB", false},
        {"Modelo2x", false}, {"Outro2", false},  {"modelo2", false},
    };
    for (const Case& c : cases) {
        // A new registry for each case, so a class accepted earlier cannot affect the next one.
        RemotableTypeRegistry registry;
        registry.registerType(type("Modelo", "Modelo", "urn:m"));
        if (c.accepted) {
            EXPECT_NO_THROW(registry.registerType(type(c.className, "Modelo", "urn:m"))) << c.className;
            QStringList both;
            // Both classes are listed in registration order, whereas typeByXml below has to pick
            // one.
            for (const RemotableTypeInfo* t : registry.typesByXml("Modelo", "urn:m"))
                both << t->className;
            EXPECT_EQ(both, (QStringList{"Modelo", c.className}));
            EXPECT_EQ(registry.typeByXml("Modelo", "urn:m")->className, "Modelo") << "the first one answers";
        } else {
            EXPECT_THROW(registry.registerType(type(c.className, "Modelo", "urn:m")), std::invalid_argument)
                << c.className;
            // The first type is still there and the refused one has left nothing behind.
            EXPECT_EQ(registry.count(), 1) << c.className;
        }
    }
}

TEST(RemotableTypeRegistry, TheSameXmlNameInAnotherNamespaceIsAnotherType) {
    RemotableTypeRegistry registry;
    registry.registerType(type("A", "Nome", "urn:1"));
    registry.registerType(type("B", "Nome", "urn:2"));
    EXPECT_EQ(registry.typeByXml("Nome", "urn:2")->className, "B");
    // The name is known in two other namespaces, but there is no fallback to them.
    EXPECT_EQ(registry.typeByXml("Nome", "urn:3"), nullptr);
}

TEST(RemotableTypeRegistry, ArraysNeedTheirItemClassAndOwnersGoTogether) {
    RemotableTypeRegistry registry;
    RemotableTypeInfo list = type("ItemArray", "ItemArray", "urn:i");
    list.arrayOf = "Item";
    // Item is not registered yet, so the array is refused; the same object is accepted once Item
    // is there.
    EXPECT_THROW(registry.registerType(list), std::invalid_argument);
    registry.registerType(type("Item", "Item", "urn:i"));
    registry.registerType(list);
    registry.registerType(type("Outro", "Outro", "urn:i", "N"));
    EXPECT_TRUE(registry.typeByClass("ItemArray")->isArray());
    EXPECT_EQ(registry.classNamesOf("M"), (QStringList{"Item", "ItemArray"}));
    // The XML name Item9 is free, so it is the repeated class name that is refused.
    EXPECT_THROW(registry.registerType(type("Item", "Item9", "urn:i")), std::invalid_argument);
    // The array and its item class share an owner and go in one call; Outro belongs to N and
    // stays.
    EXPECT_EQ(registry.unregisterOwner("M"), 2);
    EXPECT_EQ(registry.classNames(), QStringList{"Outro"});
}

} // namespace
