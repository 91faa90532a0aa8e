#pragma once

#include "platform/soap/RemotableTypeInfo.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace platform::soap {

// The process-wide list of remotable data classes and array types with their XML names. A service
// description may use one name both as an element and as a type; such a type is registered twice under the
// same XML name and namespace, the second class carrying a digit after the first one's name
// ("SMPModeloIntegracao", "SMPModeloIntegracao2"). Any other reuse of an XML name is refused.
class RemotableTypeRegistry {
public:
    static RemotableTypeRegistry& global();

    RemotableTypeRegistry() = default;
    RemotableTypeRegistry(const RemotableTypeRegistry&) = delete;
    RemotableTypeRegistry& operator=(const RemotableTypeRegistry&) = delete;

    // Raises std::invalid_argument for an empty or repeated class name, a reused XML name that breaks the
    // rule above, or an array whose item class is not registered.
    void registerType(const RemotableTypeInfo& info);
    bool unregisterType(const QString& className);
    int unregisterOwner(const QString& owner);

    const RemotableTypeInfo* typeByClass(const QString& className) const;
    // The first class registered under that XML name and namespace.
    const RemotableTypeInfo* typeByXml(const QString& xmlName, const QString& xmlNamespace) const;
    // Every class registered under that XML name and namespace, in registration order.
    QList<const RemotableTypeInfo*> typesByXml(const QString& xmlName, const QString& xmlNamespace) const;
    QStringList classNames() const; // in registration order
    QStringList classNamesOf(const QString& owner) const;
    int count() const { return static_cast<int>(m_types.size()); }

    // True when `candidate` is `first` followed by one or more digits.
    static bool isNumberedTwin(const QString& first, const QString& candidate);

private:
    std::vector<std::unique_ptr<RemotableTypeInfo>> m_types;
};

} // namespace platform::soap
