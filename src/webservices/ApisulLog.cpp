// Risk-management monitoring requests (SMP) of Apisul.
#include "SoapClientBuilder.h"
#include "SoapClientModules.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace webservices {

using namespace SoapClientBuilder;

namespace {

const char* const kISMPOperations[] = {
    "InsereSMP",     "BuscaSMP",        "BuscaListaSMP",  "CancelaSMP",          "InserePontoSMP",
    "FinalizaSMP",   "BuscaTiposCarga", "BuscaTipoCarga", "BuscaSMPPlanoViagem", "AtualizaPreSMPCarregamento",
    "ReprogramaSMP", "InserePreSMP",
};
// The model namespace of the service's data contracts.
constexpr const char* kModelNamespace = "http://schemas.datacontract.org/2004/07/Apisul.SMP.Modelos";

} // namespace

void registerApisulLog(InvokableRegistry& interfaces, RemotableTypeRegistry& types) {
    const char* owner = "ApisulLog";
    // The description uses the name both as an element and as a type: two classes, one XML name.
    for (const char* className : {"SMPModeloIntegracao", "SMPModeloIntegracao2"}) {
        RemotableTypeInfo model = remotableClass(owner, className, "SMPModeloIntegracao", kModelNamespace);
        model.membersKnown = false; // published in the service's description
        types.registerType(model);
    }
    interfaces.registerInterface(wcfInterface(owner, "ISMP", kISMPOperations, {integer("token")}));
}

} // namespace webservices
