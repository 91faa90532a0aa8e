// Trip monitoring of Ravex: one SOAP interface and its plain HTTP GET and POST bindings.
#include "SoapClientBuilder.h"
#include "SoapClientModules.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace webservices {

using namespace SoapClientBuilder;

namespace {

// The full set, carried by the SOAP binding alone. The shorter list below repeats eleven of these
// 27 names, so renaming one of those means changing both tables.
const char* const kSoapOperations[] = {
    "sgrImportarProgramacao",
    "sgrAdicionarProgramacao",
    "sgrCancelaProgramacao",
    "sgrEditarProgramacao",
    "sgrRetornaReservasCliente",
    "Autenticar",
    "ImportarViagem",
    "ImportarVendedor",
    "ImportarGerente",
    "ImportarSupervisor",
    "ImportarPromotor",
    "ImportarMotorista",
    "GravarLog",
    "ImportarCliente",
    "ImportarTransportadora",
    "ImportarProduto",
    "RetornarViagemDevolucao",
    "CancelarViagem",
    "ConsultaIndicadores",
    "ImportarRoteiroViagem",
    "RetornarAnomalias",
    "RetornarNFsEntregues",
    "RetornarStatusVeiculo",
    "ConsultarPlacaDisponivel",
    "ImportarViagemFaturada",
    "ImportarViagemPlanejada",
    "CancelarViagemPlanejada",
};
// The operations whose arguments are plain values, the only ones the HTTP bindings carry.
const char* const kPlainValueOperations[] = {
    "sgrCancelaProgramacao",
    "sgrRetornaReservasCliente",
    "Autenticar",
    "GravarLog",
    "RetornarViagemDevolucao",
    "CancelarViagem",
    "RetornarAnomalias",
    "RetornarNFsEntregues",
    "RetornarStatusVeiculo",
    "ConsultarPlacaDisponivel",
    "CancelarViagemPlanejada",
};
// The provider's web-service address, which is also the services' namespace.
constexpr const char* kRavexNamespace = "urn:SiviraFullWebService";

// Fills the record by hand because wcfInterface would set the default WCF namespace and an action
// built from the interface name, and neither applies here. The three bindings differ just in name,
// style and operations.
InterfaceInfo ravexInterface(const char* name, platform::soap::BindingStyle style,
                             std::span<const char* const> operationNames) {
    InterfaceInfo info;
    info.name = QString::fromLatin1(name);
    info.owner = QString::fromLatin1("WSIntegracaoRavex");
    info.targetNamespace = QString::fromLatin1(kRavexNamespace);
    info.encoding = QString::fromLatin1("utf-8");
    info.style = style;
    // A SOAP action belongs to SOAP messages, so just the document/literal binding gets a rule;
    // HttpGet and HttpPost fall to None.
    info.actionRule = style == platform::soap::BindingStyle::DocumentLiteral
                          ? platform::soap::SoapActionRule::AddressOperation
                          : platform::soap::SoapActionRule::None;
    info.resultElement = platform::soap::ResultElementRule::OperationResult;
    // Names alone are registered, so arguments count as unknown even for the plain-value
    // operations.
    info.operations = namedOperations(operationNames);
    return info;
}

} // namespace

// All three interfaces carry the same owner, so if a later one fails, the clean-up by owner also
// removes those registered before it.
void registerWSIntegracaoRavex(InvokableRegistry& interfaces, RemotableTypeRegistry&) {
    using platform::soap::BindingStyle;
    interfaces.registerInterface(
        ravexInterface("SiviraFullWebServiceSoap", BindingStyle::DocumentLiteral, kSoapOperations));
    // GET and POST share one operation table, so a name added there appears in both bindings.
    interfaces.registerInterface(
        ravexInterface("SiviraFullWebServiceHttpGet", BindingStyle::HttpGet, kPlainValueOperations));
    interfaces.registerInterface(
        ravexInterface("SiviraFullWebServiceHttpPost", BindingStyle::HttpPost, kPlainValueOperations));
}

} // namespace webservices
