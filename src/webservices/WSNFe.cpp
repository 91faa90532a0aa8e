// Invoices (NF-e) of the shipper's logistics platform.
#include "SoapClientBuilder.h"
#include "SoapClientModules.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace webservices {

using namespace SoapClientBuilder;

namespace {

// Singular and plural forms are separate operations, as with IntegrarNotaFiscal and
// IntegrarNotasFiscais, and so are ExcluirNotaFiscal and RemoverNotaFiscal. The spelling is used
// unchanged as the operation name, so tidying an entry would change what is called.
const char* const kINFeOperations[] = {
    "BuscarNotasFiscaisVinculadas",
    "EnviarStreamImagemCanhoto",
    "EnviarImagemCanhotoLeituraOCR",
    "EnviarImagemCanhoto",
    "BuscarCargasAguardandoNotasFiscais",
    "ConfirmarRecebimentoCargaAguardandoNotasFiscais",
    "EnviarArquivoXMLNFe",
    "IntegrarNotasFiscais",
    "IntegrarNotasFiscaisComAverbacaoeValePedagio",
    "IntegrarNotaFiscal",
    "InformarCancelamentoNotaFiscal",
    "IntegrarNotaFiscalPorPedido",
    "SolicitarNotasFiscais",
    "BuscarCanhotosAvulsos",
    "BuscarNotasFiscaisComRecebimentoConfirmadoNoDestinatario",
    "ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario",
    "ExcluirNotaFiscalPorChave",
    "ExcluirNotaFiscal",
    "RemoverNotaFiscal",
    "InformarNotasFiscaisPorNumeroControle",
    "InformarDadosContabeisNotaFiscal",
    "IntegrarDadosNotasFiscais",
    "EnviarStreamImagemOcorrencia",
    "EnviarDigitalizacaoCanhoto",
    "EnviarImagemOcorrencia",
    "BuscarCanhotosNotasFiscaisDigitalizados",
    "ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais",
    "BuscarCanhoto",
    "BuscarCanhotoPorChaveNFe",
    "SolicitarCancelamentoDoPedido",
    "EnvioNFeColeta",
    "BuscarNotasPorNumeroCarga",
    "EnviarXMLNotaFiscal",
    "VincularNotaFiscal",
};

} // namespace

// The type registry is unused, since the operations are registered by name without their argument
// classes.
void registerWSNFe(InvokableRegistry& interfaces, RemotableTypeRegistry&) {
    // The table's length travels with it as a span, so a new name needs no count to be updated.
    // Owner and interface name are different things: "WSNFe" groups the entries for removal, while
    // "INFe" goes into the SOAP actions.
    interfaces.registerInterface(wcfInterface("WSNFe", "INFe", kINFeOperations));
}

} // namespace webservices
