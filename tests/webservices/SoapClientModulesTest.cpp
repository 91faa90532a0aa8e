/*
 * Checks what registerSoapClients() puts into an interface registry and a type registry, and what
 * SoapEnvelopeWriter makes of those entries. The fixture registers everything before each test;
 * the first tests compare modules, operations, signatures and data classes with expected lists,
 * later ones write requests and read them back as flat element lists. The last tests cover
 * operations the writer refuses and a registration done twice. Order is part of most expectations,
 * so moving a registration can fail a test even when nothing is lost.
 */
#include "webservices/SoapClientModules.h"

#include "platform/soap/EnvelopeElements.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"
#include "platform/soap/SoapEnvelopeWriter.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform::soap;
using testsupport::Element;
using testsupport::elements;

namespace {

const QString kEnv = QString::fromLatin1(SoapEnvelopeWriter::EnvelopeNamespace);
const QString kXsd = QString::fromLatin1(SoapEnvelopeWriter::SchemaNamespace);
const QString kPamcard = QStringLiteral("http://webservice.pamcard.jee.pamcary.com.br");
const QString kRavex = QStringLiteral("urn:SiviraFullWebService");
const QString kWcf = QStringLiteral("http://tempuri.org/");
// Compared as a list with the start of an interface's operations, so the order here counts as much
// as the names.
const QStringList kApplicationServer{"AS_ApplyUpdates",     "AS_GetRecords", "AS_DataRequest",
                                     "AS_GetProviderNames", "AS_GetParams",  "AS_RowRequest",
                                     "AS_Execute"};

// GoogleTest builds a new fixture for each test, so both registries start empty and a test may
// unregister or register again without touching the others.
class SoapClientModulesTest : public ::testing::Test {
protected:
    void SetUp() override { webservices::registerSoapClients(interfaces, types); }

    // Throws for an unknown name, so the test fails with that name in its message instead of going
    // on with a null pointer. The reference belongs to the registry, so it should not be used
    // after unregistering.
    const InterfaceInfo& service(const char* name) const {
        const InterfaceInfo* info = interfaces.interfaceByName(QString::fromLatin1(name));
        if (!info)
            throw std::runtime_error(std::string("not registered: ") + name);
        return *info;
    }

