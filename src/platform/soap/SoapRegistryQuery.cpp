/*
 * Answers C callers with plain counts taken from the two global registries at the moment of each
 * call.
 */
#include "SoapRegistryQuery.h"

#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

using platform::soap::InvokableRegistry;
using platform::soap::RemotableTypeRegistry;

int SoapRegisteredInterfaceCount(void) {
    return InvokableRegistry::global().count();
}

int SoapRegisteredOperationCount(const char* interfaceName) {
    // A null name gets the same -1 as an unknown one, so 0 means a registered interface without
    // operations.
    if (!interfaceName)
        return -1;
    const auto* info = InvokableRegistry::global().interfaceByName(QString::fromUtf8(interfaceName));
    return info ? static_cast<int>(info->operations.size()) : -1;
}

int SoapRegisteredTypeCount(void) {
    return RemotableTypeRegistry::global().count();
}
