// Postal-code look-up of the application server.
#include "SoapClientBuilder.h"
#include "SoapClientModules.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace webservices {

using namespace SoapClientBuilder;

void registerWS_CEP(InvokableRegistry& interfaces, RemotableTypeRegistry& types) {
    const char* owner = "WS_CEP";
    // The array type below and both results refer to these classes by name, so the spellings must
    // agree.
    RemotableTypeInfo cep = remotableClass(owner, "CepStruct", "CepStruct", "urn:ActionWebService");
    cep.membersKnown = false; // published in the service's description
    types.registerType(cep);
    types.registerType(arrayType(owner, "CepStructArray", "CepStruct", "urn:ActionWebService"));

    InterfaceInfo service = rpcInterface(owner, "ISDMCep", "urn:U_SDM-ISDMCep");
    // Assigns the seven shared operations first and appends after; the other way round, the
    // assignment would wipe the two look-ups. The result is nine operations.
    service.operations = applicationServerOperations();
    service.operations << operation("ConsultaCep", {text("pHashAut"), text("cep"), text("pInfo")},
                                    "CepStructArray")
                       << operation("ConsultaEndereco",
                                    {text("pHashAut"), text("endereco"), text("bairro"), text("nome_munic"),
                                     text("uf"), integer("limit"), text("pInfo")},
                                    "CepStructArray");
    // Comes last, when the operation list is complete; if it throws, the module loader removes the
    // two types registered above.
    interfaces.registerInterface(service);
}

} // namespace webservices
