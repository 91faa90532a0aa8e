/*
 * Holds the registered interfaces in a vector of separately allocated entries and answers every
 * query by scanning it in registration order. Registration checks the whole description first,
 * then stores a deep copy whose strings own their characters. Lookups hand out pointers to the
 * stored entries, which stay good while other entries come and go but dangle once their own entry
 * is unregistered. Interface names are unique, while an owner or a target namespace may be shared
 * by several entries.
 */
#include "InvokableRegistry.h"

#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace platform::soap {

namespace {

// A registration's texts are copied so that they own their characters: a literal of the registering module
// would dangle once that module is unloaded.
QString owned(const QString& text) {
    // Building from pointer and size allocates new storage. Copying the QString itself would only
    // share the source's data, which for a literal is the module's static memory.
    return QString(text.constData(), text.size());
}

// Works field by field, so a field added to InterfaceInfo, OperationInfo or ParameterInfo must be
// added here as well, or the stored entry keeps that field's default.
InterfaceInfo deepCopy(const InterfaceInfo& source) {
    InterfaceInfo copy;
    copy.name = owned(source.name);
    copy.owner = owned(source.owner);
    copy.targetNamespace = owned(source.targetNamespace);
    copy.encoding = owned(source.encoding);
    copy.style = source.style;
    copy.actionRule = source.actionRule;
    copy.soapActionText = owned(source.soapActionText);
    copy.resultElement = source.resultElement;
    copy.qualifiedArguments = source.qualifiedArguments;
    for (const OperationInfo& op : source.operations) {
        OperationInfo o;
        o.name = owned(op.name);
        o.argumentsKnown = op.argumentsKnown;
        o.resultType = owned(op.resultType);
        for (const ParameterInfo& p : op.parameters)
            o.parameters.append({owned(p.name), owned(p.typeName), owned(p.contractNamespace)});
        copy.operations.append(o);
    }
    return copy;
}

} // namespace

InvokableRegistry& InvokableRegistry::global() {
    static InvokableRegistry registry;
    return registry;
}

// Every check runs before the entry is appended, so a refused registration leaves the registry as
// it was.
void InvokableRegistry::registerInterface(const InterfaceInfo& info) {
    if (info.name.isEmpty())
        throw std::invalid_argument("Interface sem nome não pode ser registrada.");
    if (interfaceByName(info.name))
        throw std::invalid_argument(
            QStringLiteral("A interface %1 já está registrada.").arg(info.name).toStdString());
    // Operation names must be unique because lookup by name stops at the first match and a second
    // one could not be reached. Two operations "Get" and "Get" are refused, "Get" and "get" are
    // not.
    QSet<QString> seen;
    for (const OperationInfo& op : info.operations) {
        if (op.name.isEmpty() || seen.contains(op.name))
            throw std::invalid_argument(
                QStringLiteral("A interface %1 declara a operação \"%2\" mais de uma vez "
                               "ou sem nome.")
                    .arg(info.name, op.name)
                    .toStdString());
        seen.insert(op.name);
    }
    m_interfaces.push_back(std::make_unique<InterfaceInfo>(deepCopy(info)));
}

bool InvokableRegistry::unregisterInterface(const QString& name) {
    const auto it = std::find_if(m_interfaces.begin(), m_interfaces.end(),
                                 [&](const std::unique_ptr<InterfaceInfo>& i) { return i->name == name; });
    if (it == m_interfaces.end())
        return false;
    // Destroys the entry and with it the operations it holds. The other entries only have their
    // unique_ptr moved, so pointers to them remain valid.
    m_interfaces.erase(it);
    return true;
}

int InvokableRegistry::unregisterOwner(const QString& owner) {
    const auto removed = std::erase_if(
        m_interfaces, [&](const std::unique_ptr<InterfaceInfo>& i) { return i->owner == owner; });
    return static_cast<int>(removed);
}

const InterfaceInfo* InvokableRegistry::interfaceByName(const QString& name) const {
    for (const auto& i : m_interfaces)
        if (i->name == name)
            return i.get();
    return nullptr;
}

const OperationInfo* InvokableRegistry::operation(const QString& interfaceName,
                                                  const QString& operationName) const {
    const InterfaceInfo* info = interfaceByName(interfaceName);
    // An unknown interface and an unknown operation both give nullptr, so the caller cannot tell
    // them apart from the result.
    return info ? info->operation(operationName) : nullptr;
}

QList<const InterfaceInfo*> InvokableRegistry::interfacesWithOperation(const QString& operationName) const {
    QList<const InterfaceInfo*> found;
    for (const auto& i : m_interfaces)
        if (i->operation(operationName))
            found.append(i.get());
    return found;
}

QList<const InterfaceInfo*> InvokableRegistry::interfacesInNamespace(const QString& xmlNamespace) const {
    QList<const InterfaceInfo*> found;
    for (const auto& i : m_interfaces)
        if (i->targetNamespace == xmlNamespace)
            found.append(i.get());
    return found;
}

QStringList InvokableRegistry::interfaceNames() const {
    QStringList names;
    for (const auto& i : m_interfaces)
        names.append(i->name);
    return names;
}

QStringList InvokableRegistry::interfaceNamesOf(const QString& owner) const {
    QStringList names;
    for (const auto& i : m_interfaces)
        if (i->owner == owner)
            names.append(i->name);
    return names;
}

} // namespace platform::soap