    // The two registries are filled together by SetUp() and must be handed over as a pair again
    // when a test unregisters.
    InvokableRegistry interfaces;
    RemotableTypeRegistry types;
};

TEST_F(SoapClientModulesTest, TheNineModulesRegisterTheirInterfacesInLoadOrder) {
    QStringList modules;
    for (const webservices::SoapClientModule& m : webservices::soapClientModules())
        modules << QString::fromLatin1(m.name);
    EXPECT_EQ(modules, (QStringList{"WS_CEP", "WS_MDE", "WS_PamCard", "ApisulLog", "WSCargas", "WSNFe",
                                    "WSCTe", "WSMDFe", "WSIntegracaoRavex"}));
    // Nine modules give eleven interfaces because WSIntegracaoRavex brings three, one for each of
    // its bindings: SOAP, HTTP GET and HTTP POST.
    EXPECT_EQ(interfaces.interfaceNames(),
              (QStringList{"ISDMCep", "ISDM", "WSTransacional", "ISMP", "ICargas", "INFe", "ICTe", "IMDFe",
                           "SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet",
                           "SiviraFullWebServiceHttpPost"}));
}

TEST_F(SoapClientModulesTest, EachInterfaceHasItsOperationsNamespaceStyleAndActionRule) {
    // One row per interface. The number of operations with the first and last name pins a long
    // list, such as the 101 of ICargas, without spelling it out; an operation swapped in the
    // middle would not show here.
    struct Case {
        const char* module;
        const char* interfaceName;
        int operations;
        const char* first;
        const char* last;
        QString ns;
        BindingStyle style;
        SoapActionRule rule;
        const char* sampleOperation;
        QString sampleAction;
        const char* resultElement; // document style only
    } cases[] = {
        {"WS_CEP", "ISDMCep", 9, "AS_ApplyUpdates", "ConsultaEndereco", "urn:U_SDM-ISDMCep",
         BindingStyle::RpcEncoded, SoapActionRule::Fixed, "ConsultaCep", "urn:U_SDM-ISDMCep#ConsultaCep", ""},
        {"WS_MDE", "ISDM", 9, "AS_ApplyUpdates", "ConsultaNotasDestinadas", "urn:U_SDM-ISDM",
         BindingStyle::RpcEncoded, SoapActionRule::Fixed, "AS_GetRecords", "urn:U_SDM-ISDM#AS_GetRecords",
         ""},
        {"WS_PamCard", "WSTransacional", 1, "execute", "execute", kPamcard, BindingStyle::DocumentLiteral,
         SoapActionRule::None, "execute", "", "return"},
        {"ApisulLog", "ISMP", 12, "InsereSMP", "InserePreSMP", kWcf, BindingStyle::DocumentLiteral,
         SoapActionRule::NamespaceInterfaceOperation, "BuscaSMP", "http://tempuri.org/ISMP/BuscaSMP",
         "BuscaSMPResult"},
        {"WSCargas", "ICargas", 101, "GerarEncaixeRetira", "AtualizarPrevisaoEntrega", kWcf,
         BindingStyle::DocumentLiteral, SoapActionRule::NamespaceInterfaceOperation, "AdicionarCarga",
         "http://tempuri.org/ICargas/AdicionarCarga", "AdicionarCargaResult"},
        {"WSNFe", "INFe", 34, "BuscarNotasFiscaisVinculadas", "VincularNotaFiscal", kWcf,
         BindingStyle::DocumentLiteral, SoapActionRule::NamespaceInterfaceOperation, "IntegrarNotaFiscal",
         "http://tempuri.org/INFe/IntegrarNotaFiscal", "IntegrarNotaFiscalResult"},
        {"WSCTe", "ICTe", 42, "BuscarAverbacaoCTes", "EnviarCTe", kWcf, BindingStyle::DocumentLiteral,
         SoapActionRule::NamespaceInterfaceOperation, "BuscarCTes", "http://tempuri.org/ICTe/BuscarCTes",
         "BuscarCTesResult"},
        {"WSMDFe", "IMDFe", 11, "BuscarMDFes", "AtualizarSituacaoMDFeAquaviario", kWcf,
         BindingStyle::DocumentLiteral, SoapActionRule::NamespaceInterfaceOperation, "SolicitarEmissaoMDFe",
         "http://tempuri.org/IMDFe/SolicitarEmissaoMDFe", "SolicitarEmissaoMDFeResult"},
        {"WSIntegracaoRavex", "SiviraFullWebServiceSoap", 27, "sgrImportarProgramacao",
         "CancelarViagemPlanejada", kRavex, BindingStyle::DocumentLiteral, SoapActionRule::AddressOperation,
         "Autenticar", kRavex + "/Autenticar", "AutenticarResult"},
        {"WSIntegracaoRavex", "SiviraFullWebServiceHttpGet", 11, "sgrCancelaProgramacao",
         "CancelarViagemPlanejada", kRavex, BindingStyle::HttpGet, SoapActionRule::None, "GravarLog", "", ""},
        {"WSIntegracaoRavex", "SiviraFullWebServiceHttpPost", 11, "sgrCancelaProgramacao",
         "CancelarViagemPlanejada", kRavex, BindingStyle::HttpPost, SoapActionRule::None, "GravarLog", "",
         ""},
    };
    for (const Case& c : cases) {
        // Adds the interface's name to a failure, since the checks below are the same lines for
        // all rows.
        SCOPED_TRACE(c.interfaceName);
        const InterfaceInfo& info = service(c.interfaceName);
        EXPECT_EQ(info.owner, c.module);
        // Asserted and not just expected: first() and last() below need a list that is not empty.
        // A wrong count therefore ends the test, and the rows after it are not checked.
        ASSERT_EQ(info.operations.size(), c.operations);
        EXPECT_EQ(info.operations.first().name, c.first);
        EXPECT_EQ(info.operations.last().name, c.last);
        EXPECT_EQ(info.targetNamespace, c.ns);
        EXPECT_EQ(info.encoding, "utf-8");
        EXPECT_EQ(info.style, c.style);
        EXPECT_EQ(info.actionRule, c.rule);
        // Covers the four action rules by example. Fixed gives the namespace, "#" and the
        // operation; NamespaceInterfaceOperation gives the namespace followed by "ISMP/BuscaSMP",
        // using the slash the namespace already ends with; AddressOperation puts a slash of its
        // own before "Autenticar"; None gives an empty text.
        EXPECT_EQ(SoapEnvelopeWriter::soapAction(info, c.sampleOperation), c.sampleAction);
        // The result element is compared for document style alone; the rows of other styles hold
        // an empty text there. It is mostly the operation with "Result" added, but "return" for
        // WSTransacional.
        if (c.style == BindingStyle::DocumentLiteral) {
            EXPECT_EQ(info.resultElementName(c.sampleOperation), c.resultElement);
        }
    }
}

TEST_F(SoapClientModulesTest, ApplicationServerInterfacesStartWithTheSevenDataAccessOperations) {
    for (const char* name : {"ISDMCep", "ISDM"}) {
        const QStringList ops = service(name).operationNames();
        // mid() returns fewer names when the list is shorter than seven, so a missing operation
        // fails the comparison instead of reading past the end.
        EXPECT_EQ(ops.mid(0, 7), kApplicationServer) << name;
    }
    // Flattens an operation into one text, as in "execute(arg0:requestTO):responseTO", so a single
    // comparison covers the names, types and order of the parameters and the result type.
    auto signature = [](const OperationInfo& op) {
        QStringList parts;
        for (const ParameterInfo& p : op.parameters)
            parts << p.name + ":" + p.typeName;
        return op.name + "(" + parts.join(",") + "):" + op.resultType;
    };
    // Indexes 7 and 8 are the interface's own operations, right behind the seven shared ones at 0
    // to 6. Putting another operation before them shifts both and breaks these lines.
    EXPECT_EQ(signature(service("ISDMCep").operations[7]),
              "ConsultaCep(pHashAut:xsd:string,cep:xsd:string,pInfo:xsd:string):CepStructArray");
    EXPECT_EQ(
        signature(service("ISDMCep").operations[8]),
        "ConsultaEndereco(pHashAut:xsd:string,endereco:xsd:string,bairro:xsd:string,nome_munic:xsd:string,"
        "uf:xsd:string,limit:xsd:int,pInfo:xsd:string):CepStructArray");
    EXPECT_EQ(signature(service("ISDM").operations[7]),
              "XmlArmazenado(grupo:xsd:string,chave:xsd:string):xsd:unsignedByte");
    EXPECT_EQ(signature(service("ISDM").operations[8]),
              "ConsultaNotasDestinadas(grupo:xsd:string,cnpj:xsd:string,datainicial:xsd:string,"
              "datafinal:xsd:string,limit:xsd:int,customwhere:xsd:string):NFeStructArray");
    EXPECT_EQ(signature(service("WSTransacional").operations[0]), "execute(arg0:requestTO):responseTO");
}

TEST_F(SoapClientModulesTest, EveryApisulOperationTakesTheTokenFirst) {
    for (const OperationInfo& op : service("ISMP").operations) {
        // Guards the first() calls below, which need at least one parameter.
        ASSERT_FALSE(op.parameters.isEmpty()) << op.name.toStdString();
        EXPECT_EQ(op.parameters.first().name, "token");
        EXPECT_EQ(op.parameters.first().typeName, "xsd:int");
        // The token is registered, yet the operation is still marked as incomplete. InsereSMP is
        // one of these, and a later test expects the writer to refuse it.
        EXPECT_FALSE(op.argumentsKnown) << "the rest of the arguments are the provider's";
    }
}

TEST_F(SoapClientModulesTest, RavexPlainBindingsCarryElevenOfTheSoapOperationsInTheirOrder) {
    const QStringList soap = service("SiviraFullWebServiceSoap").operationNames();
    for (const char* name : {"SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"}) {
        const QStringList plain = service(name).operationNames();
        EXPECT_EQ(plain, (QStringList{"sgrCancelaProgramacao", "sgrRetornaReservasCliente", "Autenticar",
                                      "GravarLog", "RetornarViagemDevolucao", "CancelarViagem",
                                      "RetornarAnomalias", "RetornarNFsEntregues", "RetornarStatusVeiculo",
                                      "ConsultarPlacaDisponivel", "CancelarViagemPlanejada"}));
        // Walks the plain list and wants rising positions in the SOAP list; gaps are fine.
        // Positions 3, 5, 9 pass, while 3, 9, 5 fail at the 5. Starting at -1 lets position 0 pass
        // and still fails a first name that is not found, because indexOf() then gives -1.
        qsizetype last = -1;
        for (const QString& op : plain) {
            EXPECT_GT(soap.indexOf(op), last) << op.toStdString();
            last = soap.indexOf(op);
        }
    }
}

TEST_F(SoapClientModulesTest, DataClassesWithTheirXmlNamesAndTheDoubleRegistration) {
    // One row per module with its classes in registration order. The ApisulLog row has no
    // namespace, which leaves it out of the lookup by XML name: its two classes share one name, so
    // that lookup could not tell them apart.
    struct Case {
        const char* module;
        QStringList classes;
        QString ns;
    } cases[] = {
        {"WS_CEP", {"CepStruct", "CepStructArray"}, "urn:ActionWebService"},
        {"WS_MDE", {"NFeStruct", "NFeStructArray"}, "urn:U_SDM"},
        {"WS_PamCard", {"fieldTO", "requestTO", "responseTO"}, kPamcard},
        {"ApisulLog", {"SMPModeloIntegracao", "SMPModeloIntegracao2"}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(types.classNamesOf(c.module), c.classes) << c.module;
        if (c.ns.isEmpty())
            continue;
        for (const QString& name : c.classes) {
            // In these modules the XML name is the class name, so looking up by name and namespace
            // must lead back to the same class.
            EXPECT_EQ(types.typeByXml(name, c.ns)->className, name);
        }
    }
    // An array class records the class of its items, here the matching struct registered by the
    // same module.
    EXPECT_EQ(types.typeByClass("CepStructArray")->arrayOf, "CepStruct");
    EXPECT_EQ(types.typeByClass("NFeStructArray")->arrayOf, "NFeStruct");

    const RemotableTypeInfo* first = types.typeByClass("SMPModeloIntegracao");
    const RemotableTypeInfo* second = types.typeByClass("SMPModeloIntegracao2");
    // Both pointers are read below, so a missing class has to end the test here.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->xmlName, "SMPModeloIntegracao");
    EXPECT_EQ(second->xmlName, "SMPModeloIntegracao");
    EXPECT_EQ(second->xmlNamespace, first->xmlNamespace);
    // Two classes under one XML name and namespace must both survive: the second registration
    // neither replaces the first nor is dropped. The list keeps their order, and comparing
    // pointers shows that these are the very entries found by class name.
    const QList<const RemotableTypeInfo*> both = types.typesByXml("SMPModeloIntegracao", first->xmlNamespace);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0], first);
    EXPECT_EQ(both[1], second);
}

