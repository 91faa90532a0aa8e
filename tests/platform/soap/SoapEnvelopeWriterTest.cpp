/*
 * Builds SOAP requests with SoapEnvelopeWriter and parses them back with elements(), so the checks
 * concern names, namespaces, types and values and not prefixes or layout. The fixture registers
 * three types and describes two interfaces, one RPC-encoded and one document-literal. Arguments
 * are matched to the parameters of the named operation, and structures to the members of their
 * registered class. What does not match must be refused with std::invalid_argument.
 */
#include "platform/soap/SoapEnvelopeWriter.h"

#include "platform/soap/EnvelopeElements.h"
#include "platform/soap/RemotableTypeRegistry.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform::soap;

namespace {

using testsupport::Element;
using testsupport::elements;

const QString kEnv = QString::fromLatin1(SoapEnvelopeWriter::EnvelopeNamespace);
const QString kXsd = QString::fromLatin1(SoapEnvelopeWriter::SchemaNamespace);

class SoapEnvelopeWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemotableTypeInfo item;
        item.className = "Par";
        item.xmlName = "Par";
        item.xmlNamespace = "urn:tipos";
        // A member is given by name, type and whether it repeats. The order here is the order in
        // which members are written.
        item.members = {{"chave", "xsd:string", false}, {"valor", "xsd:int", false}};
        types.registerType(item);
        RemotableTypeInfo pedido;
        pedido.className = "Pedido";
        pedido.xmlName = "Pedido";
        pedido.xmlNamespace = "urn:tipos";
        // "itens" refers to Par by its class name and repeats; "nota" is a single plain value.
        pedido.members = {{"itens", "Par", true}, {"nota", "xsd:string", false}};
        types.registerType(pedido);
        RemotableTypeInfo opaco;
        opaco.className = "Opaco";
        opaco.xmlName = "Opaco";
        opaco.xmlNamespace = "urn:tipos";
        // Marks the members as not registered, so a request that uses the class has to be refused
        // instead of written without them.
        opaco.membersKnown = false;
        types.registerType(opaco);

        rpc.name = "IRpc";
        rpc.targetNamespace = "urn:rpc";
        rpc.style = BindingStyle::RpcEncoded;
        rpc.actionRule = SoapActionRule::Fixed;
        // The placeholder is replaced by the operation's name: Somar gives "urn:rpc#Somar".
        rpc.soapActionText = "urn:rpc#%operationName%";
        // After the parameters comes a flag telling whether they are known; it is false for
        // Parcial, which makes that operation impossible to write.
        rpc.operations = {
            {"Somar", {{"a", "xsd:int", {}}, {"b", "xsd:double", {}}, {"c", "xsd:boolean", {}}}, true, {}},
            {"Enviar", {{"p", "Par", {}}}, true, {}},
            {"Parcial", {{"token", "xsd:int", {}}}, false, {}},
            {"Opaca", {{"o", "Opaco", {}}}, true, {}}};

        doc.name = "IDoc";
        doc.targetNamespace = "http://servico/";
        doc.style = BindingStyle::DocumentLiteral;
        doc.actionRule = SoapActionRule::NamespaceInterfaceOperation;
        // The third text of a parameter is its contract namespace. It applies to the members
        // inside pedido, while the pedido element itself stays in the interface's namespace.
        doc.operations = {
            {"Registrar", {{"pedido", "Pedido", "urn:contrato"}, {"codigo", "xsd:string", {}}}, true, {}}};
    }

    RemotableTypeRegistry types;
    // Built from types, so it must be declared after it. SetUp registers the types later and the
    // writer still sees them, so it works on the registry itself and not on a copy.
    SoapEnvelopeWriter writer{types};
    InterfaceInfo rpc;
    InterfaceInfo doc;
};

TEST_F(SoapEnvelopeWriterTest, RpcWritesTheOperationInItsNamespaceWithTypedArguments) {
    const QList<Element> e = elements(writer.request(rpc, "Somar", {7, 2.5, true}));
    // Envelope, Body, the operation and three arguments make six; the assertion also protects the
    // indexing below.
    ASSERT_EQ(e.size(), 6);
    EXPECT_EQ(e[0].ns + e[0].name, kEnv + "Envelope");
    EXPECT_EQ(e[1].ns + e[1].name, kEnv + "Body");
    EXPECT_EQ(e[2].ns, "urn:rpc");
    EXPECT_EQ(e[2].name, "Somar");
    const char* expected[][3] = {{"a", "int", "7"}, {"b", "double", "2.5"}, {"c", "boolean", "true"}};
    for (int i = 0; i < 3; ++i) {
        // In the RPC style the operation is in the interface's namespace, but its arguments have
        // none.
        EXPECT_EQ(e[3 + i].ns, QString()) << i;
        EXPECT_EQ(e[3 + i].name, expected[i][0]);
        EXPECT_EQ(e[3 + i].xsiType, "{" + kXsd + "}" + expected[i][1]);
        EXPECT_EQ(e[3 + i].text, expected[i][2]);
    }
}

