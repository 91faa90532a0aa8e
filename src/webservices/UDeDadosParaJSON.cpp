/*
 * Holds the field tables of the boleto requests and turns them into five look-up lists that live
 * as long as someone has the module initialised. The constant tables feed two builders, one keyed
 * by dataset column and one by JSON field, and the results sit in a single process-wide state with
 * a use counter. The first initialization builds the lists, the matching last finalization
 * destroys them, and the accessors in between lend out plain pointers. Calls that change the
 * counter must not overlap, since nothing here locks it.
 */
#include "UDeDadosParaJSON.h"

#include <array>
#include <span>

namespace webservices::UDeDadosParaJSON {

namespace {

using enum TJSONTipoCampo;

// A row for the lists keyed by column; the texts are literals, so the table needs no construction
// at run time.
struct Campo {
    const char* coluna; // dataset column and key; empty when no column feeds the field
    const char* campo;  // JSON field
    TJSONTipoCampo tipo;
};

// Row order becomes list order. Keys repeat in this table, so Find and IndexOf reach just the
// first row of such a key; walk by Count and Object to reach every field. VALOR is the one money
// row and hibrido the one boolean; all others, dates, discount and penalty included, are tpString.
constexpr Campo kCamposTitulo[] = {
    {"LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
    {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
    {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
    {"CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
    {"CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
    {"EMAIL_FINANCEIRO", "SacadoEmail", tpString},
    {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString},
    {"BAIRRO", "SacadoEnderecoBairro", tpString},
    {"CEP", "SacadoEnderecoCep", tpString},
    {"CIDADE", "SacadoEnderecoCidade", tpString},
    {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
    {"ENDERECO", "SacadoEnderecoLogradouro", tpString},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
    {"UF", "SacadoEnderecoUf", tpString},
    {"NOME_CLIENTE", "SacadoNome", tpString},
    {"SacadoTelefone", "SacadoTelefone", tpString},
    {"SacadoCelular", "SacadoCelular", tpString},
    {"DATA_EMISSAO", "TituloDataEmissao", tpString},
    {"DATA_VENCIMENTO", "TituloDataVencimento", tpString},
    {"NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
    {"NUMERO_TITULO", "TituloNumeroDocumento", tpString},
    {"VALOR", "TituloValor", tpMoney},
    {"ACEITE_COBRANCA", "TituloAceite", tpString},
    {"TituloDocEspecie", "TituloDocEspecie", tpString},
    {"", "TituloCodDesconto", tpString},
    {"DATA_DESCONTO", "TituloDataDesconto", tpString},
    {"DESCONTO", "TituloValorDescontoTaxa", tpString},
    {"", "TituloCodDesconto2", tpString},
    {"", "TituloDataDesconto2", tpString},
    {"", "TituloValorDescontoTaxa2", tpString},
    {"", "TituloCodigoJuros", tpString},
    {"", "TituloDataJuros", tpString},
    {"", "TituloValorJuros", tpString},
    {"TituloCodigoMulta", "TituloCodigoMulta", tpString},
    {"TituloDataMulta", "TituloDataMulta", tpString},
    {"MULTA", "TituloValorMultaTaxa", tpString},
    {"CODIGO_PROTESTO", "titulocodprotesto", tpString},
    {"DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
    {"", "TituloCodBaixaDevolucao", tpString},
    {"", "TituloPrazoBaixa", tpString},
    {"", "TituloSacadorAvalista", tpString},
    {"", "TituloSacadorAvalistaEndereco", tpString},
    {"", "TituloSacadorAvalistaCidade", tpString},
    {"", "TituloSacadorAvalistaCEP", tpString},
    {"", "TituloSacadorAvalistaUF", tpString},
    {"", "TituloInscricaoSacadorAvalista", tpString},
    {"", "TituloEmissaoBoleto", tpString},
    {"", "TituloCategoria", tpString},
    {"", "TituloPostagemBoleto", tpString},
    {"", "TituloCodEmissaoBloqueto", tpString},
    {"", "TituloOutrosAcrescimos", tpString},
    {"", "TituloInformacoesAdicionais", tpString},
    {"", "TituloInstrucoes", tpString},
    {"", "TituloParcela", tpString},
    {"", "TituloVariacaoCarteira", tpString},
    {"", "TituloCodigoReferencia", tpString},
    {"", "TituloTipoCobranca", tpString},
    {"hibrido", "hibrido", tpBoolean},
};

// A single row, kept as a table so that it passes through the same builder as the title fields.
constexpr Campo kTipoImpressao[] = {
    {"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger},
};

// The lists keyed by the JSON field itself: their objects carry only the kind.
struct CampoPorNome {
    const char* campo;
    TJSONTipoCampo tipo;
};

// All of these are strings, the numeric-looking ones such as CedenteCPFCNPJ and CedenteEnderecoCEP
// included.
constexpr CampoPorNome kCamposCedente[] = {
    {"CedenteRazaoSocial", tpString},
    {"CedenteNomeFantasia", tpString},
    {"CedenteCPFCNPJ", tpString},
    {"CedenteEnderecoLogradouro", tpString},
    {"CedenteEnderecoNumero", tpString},
    {"CedenteEnderecoComplemento", tpString},
    {"CedenteEnderecoBairro", tpString},
    {"CedenteEnderecoCEP", tpString},
    {"CedenteEnderecoCidadeIBGE", tpString},
    {"CedenteTelefone", tpString},
    {"CedenteEmail", tpString},
};

// Strings except for the last two rows, which are booleans; bank, agency and account numbers are
// not tpInteger.
constexpr CampoPorNome kCamposConta[] = {
    {"ContaCodigoBanco", tpString},        {"ContaAgencia", tpString},
    {"ContaAgenciaDV", tpString},          {"ContaNumero", tpString},
    {"ContaNumeroDV", tpString},           {"ContaTipo", tpString},
    {"ContaCodigoBeneficiario", tpString}, {"ContaCodigoEmpresa", tpString},
    {"ContaValidacaoAtiva", tpBoolean},    {"ContaImpressaoAtualizada", tpBoolean},
};

// Mixes three kinds, so the kind must be read from the entry: Conta is an integer,
// ConvenioUtilizaVan a boolean and ConvenioNumero a string.
constexpr CampoPorNome kCamposConvenio[] = {
    {"ConvenioNumero", tpString},
    {"ConvenioDescricao", tpString},
    {"ConvenioCarteira", tpString},
    {"ConvenioEspecie", tpString},
    {"ConvenioPadraoCNAB", tpString},
    {"ConvenioReiniciarDiariamente", tpBoolean},
    {"ConvenioNumeroRemessa", tpString},
    {"ConvenioUtilizaVan", tpBoolean},
    {"Conta", tpInteger},
    {"ConvenioDensidaDeRemessa", tpInteger},
    {"ConvenioApiId", tpString},
    {"ConvenioApiKey", tpString},
    {"ConvenioApiSecret", tpString},
    {"ConvenioEstacao", tpString},
    {"ConvenioNossoNumeroBanco", tpBoolean},
};

// The column serves twice, as the key and inside the object. The row {"VALOR", "TituloValor",
// tpMoney} becomes key VALOR with an object holding VALOR, TituloValor and tpMoney.
std::unique_ptr<ListaCamposJSON> porColuna(std::span<const Campo> campos) {
    auto lista = std::make_unique<ListaCamposJSON>();
    for (const Campo& c : campos) {
        const QString coluna = QString::fromLatin1(c.coluna);
        lista->Add(coluna, std::make_unique<TDeDadosParaJSON>(coluna, QString::fromLatin1(c.campo), c.tipo));
    }
    return lista;
}

// Here the JSON field is the key and both names in the object stay empty, so a reader must take
// the field name from Key(i), not from NomeColunaAPI().
std::unique_ptr<ListaCamposJSON> porNome(std::span<const CampoPorNome> campos) {
    auto lista = std::make_unique<ListaCamposJSON>();
    for (const CampoPorNome& c : campos)
        lista->Add(QString::fromLatin1(c.campo),
                   std::make_unique<TDeDadosParaJSON>(QString(), QString(), c.tipo));
    return lista;
}

// The module's state, reached through a function so that it exists whenever the first initialisation runs,
// whatever the order in which the loader builds the static objects of the process.
struct Listas {
    // Initialisations not yet undone; the lists are meant to exist while it is above zero.
    int initCount = 0;
    // In the order they are built and destroyed.
    std::array<std::unique_ptr<ListaCamposJSON>, 5> listas;
};

// A function-local static is constructed on the first call, so a static object elsewhere may call
// initialization() before this file's own statics are set up.
Listas& estado() {
    static Listas listas;
    return listas;
}

// Positions in `listas`, 0 to 4. The array size must follow when an entry is added, and the order
// here is also the order of destruction.
enum Indice { Titulo, TipoImpressao, Cedente, Conta, Convenio };

} // namespace

void initialization() {
    Listas& s = estado();
    // Counts before testing, so just the step from 0 to 1 builds. With two users the calls give 1
    // and 2, and the second returns with the lists already there.
    if (++s.initCount != 1)
        return;
    s.listas[Titulo] = porColuna(kCamposTitulo);
    s.listas[TipoImpressao] = porColuna(kTipoImpressao);
    s.listas[Cedente] = porNome(kCamposCedente);
    s.listas[Conta] = porNome(kCamposConta);
    s.listas[Convenio] = porNome(kCamposConvenio);
}

void finalization() {
    Listas& s = estado();
    // The test for zero comes first so that an unmatched call cannot push the counter to -1; the
    // next initialization would then reach 0, not 1, and build nothing. After two initialisations
    // the first call here leaves 1 and returns, and the second reaches 0 and destroys.
    if (s.initCount == 0 || --s.initCount != 0)
        return;
    // Each slot ends up null, so the accessors return nullptr again and a later initialization can
    // rebuild from the start.
    for (std::unique_ptr<ListaCamposJSON>& lista : s.listas) {
        // The reference is cleared before the list and its objects go.
        std::unique_ptr<ListaCamposJSON> destruida = std::move(lista);
        destruida.reset(); // a list never built is an empty reference and costs nothing
    }
}

// The pointer is borrowed, as with the four accessors below: it dangles after the last
// finalization, so fetch it again instead of storing it.
const ListaCamposJSON* ListaCamposTitulo() {
    return estado().listas[Titulo].get();
}
const ListaCamposJSON* ListaTipoImpressao() {
    return estado().listas[TipoImpressao].get();
}
const ListaCamposJSON* ListaCamposCedente() {
    return estado().listas[Cedente].get();
}
const ListaCamposJSON* ListaCamposConta() {
    return estado().listas[Conta].get();
}
const ListaCamposJSON* ListaCamposConvenio() {
    return estado().listas[Convenio].get();
}

} // namespace webservices::UDeDadosParaJSON