TEST_F(SoapClientModulesTest, ConsultaCepRequestIsRpcEncoded) {
    const SoapEnvelopeWriter writer(types);
    const QByteArray xml =
        writer.request(service("ISDMCep"), "ConsultaCep", {"h4sh", "01310-100", "São Paulo"});
    const QList<Element> e = elements(xml);
    // Envelope, Body, the operation and its three arguments make six. The assertion protects the
    // indexes below, which go up to e[5].
    ASSERT_EQ(e.size(), 6) << xml.constData();
    EXPECT_EQ(e[0].ns + " " + e[0].name, kEnv + " Envelope");
    EXPECT_EQ(e[1].ns + " " + e[1].name, kEnv + " Body");
    // Looked up in the raw bytes, so the spelling of the attribute counts here, down to its double
    // quotes.
    EXPECT_TRUE(xml.contains("encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""));
    EXPECT_EQ(e[2].ns + " " + e[2].name, "urn:U_SDM-ISDMCep ConsultaCep");
    const char* expected[][2] = {{"pHashAut", "h4sh"}, {"cep", "01310-100"}, {"pInfo", "São Paulo"}};
    for (int i = 0; i < 3; ++i) {
        const Element& arg = e[3 + i];
        // Envelope is at depth 1, Body at 2 and ConsultaCep at 3, so the arguments stand at 4.
        // They carry no namespace although the operation does.
        EXPECT_EQ(arg.depth, 4);
        EXPECT_EQ(arg.ns, QString());
        EXPECT_EQ(arg.name, expected[i][0]);
        // The type is compared with its namespace written out in braces, so the prefix the writer
        // picks for the schema does not matter.
        EXPECT_EQ(arg.xsiType, "{" + kXsd + "}string");
        // The expected text is UTF-8 in the source, and "ã" takes two bytes there; it has to be
        // decoded before it can equal the text read back.
        EXPECT_EQ(arg.text, QString::fromUtf8(expected[i][1]));
    }
}

TEST_F(SoapClientModulesTest, ExecuteRequestIsDocumentLiteralWithItsFieldsItems) {
    using platform::soap::SoapValue;
    // A structure whose one field is a list of two structures. The list has no element of its own:
    // the expected lines show "fields" twice at depth 5, one per item, with key and value at 6.
    const SoapValue request = SoapValue::structure(
        {{"fields",
          SoapValue::list({SoapValue::structure({{"key", "viagem.id"}, {"value", "42"}}),
                           SoapValue::structure({{"key", "viagem.cartao"}, {"value", "A&B <1>"}})})}});
    const SoapEnvelopeWriter writer(types);
    const QList<Element> e = elements(writer.request(service("WSTransacional"), "execute", {request}));
    QStringList seen;
    // Each element becomes "depth name {namespace} text". An element without text therefore ends
    // in a blank after the brace, and the expected lines must keep it.
    for (const Element& x : e)
        seen << QStringLiteral("%1 %2 {%3} %4").arg(x.depth).arg(x.name, x.ns, x.text);
    // The operation is in the service's namespace, while arg0 and all below it have none. "A&B
    // <1>" returns unchanged only if the writer escaped it, as the raw characters would break the
    // XML.
    EXPECT_EQ(seen, (QStringList{
                        "1 Envelope {" + kEnv + "} ",
                        "2 Body {" + kEnv + "} ",
                        "3 execute {" + kPamcard + "} ",
                        "4 arg0 {} ",
                        "5 fields {} ",
                        "6 key {} viagem.id",
                        "6 value {} 42",
                        "5 fields {} ",
                        "6 key {} viagem.cartao",
                        "6 value {} A&B <1>",
                    }));
    EXPECT_EQ(SoapEnvelopeWriter::soapAction(service("WSTransacional"), "execute"), QString());
}

TEST_F(SoapClientModulesTest, OperationsWhoseContractIsNotHereAreListedButNotWritten) {
    const SoapEnvelopeWriter writer(types);
    // Being registered does not make an operation writable. Here the token is given, but the
    // remaining arguments are unknown; the next two have no known contract either, one in an RPC
    // interface and one in the HTTP GET binding. The writer must throw instead of producing a
    // partial request.
    EXPECT_THROW(writer.request(service("ISMP"), "InsereSMP", {5}), std::invalid_argument);
    EXPECT_THROW(writer.request(service("ISDMCep"), "AS_GetProviderNames", {}), std::invalid_argument);
    EXPECT_THROW(writer.request(service("SiviraFullWebServiceHttpGet"), "GravarLog", {}),
                 std::invalid_argument);
}

TEST_F(SoapClientModulesTest, ASecondRegistrationIsRefusedAndLeavesTheFirstWhole) {
    // SetUp() has already registered once, so this state is the complete one that the refused
    // attempt must leave behind.
    const QStringList before = interfaces.interfaceNames();
    const int typeCount = types.count();
    EXPECT_THROW(webservices::registerSoapClients(interfaces, types), std::logic_error);
    EXPECT_EQ(interfaces.interfaceNames(), before);
    // Both registries are compared, since a second run that stopped halfway could leave extra
    // entries in either of them.
    EXPECT_EQ(types.count(), typeCount);

    // Unregistering has to empty both registries. The registration after it is not wrapped in an
    // expectation, so an exception there fails the test, and the names must come back in the same
    // order as before.
    webservices::unregisterSoapClients(interfaces, types);
    EXPECT_EQ(interfaces.count(), 0);
    EXPECT_EQ(types.count(), 0);
    webservices::registerSoapClients(interfaces, types);
    EXPECT_EQ(interfaces.interfaceNames(), before);
}

} // namespace