TEST_F(SoapEnvelopeWriterTest, RpcStructuresCarryTheirXmlTypeAndMembers) {
    // The members are given in the opposite order to the class, to show that the registered order
    // decides.
    const SoapValue par = SoapValue::structure({{"valor", 3}, {"chave", "k"}});
    const QByteArray xml = writer.request(rpc, "Enviar", {par});
    const QList<Element> e = elements(xml);
    ASSERT_EQ(e.size(), 6);
    EXPECT_EQ(e[3].name, "p");
    EXPECT_EQ(e[3].xsiType, "{urn:tipos}Par");
    EXPECT_EQ(e[4].name + "=" + e[4].text, "chave=k") << "members in the class's order";
    EXPECT_EQ(e[5].name + "=" + e[5].text, "valor=3");
}

TEST_F(SoapEnvelopeWriterTest, DocumentWrapsTheOperationAndWritesMembersInTheContractNamespace) {
    // The list is written as two "itens" elements side by side, with no element around them, and
    // the empty SoapValue becomes a nil element.
    const SoapValue pedido = SoapValue::structure(
        {{"itens", SoapValue::list({SoapValue::structure({{"chave", "a"}, {"valor", 1}}),
                                    SoapValue::structure({{"chave", "b"}, {"valor", 2}})})},
         {"nota", SoapValue()}});
    const QList<Element> e = elements(writer.request(doc, "Registrar", {pedido, "X-1"}));
    const QStringList seen = [&] {
        QStringList s;
        // An element becomes depth, name, namespace and text on one line, with "nil" at the end
        // when set: "6|chave{urn:contrato}a" is the first key, six levels down.
        for (const Element& x : e)
            s << QStringLiteral("%1|%2{%3}%4%5").arg(x.depth).arg(x.name, x.ns, x.text, x.nil ? "nil" : "");
        return s;
    }();
    EXPECT_EQ(seen, (QStringList{
                        "1|Envelope{" + kEnv + "}",
                        "2|Body{" + kEnv + "}",
                        "3|Registrar{http://servico/}",
                        "4|pedido{http://servico/}",
                        "5|itens{urn:contrato}",
                        "6|chave{urn:contrato}a",
                        "6|valor{urn:contrato}1",
                        "5|itens{urn:contrato}",
                        "6|chave{urn:contrato}b",
                        "6|valor{urn:contrato}2",
                        "5|nota{urn:contrato}nil",
                        "4|codigo{http://servico/}X-1",
                    }));
}

TEST_F(SoapEnvelopeWriterTest, TheSoapActionFollowsTheInterfacesRule) {
    // A copy, so the fixture's interface keeps its own rule for the comparison below.
    InterfaceInfo address = doc;
    address.actionRule = SoapActionRule::AddressOperation;
    address.targetNamespace = "http://servico/";
    InterfaceInfo none = doc;
    none.actionRule = SoapActionRule::None;
    EXPECT_EQ(SoapEnvelopeWriter::soapAction(rpc, "Somar"), "urn:rpc#Somar");
    // Namespace, interface and operation are joined with slashes; the namespace already ends in
    // one and gets no second.
    EXPECT_EQ(SoapEnvelopeWriter::soapAction(doc, "Registrar"), "http://servico/IDoc/Registrar");
    EXPECT_EQ(SoapEnvelopeWriter::soapAction(address, "Registrar"), "http://servico/Registrar");
    EXPECT_EQ(SoapEnvelopeWriter::soapAction(none, "Registrar"), QString());
    EXPECT_THROW(SoapEnvelopeWriter::soapAction(doc, "Outra"), std::invalid_argument);
}

TEST_F(SoapEnvelopeWriterTest, RefusesWhatItCannotWriteFaithfully) {
    InterfaceInfo http = doc;
    http.style = BindingStyle::HttpGet;
    // The calls are kept as functions so that they run inside EXPECT_THROW; made while the table
    // is being built, the first exception would end the test.
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"unknown operation", [&] { writer.request(rpc, "Nenhuma", {}); }},
        {"arguments not registered", [&] { writer.request(rpc, "Parcial", {1}); }},
        {"members not registered", [&] { writer.request(rpc, "Opaca", {SoapValue::structure({})}); }},
        {"too few arguments",
         [&] {
             // Somar has three parameters and gets two values.
             writer.request(rpc, "Somar", {1, 2.0});
         }},
        {"not an integer",
         [&] {
             // The number of values is right; the text "sete" is what cannot become an xsd:int.
             writer.request(rpc, "Somar", {"sete", 2.0, true});
         }},
        {"unknown member",
         [&] {
             writer.request(rpc, "Enviar", {SoapValue::structure({{"outro", 1}})});
         }},
        {"plain value for a class", [&] { writer.request(rpc, "Enviar", {1}); }},
        {"plain HTTP binding",
         [&] {
             // The interface is a copy of doc, so Registrar does exist in it and the name is not
             // the reason for the refusal.
             writer.request(http, "Registrar", {SoapValue::structure({}), "x"});
         }},
    };
    for (const Case& c : cases)
        EXPECT_THROW(c.call(), std::invalid_argument) << c.what;
}

} // namespace
