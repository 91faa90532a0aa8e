/*
 * Keeps remotable types as separately allocated deep copies, in registration order, and finds them
 * by scanning for a class name or for an XML name with its namespace. A class name is unique,
 * whereas an XML name may be shared by a first class and its numbered twins, so order decides
 * which one a single lookup returns. Pointers handed out remain valid until their own type is
 * unregistered.
 */
#include "RemotableTypeRegistry.h"

#include <algorithm>
#include <stdexcept>

namespace platform::soap {

namespace {

// Allocates fresh storage for the characters, since an ordinary QString copy would go on sharing
// the registering module's data after the module is gone.
QString owned(const QString& text) {
    return QString(text.constData(), text.size());
}

// A new field of RemotableTypeInfo or RemotableMember has to be copied here too, otherwise it is
// lost on registration.
RemotableTypeInfo deepCopy(const RemotableTypeInfo& source) {
    RemotableTypeInfo copy;
    copy.className = owned(source.className);
    copy.owner = owned(source.owner);
    copy.xmlName = owned(source.xmlName);
    copy.xmlNamespace = owned(source.xmlNamespace);
    copy.arrayOf = owned(source.arrayOf);
    copy.membersKnown = source.membersKnown;
    for (const RemotableMember& m : source.members)
        copy.members.append({owned(m.name), owned(m.typeName), m.repeated});
    return copy;
}

[[noreturn]] void refuse(const QString& message) {
    throw std::invalid_argument(message.toStdString());
}

} // namespace

RemotableTypeRegistry& RemotableTypeRegistry::global() {
    static RemotableTypeRegistry registry;
    return registry;
}

// The size test comes first so that equal names are not twins. With `first` "Order", "Order2" and
// "Order12" pass, while "Order", "OrderA2" and "Order2A" fail.
bool RemotableTypeRegistry::isNumberedTwin(const QString& first, const QString& candidate) {
    if (candidate.size() <= first.size() || !candidate.startsWith(first))
        return false;
    for (qsizetype i = first.size(); i < candidate.size(); ++i)
        if (!candidate.at(i).isDigit())
            return false;
    return true;
}

// The tests all precede the append, so a refusal changes nothing. Their order matters to the
// caller only for which message is raised.
void RemotableTypeRegistry::registerType(const RemotableTypeInfo& info) {
    if (info.className.isEmpty() || info.xmlName.isEmpty())
        refuse(QStringLiteral("Tipo remoto sem nome de classe ou sem nome XML não pode ser registrado."));
    if (typeByClass(info.className))
        refuse(QStringLiteral("A classe %1 já está registrada.").arg(info.className));
    // An item class has to be registered before its array. This also stops an array from naming
    // itself as its item, because its own class is not in the list yet.
    if (info.isArray() && !typeByClass(info.arrayOf))
        refuse(QStringLiteral("A classe %1 dos itens de %2 não está registrada.")
                   .arg(info.arrayOf, info.className));
    // The comparison is with the earliest class still registered under the XML name, not with the
    // latest. After "Order" and "Order2", "Order3" is accepted because it extends "Order", though
    // it does not extend "Order2".
    if (const RemotableTypeInfo* first = typeByXml(info.xmlName, info.xmlNamespace);
        first && !isNumberedTwin(first->className, info.className))
        refuse(QStringLiteral("O nome XML %1 de %2 já pertence à classe %3.")
                   .arg(info.xmlName, info.className, first->className));
    m_types.push_back(std::make_unique<RemotableTypeInfo>(deepCopy(info)));
}

bool RemotableTypeRegistry::unregisterType(const QString& className) {
    const auto it =
        std::find_if(m_types.begin(), m_types.end(),
                     [&](const std::unique_ptr<RemotableTypeInfo>& t) { return t->className == className; });
    if (it == m_types.end())
        return false;
    // Only this type's object is destroyed; the others stay at their addresses although their
    // places in the vector shift.
    m_types.erase(it);
    return true;
}

int RemotableTypeRegistry::unregisterOwner(const QString& owner) {
    return static_cast<int>(std::erase_if(
        m_types, [&](const std::unique_ptr<RemotableTypeInfo>& t) { return t->owner == owner; }));
}

const RemotableTypeInfo* RemotableTypeRegistry::typeByClass(const QString& className) const {
    for (const auto& t : m_types)
        if (t->className == className)
            return t.get();
    return nullptr;
}

// Both parts must match, so the same XML name in two namespaces belongs to two unrelated types.
const RemotableTypeInfo* RemotableTypeRegistry::typeByXml(const QString& xmlName,
                                                          const QString& xmlNamespace) const {
    for (const auto& t : m_types)
        if (t->xmlName == xmlName && t->xmlNamespace == xmlNamespace)
            return t.get();
    return nullptr;
}

QList<const RemotableTypeInfo*> RemotableTypeRegistry::typesByXml(const QString& xmlName,
                                                                  const QString& xmlNamespace) const {
    QList<const RemotableTypeInfo*> found;
    for (const auto& t : m_types)
        if (t->xmlName == xmlName && t->xmlNamespace == xmlNamespace)
            found.append(t.get());
    return found;
}

QStringList RemotableTypeRegistry::classNames() const {
    QStringList names;
    for (const auto& t : m_types)
        names.append(t->className);
    return names;
}

QStringList RemotableTypeRegistry::classNamesOf(const QString& owner) const {
    QStringList names;
    for (const auto& t : m_types)
        if (t->owner == owner)
            names.append(t->className);
    return names;
}

} // namespace platform::soap
