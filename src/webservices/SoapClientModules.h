#pragma once

#include <span>

namespace platform::soap {
class InvokableRegistry;
class RemotableTypeRegistry;
} // namespace platform::soap

namespace webservices {

using platform::soap::InvokableRegistry;
using platform::soap::RemotableTypeRegistry;

// The SOAP client modules of the ERP's other integrations. Each registers its interfaces and data types,
// tagged with its own name, into the registries it is given; nothing here holds an endpoint address.
struct SoapClientModule {
    const char* name;
    void (*registerInto)(InvokableRegistry& interfaces, RemotableTypeRegistry& types);
};

void registerWS_CEP(InvokableRegistry& interfaces, RemotableTypeRegistry& types);
void registerWS_MDE(InvokableRegistry& interfaces, RemotableTypeRegistry& types);
void registerWS_PamCard(InvokableRegistry& interfaces, RemotableTypeRegistry& types);
void registerApisulLog(InvokableRegistry& interfaces, RemotableTypeRegistry& types);
void registerWSCargas(InvokableRegistry& interfaces, RemotableTypeRegistry& types);
void registerWSNFe(InvokableRegistry& interfaces, RemotableTypeRegistry& types);
void registerWSCTe(InvokableRegistry& interfaces, RemotableTypeRegistry& types);
void registerWSMDFe(InvokableRegistry& interfaces, RemotableTypeRegistry& types);
void registerWSIntegracaoRavex(InvokableRegistry& interfaces, RemotableTypeRegistry& types);

// The nine modules in the order they are loaded.
std::span<const SoapClientModule> soapClientModules();

// Registers every module in load order. A module whose registration fails, or that is registered already,
// raises; the modules before it stay registered and the failing one leaves nothing behind.
void registerSoapClients(InvokableRegistry& interfaces, RemotableTypeRegistry& types);
// Removes what the modules registered, last module first.
void unregisterSoapClients(InvokableRegistry& interfaces, RemotableTypeRegistry& types);

} // namespace webservices
