/*
 * Checks the field tables that the unit builds on initialization and drops on finalization: their
 * sizes, order, keys, API names and kinds, and how long they live. The lists are global state
 * reached through accessor functions that give null until they are built, so each test initializes
 * before it reads a list. The fixture then unwinds whatever initializations a test left in force,
 * which keeps the tests independent of each other.
 */
#include "webservices/UDeDadosParaJSON.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace webservices;
namespace unit = webservices::UDeDadosParaJSON;

namespace {

// Every test starts and ends with the lists not built.
class UDeDadosParaJSONTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(unit::ListaCamposTitulo(), nullptr); }
    // Initializations nest, so one finalization may not be enough. The loop repeats until the list
    // is gone, which also covers a test that stopped early at a failed ASSERT.
    void TearDown() override {
        while (unit::ListaCamposTitulo())
            unit::finalization();
    }
};

// Flattens one entry to key|column|API name|kind number, so a single comparison covers all four.
// The VALOR entry gives VALOR|VALOR|TituloValor|6; an empty part leaves its bars side by side.
QString describe(const ListaCamposJSON& list, int index) {
    const TDeDadosParaJSON& o = list.Object(index);
    return QStringLiteral("%1|%2|%3|%4")
        .arg(list.Key(index), o.NomeColunaDataSet(), o.NomeColunaAPI())
        .arg(static_cast<int>(o.TipoDoCampoJSON()));
}

