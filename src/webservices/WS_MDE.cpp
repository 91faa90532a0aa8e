// Received invoices (NF-e addressed to the company) of the application server.
#include "SoapClientBuilder.h"
#include "SoapClientModules.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace webservices {

using namespace SoapClientBuilder;

// Describes one SOAP service to the two registries it is given. The NFeStruct type and the array
// over it go into `types` first, then the interface, whose ConsultaNotasDestinadas names that
// array as its result, goes into `interfaces`. The three share the owner "WS_MDE", and the names
// that link them are plain strings, so a renamed type has to be changed in each place.
void registerWS_MDE(InvokableRegistry& interfaces, RemotableTypeRegistry& types) {
    const char* owner = "WS_MDE";
    RemotableTypeInfo nfe = remotableClass(owner, "NFeStruct", "NFeStruct", "urn:U_SDM");
    nfe.membersKnown = false; // published in the service's description
    types.registerType(nfe);
    types.registerType(arrayType(owner, "NFeStructArray", "NFeStruct", "urn:U_SDM"));

    InterfaceInfo service = rpcInterface(owner, "ISDM", "urn:U_SDM-ISDM");
    // An assignment, so it has to stay ahead of the << below: placed after it, it would drop this
    // service's own two operations.
    service.operations = applicationServerOperations();
    service.operations << operation("XmlArmazenado", {text("grupo"), text("chave")}, "xsd:unsignedByte")
                       << operation("ConsultaNotasDestinadas",
                                    {text("grupo"), text("cnpj"), text("datainicial"), text("datafinal"),
                                     integer("limit"), text("customwhere")},
                                    "NFeStructArray");
    interfaces.registerInterface(service);
}

} // namespace webservices
