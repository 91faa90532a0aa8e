#pragma once

#include "platform/soap/InterfaceInfo.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace platform::soap {

// The process-wide list of invokable interfaces that client modules register when they are loaded and
// remove when they are unloaded. Entries are copied in: nothing refers to the memory of the module that
// registered them.
class InvokableRegistry {
public:
    // The registry every module of the process shares.
    static InvokableRegistry& global();

    InvokableRegistry() = default;
    InvokableRegistry(const InvokableRegistry&) = delete;
    InvokableRegistry& operator=(const InvokableRegistry&) = delete;

    // Raises std::invalid_argument when the name is empty or already registered, or when an operation
    // name repeats within the interface.
    void registerInterface(const InterfaceInfo& info);
    bool unregisterInterface(const QString& name);
    // Removes every interface the module registered; answers how many went.
    int unregisterOwner(const QString& owner);

    const InterfaceInfo* interfaceByName(const QString& name) const;
    const OperationInfo* operation(const QString& interfaceName, const QString& operationName) const;
    // The interfaces that declare an operation of that name, in registration order.
    QList<const InterfaceInfo*> interfacesWithOperation(const QString& operationName) const;
    // The interfaces whose target namespace is `xmlNamespace`, in registration order.
    QList<const InterfaceInfo*> interfacesInNamespace(const QString& xmlNamespace) const;
    QStringList interfaceNames() const; // in registration order
    QStringList interfaceNamesOf(const QString& owner) const;
    int count() const { return static_cast<int>(m_interfaces.size()); }

private:
    std::vector<std::unique_ptr<InterfaceInfo>> m_interfaces;
};

} // namespace platform::soap