TEST_F(UDeDadosParaJSONTest, TheFiveListsHaveTheirSizesAndEnds) {
    unit::initialization();
    // The expected strings hold kinds as plain numbers, so a kind inserted before tpMoney would
    // shift them. This pins the numbering first.
    const int money = static_cast<int>(TJSONTipoCampo::tpMoney);
    EXPECT_EQ(money, 6) << "the kinds keep their order";
    // The table stores the list pointers themselves, so it must be filled after initialization;
    // before that they would all be null.
    struct Case {
        const char* list;
        const ListaCamposJSON* lista;
        int size;
        QString first;
        QString last;
    } cases[] = {
        {"ListaCamposTitulo", unit::ListaCamposTitulo(), 59,
         "LOCAL_PAGAMENTO|LOCAL_PAGAMENTO|TituloLocalPagamento|0", "hibrido|hibrido|hibrido|3"},
        {"ListaTipoImpressao", unit::ListaTipoImpressao(), 1,
         "TIPO_IMPRESSAO_PLUGBOLETO|TIPO_IMPRESSAO_PLUGBOLETO|TipoImpressao|2",
         "TIPO_IMPRESSAO_PLUGBOLETO|TIPO_IMPRESSAO_PLUGBOLETO|TipoImpressao|2"},
        {"ListaCamposCedente", unit::ListaCamposCedente(), 11, "CedenteRazaoSocial|||0", "CedenteEmail|||0"},
        {"ListaCamposConta", unit::ListaCamposConta(), 10, "ContaCodigoBanco|||0",
         "ContaImpressaoAtualizada|||3"},
        {"ListaCamposConvenio", unit::ListaCamposConvenio(), 15, "ConvenioNumero|||0",
         "ConvenioNossoNumeroBanco|||3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_NE(c.lista, nullptr);
        // A fatal check, because size - 1 is used as an index below and a shorter list would be
        // read past its end.
        ASSERT_EQ(c.lista->Count(), c.size);
        EXPECT_EQ(describe(*c.lista, 0), c.first);
        EXPECT_EQ(describe(*c.lista, c.size - 1), c.last);
    }
}

// Rows with an empty field belong to lists whose entries carry no API name. The lower-case "valor"
// row shows that keys match regardless of case, while the API name is compared exactly, as with
// "titulocodprotesto".
TEST_F(UDeDadosParaJSONTest, LookUpsByKey) {
    unit::initialization();
    struct Case {
        const ListaCamposJSON* lista;
        const char* key;
        const char* field;
        TJSONTipoCampo kind;
    } cases[] = {
        {unit::ListaCamposTitulo(), "VALOR", "TituloValor", TJSONTipoCampo::tpMoney},
        {unit::ListaCamposTitulo(), "", "TituloCodDesconto", TJSONTipoCampo::tpString},
        {unit::ListaCamposTitulo(), "CODIGO_PROTESTO", "titulocodprotesto", TJSONTipoCampo::tpString},
        {unit::ListaCamposTitulo(), "valor", "TituloValor", TJSONTipoCampo::tpMoney},
        {unit::ListaTipoImpressao(), "TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", TJSONTipoCampo::tpInteger},
        {unit::ListaCamposConvenio(), "Conta", "", TJSONTipoCampo::tpInteger},
        {unit::ListaCamposConvenio(), "ConvenioDensidaDeRemessa", "", TJSONTipoCampo::tpInteger},
        {unit::ListaCamposConvenio(), "ConvenioUtilizaVan", "", TJSONTipoCampo::tpBoolean},
        {unit::ListaCamposConvenio(), "ConvenioApiSecret", "", TJSONTipoCampo::tpString},
        {unit::ListaCamposConta(), "ContaValidacaoAtiva", "", TJSONTipoCampo::tpBoolean},
    };
    for (const Case& c : cases) {
        const TDeDadosParaJSON* o = c.lista->Find(QString::fromLatin1(c.key));
        ASSERT_NE(o, nullptr) << c.key;
        EXPECT_EQ(o->NomeColunaAPI(), c.field) << c.key;
        EXPECT_EQ(o->TipoDoCampoJSON(), c.kind) << c.key;
    }
    // Many entries share the empty key, and a lookup returns the first of them, here index 25,
    // TituloCodDesconto. A null QString finds the same entry as the "" row above, so inserting or
    // reordering entries before it changes this result.
    EXPECT_EQ(unit::ListaCamposTitulo()->IndexOf(QString()), 25);
    EXPECT_EQ(unit::ListaCamposTitulo()->Find(QStringLiteral("TituloValor")), nullptr) << "keyed by column";
    EXPECT_TRUE(unit::ListaCamposTitulo()->Find(QString())->NomeColunaDataSet().isEmpty());
}

TEST_F(UDeDadosParaJSONTest, TwentySixFieldsHaveNoColumnAndOnlyValorIsMoney) {
    unit::initialization();
    const ListaCamposJSON& titulo = *unit::ListaCamposTitulo();
    int withoutColumn = 0;
    QStringList money;
    QStringList boolean;
    for (int i = 0; i < titulo.Count(); ++i) {
        const TDeDadosParaJSON& o = titulo.Object(i);
        // Key and column agree in this list, but not in every one: CedenteRazaoSocial has a key
        // and an empty column.
        EXPECT_EQ(titulo.Key(i), o.NomeColunaDataSet()) << i;
        if (o.NomeColunaDataSet().isEmpty())
            ++withoutColumn;
        if (o.TipoDoCampoJSON() == TJSONTipoCampo::tpMoney)
            money << titulo.Key(i);
        if (o.TipoDoCampoJSON() == TJSONTipoCampo::tpBoolean)
            boolean << titulo.Key(i);
    }
    EXPECT_EQ(withoutColumn, 26);
    EXPECT_EQ(money, QStringList{"VALOR"});
    EXPECT_EQ(boolean, QStringList{"hibrido"});
    // The adjacent literals join into "||TituloCodBaixaDevolucao|0", meaning that both key and
    // column are empty.
    EXPECT_EQ(describe(titulo, 39), "|"
                                    "|TituloCodBaixaDevolucao|0")
        << "the first after DIAS_PROTESTO";
    EXPECT_EQ(describe(titulo, 57), "|"
                                    "|TituloTipoCobranca|0")
        << "the last before hibrido";
}

// Initializations in force run 0, 1, 2, 1, 0, 1 through this test. The lists appear on the step
// from 0 to 1 and vanish on the step from 1 to 0.
TEST_F(UDeDadosParaJSONTest, BuiltOnceDestroyedByTheLastFinalisationAndBuiltAgain) {
    unit::finalization(); // never built: nothing to destroy, nothing breaks
    EXPECT_EQ(unit::ListaCamposConvenio(), nullptr);

    unit::initialization();
    const ListaCamposJSON* first = unit::ListaCamposTitulo();
    unit::initialization(); // a second initialisation builds nothing
    // The same address shows that the list was kept, not rebuilt, so pointers taken earlier stay
    // usable.
    EXPECT_EQ(unit::ListaCamposTitulo(), first);
    unit::finalization();
    EXPECT_EQ(unit::ListaCamposTitulo(), first) << "one initialisation is still in force";
    unit::finalization();
    // All five are checked here because the fixture looks only at ListaCamposTitulo.
    for (const ListaCamposJSON* lista :
         {unit::ListaCamposTitulo(), unit::ListaTipoImpressao(), unit::ListaCamposCedente(),
          unit::ListaCamposConta(), unit::ListaCamposConvenio()})
        EXPECT_EQ(lista, nullptr);

    unit::initialization(); // load again
    ASSERT_NE(unit::ListaCamposTitulo(), nullptr);
    // The same sizes as after a first build show that entries are neither lost nor doubled.
    // TearDown releases this last initialization.
    EXPECT_EQ(unit::ListaCamposTitulo()->Count(), 59);
    EXPECT_EQ(unit::ListaCamposConvenio()->Count(), 15);
}

} // namespace
