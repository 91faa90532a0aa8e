// Cargo manifests (MDF-e) of the shipper's logistics platform.
#include "SoapClientBuilder.h"
#include "SoapClientModules.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace webservices {

using namespace SoapClientBuilder;

namespace {

// Two entries search by different keys: BuscarMDFePorProtocolo takes the singular form and
// BuscarMDFesPorCarga the plural, so copy names exactly.
const char* const kIMDFeOperations[] = {
    "BuscarMDFes",
    "BuscarMDFesPorCarga",
    "BuscarMDFesPorPeriodo",
    "BuscarMDFePorProtocolo",
    "SolicitarEncerramentoMDFePorChaveCTe",
    "EnviarArquivoXMLMDFe",
    "ConsultaStatusMDFePorChaveCTe",
    "SolicitarEmissaoMDFe",
    "BuscarMDFesPorMDFeManual",
    "EnviarMDFeAquaviario",
    "AtualizarSituacaoMDFeAquaviario",
};

} // namespace

// The owner equals this module's name in the load table, which lets a failed or undone
// registration find the interface; no types are registered.
void registerWSMDFe(InvokableRegistry& interfaces, RemotableTypeRegistry&) {
    interfaces.registerInterface(wcfInterface("WSMDFe", "IMDFe", kIMDFeOperations));
}

} // namespace webservices
