// The parameters' rules without a screen: what a plate row needs before it is stored, and what a value typed
// into a cell of the parameters comes to against a small register, with the exact texts the tab shows.
#include "epta/core/ParameterRules.h"

#include "epta/core/EptaStatements.h"
#include "platform/db/Query.h"
#include "support/ErpEngineFixture.h"

#include <gtest/gtest.h>

using epta::ParameterRules;
using Outcome = ParameterRules::CellAnswer::Outcome;
using PlateRow = ParameterRules::PlateRow;

namespace {

// Missing values are reported in the order plate, material, account. The constants are compared in
// full, down to the final full stop, which some of the later texts do not have.
const QString kPlacaObrigatoria =
    QStringLiteral("Operação não permitida! É obrigatório informar a Placa do Veículo. Por favor verifique.");
const QString kMaterialObrigatorio =
    QStringLiteral("Operação não permitida! É obrigatório informar o Material. Por favor verifique.");
const QString kContaObrigatoria =
    QStringLiteral("Operação não permitida! É obrigatório informar a Conta Contábil. Por favor verifique.");
// Depends on two values together: the account's flag and the row's cost object. The save rules and
// the stored rows are both tested against it.
const QString kExigeObjetoCusto = QStringLiteral(
    "Operação não permitida! A Conta Contábil informada exige um Objeto de Custo. Por favor verifique.");
// One text for several causes: an account with child accounts, one of another company and an
// inactive one all count as not found.
const QString kContaNaoLocalizada =
    QStringLiteral("Operação não permitida! Conta Contábil não localizada. Por favor verifique.");
const QString kObjetoNaoLocalizado =
    QStringLiteral("Operação não permitida! Objeto Custo não localizada. Por favor verifique.");
// Belongs to the product mapping's target. The plate list's own material rule answers with the
// next text instead, and as a warning.
const QString kMaterialNaoLocalizado =
    QStringLiteral("Operação não permitida! Material não localizado. Por favor verifique");
// Given for a material no product is mapped to, and also for a mapped one that is withdrawn.
const QString kMaterialForaDoDePara = QStringLiteral("Material não Informado no De Para!");
const QString kEquipamentoForaDoDePara = QStringLiteral("Equipamento não Informado no De Para!");
const QString kTipoInvalido =
    QStringLiteral("Tipo de Movimentação inválida ou não cadastrada, por favor verifique");
// Quotes the input as typed, so "1x" appears whole in the message. The material, vehicle and cost
// object rules share it.
QString naoNumerico(const QString& typed) {
    return QStringLiteral("Valor inválido: \"%1\" não é um código numérico.").arg(typed);
}

// Lets a failed comparison print "Warned" instead of a bare enum value. The switch has no default,
// so a compiler can point out an enumerator that is added later.
const char* outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Cleared:
        return "Cleared";
    case Outcome::Accepted:
        return "Accepted";
    case Outcome::Refused:
        return "Refused";
    case Outcome::Warned:
        return "Warned";
    }
    // Reached only by a value outside the four enumerators.
    return "?";
}

// The writes of an answer as "FIELD=value", a cleared field as "FIELD=null".
QStringList written(const ParameterRules::CellAnswer& answer) {
    // Keeps the order of the writes, so comparing two lists checks their sequence too. Numbers go
    // through toString, so 501.0 reads "501" whether it is held as an integer or a floating-point
    // value.
    QStringList out;
    for (const auto& write : answer.writes)
        out << write.field + QLatin1Char('=') +
                   (write.value.isNull() ? QStringLiteral("null") : write.value.toString());
    return out;
}

// The save rules read only the row: every rule in its order, and the values that count as missing.
TEST(ParameterRulesSaveTest, APlateRowIsStoredOnlyWhenItBreaksNoRule) {
    // A null stands for a field never filled, the blanks for one whose content was typed over.
    // Both have to count as missing.
    const QVariant null;
    const QVariant blanks = QStringLiteral("   ");
    const QVariant plate = QStringLiteral("ABC 1D23");
    struct Case {
        const char* name;
        // Filled by position: plate, material, account, the account's cost object flag, cost
        // object. A change in the order of PlateRow's fields would shift all the rows below.
        PlateRow row;
        // Empty when the row may be stored.
        std::optional<QString> refusal;
    };
    // Each row breaks one rule or several, and the first broken rule decides. The empty row lacks
    // the material and account too but gets the plate's text. The flag asks for a cost object when
    // it is 1, 1.0 or the text "1". With 0, 2 or null the row passes without one.
    const QList<Case> cases{
        {"nothing given", {}, kPlacaObrigatoria},
        {"no plate, the rest given", {null, 1001.0, 900.0, 1, 501.0}, kPlacaObrigatoria},
        {"the plate mask's blanks are no plate",
         {QStringLiteral("    "), 1001.0, 900.0, 0, null},
         kPlacaObrigatoria},
        {"no material", {plate, null, 900.0, 0, null}, kMaterialObrigatorio},
        {"a material of blanks", {plate, blanks, 900.0, 0, null}, kMaterialObrigatorio},
        {"no account", {plate, 1001.0, null, null, null}, kContaObrigatoria},
        {"the account needs a cost object", {plate, 1001.0, 900.0, 1, null}, kExigeObjetoCusto},
        {"a cost object of blanks is none", {plate, 1001.0, 900.0, 1.0, blanks}, kExigeObjetoCusto},
        {"the flag read as text", {plate, 1001.0, 900.0, QStringLiteral("1"), null}, kExigeObjetoCusto},
        {"the account needs one and has it", {plate, 1001.0, 900.0, 1, 501.0}, std::nullopt},
        {"the account needs none", {plate, 1001.0, 901.0, 0, null}, std::nullopt},
        {"the account says nothing", {plate, 1001.0, 901.0, null, null}, std::nullopt},
        {"only 1 asks for a cost object", {plate, 1001.0, 901.0, 2, null}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares two optionals, so a refusal where none is expected fails just as a wrong text
        // does.
        EXPECT_EQ(ParameterRules::refusalToStore(c.row), c.refusal);
    }
}

// Company 1 with its branch 3; the connection works as the branch, so the accounts of company 1 count.
class ParameterRulesTest : public testsupport::ErpEngineFixture {
protected:
    void SetUp() override {
        ErpEngineFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the data is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each register holds entries that differ in one respect. Vehicle 11 is written off and 12
        // has no cost object. Material 1003 is withdrawn although product 003 maps to it, and
        // product 002 maps to nothing, which leaves 1002 unmapped. Account 903 is the parent of
        // 900, 901 and 904, only 900 asks for a cost object, 904 is inactive and 902 belongs to
        // company 2.
        data->company(1, QStringLiteral("Transportes São João Ltda"))
            .company(2, QStringLiteral("Expresso Serra Azul"))
            .company(3, QStringLiteral("São João Filial Norte"))
            .branch(1, 3)
            .costObject(501, QStringLiteral("FROTA LEVE"))
            .costObject(502, QStringLiteral("FROTA PESADA"))
            .costObject(503, QStringLiteral("FROTA DESATIVADA"), false)
            .vehicle(10, QStringLiteral("ABC 1D23"), 501)
            .vehicle(11, QStringLiteral("XYZ 9K88"), 502, true)
            .vehicle(12, QStringLiteral("QWE 4R56"))
            .material(1001, QStringLiteral("ÓLEO DIESEL S10"))
            .material(1002, QStringLiteral("GASOLINA COMUM"))
            .material(1003, QStringLiteral("ÓLEO VELHO"), QStringLiteral("I"))
            .productMapping(QStringLiteral("001"), QStringLiteral("DIESEL S10"), 1001)
            .productMapping(QStringLiteral("002"), QStringLiteral("GASOLINA"), std::nullopt)
            .productMapping(QStringLiteral("003"), QStringLiteral("ÓLEO"), 1003)
            .account(903, 1, QStringLiteral("3.1"), QStringLiteral("DESPESAS DE FROTA"))
            .account(900, 1, QStringLiteral("3.1.1"), QStringLiteral("COMBUSTÍVEIS"), 903, true)
            .account(901, 1, QStringLiteral("3.1.2"), QStringLiteral("LUBRIFICANTES"), 903, false)
            .account(902, 2, QStringLiteral("3.1.3"), QStringLiteral("OUTRA EMPRESA"))
            .account(904, 1, QStringLiteral("3.1.4"), QStringLiteral("INATIVA"), 903, false, false)
            .movementType(10, QStringLiteral("REQUISIÇÃO EPTA"));
        // Working as branch 3 means that accounts 900 and 901, which belong to company 1, can be
        // found only through the branch's link to it.
        setCompany(3);
    }
};

// One table for all cell rules, run once for each engine. The rules only look things up and return
// an answer, so the cases do not affect one another and may stand in any order.
TEST_P(ParameterRulesTest, TypedValuesAgainstTheRegisters) {
    using Rule = ParameterRules::CellAnswer (*)(const QVariant&);
    struct Case {
        const char* name;
        // The rules are static functions with one signature, which is what lets a single table mix
        // them.
        Rule rule;
        // A variant, because a cell may deliver text or a number: movement type 10 is tried as
        // 10.0 and as "10".
        QVariant typed;
        Outcome outcome;
        // Empty for accepted and cleared cells, since only refusals and warnings carry a text.
        QString message;
        // The exact fields the answer changes, in order. An empty list means the rule leaves the
        // row as it is, as for a code that is no number.
        QStringList writes;
    };
    // What a plate without a usable vehicle empties. PLACA is not among them: a plate no vehicle
    // carries is still written in front of these, while an emptied plate yields just these five.
    const QStringList plateCleared{"CODIGO_EQUIPAMENTO=null", "CODIGO_OBJETO_CUSTO_VEICULO=null",
                                   "DESC_OBJETO_CUSTO_VEICULO=null", "CODIGO_OBJETO_CUSTO=null",
                                   "DESC_OBJETO_CUSTO=null"};
    // The target plate clears its own vehicle code and the row's cost object. The two
    // CODIGO_OBJETO_CUSTO_VEICULO and DESC_OBJETO_CUSTO_VEICULO fields belong to the first plate
    // and stay untouched.
    const QStringList targetCleared{"CODIGO_EQUIPAMENTO_PARA=null", "CODIGO_OBJETO_CUSTO=null",
                                    "DESC_OBJETO_CUSTO=null"};
    // CONTA_CONTABIL is left out because a refused account does not write it. Emptying the cell
    // adds it as the last write.
    const QStringList accountCleared{"DESCRICAO_CONTA_CONTABIL=null", "CODIGO_CONTA_CONTABIL=null",
                                     "POSSUI_CENTRO_CUSTO=null"};
    // The same code can fare differently by rule. Vehicle 11 is ignored by plate but found by
    // targetPlate and vehicle. Material 1002 draws a warning from material, as no product maps to
    // it, but is accepted by mappedMaterial. Material 1003 gets a warning from the first and a
    // refusal from the second. Clearing differs too: an emptied vehicle writes nothing while an
    // unknown one writes null, and the refused cost object 503 clears only the description,
    // without a write for the code.
    const QList<Case> cases{
        // The plate itself: only a vehicle in service, found whatever the blanks typed.
        {"plate in service",
         &ParameterRules::plate,
         QStringLiteral("ABC 1D23"),
         Outcome::Accepted,
         {},
         {"PLACA=ABC 1D23", "CODIGO_EQUIPAMENTO=10", "CODIGO_OBJETO_CUSTO_VEICULO=501",
          "DESC_OBJETO_CUSTO_VEICULO=FROTA LEVE", "CODIGO_OBJETO_CUSTO=501", "DESC_OBJETO_CUSTO=FROTA LEVE"}},
        {"plate typed without its blank",
         &ParameterRules::plate,
         QStringLiteral("ABC1D23"),
         Outcome::Accepted,
         {},
         {"PLACA=ABC1D23", "CODIGO_EQUIPAMENTO=10", "CODIGO_OBJETO_CUSTO_VEICULO=501",
          "DESC_OBJETO_CUSTO_VEICULO=FROTA LEVE", "CODIGO_OBJETO_CUSTO=501", "DESC_OBJETO_CUSTO=FROTA LEVE"}},
        {"plate of a written-off vehicle: taken without it",
         &ParameterRules::plate,
         QStringLiteral("XYZ 9K88"),
         Outcome::Accepted,
         {},
         QStringList{"PLACA=XYZ 9K88"} + plateCleared},
        {"plate no vehicle carries",
         &ParameterRules::plate,
         QStringLiteral("NOP 0A00"),
         Outcome::Accepted,
         {},
         QStringList{"PLACA=NOP 0A00"} + plateCleared},
        {"plate emptied", &ParameterRules::plate, QString(), Outcome::Cleared, {}, plateCleared},
        {"plate of the mask's blanks",
         &ParameterRules::plate,
         QStringLiteral("    "),
         Outcome::Cleared,
         {},
         plateCleared},
        // The target plate: written-off vehicles count.
        {"target plate of a written-off vehicle",
         &ParameterRules::targetPlate,
         QStringLiteral("XYZ 9K88"),
         Outcome::Accepted,
         {},
         {"PLACA_PARA=XYZ 9K88", "CODIGO_EQUIPAMENTO_PARA=11", "CODIGO_OBJETO_CUSTO=502",
          "DESC_OBJETO_CUSTO=FROTA PESADA"}},
        {"target plate in service",
         &ParameterRules::targetPlate,
         QStringLiteral("ABC 1D23"),
         Outcome::Accepted,
         {},
         {"PLACA_PARA=ABC 1D23", "CODIGO_EQUIPAMENTO_PARA=10", "CODIGO_OBJETO_CUSTO=501",
          "DESC_OBJETO_CUSTO=FROTA LEVE"}},
        {"target plate no vehicle carries",
         &ParameterRules::targetPlate,
         QStringLiteral("NOP 0A00"),
         Outcome::Accepted,
         {},
         QStringList{"PLACA_PARA=NOP 0A00"} + targetCleared},
        {"target plate emptied",
         &ParameterRules::targetPlate,
         QString(),
         Outcome::Cleared,
         {},
         targetCleared},
        // The material: active and consumed as some EPTA product.
        {"mapped material",
         &ParameterRules::material,
         QStringLiteral(" 1001 "),
         Outcome::Accepted,
         {},
         {"NOME=ÓLEO DIESEL S10", "CODIGO_MATERIAL=1001"}},
        {"material no product is consumed as",
         &ParameterRules::material,
         QStringLiteral("1002"),
         Outcome::Warned,
         kMaterialForaDoDePara,
         {"CODIGO_MATERIAL=null", "NOME=null"}},
        {"mapped material that is withdrawn",
         &ParameterRules::material,
         QStringLiteral("1003"),
         Outcome::Warned,
         kMaterialForaDoDePara,
         {"CODIGO_MATERIAL=null", "NOME=null"}},
        {"material code that is no number",
         &ParameterRules::material,
         QStringLiteral("abc"),
         Outcome::Refused,
         naoNumerico(QStringLiteral("abc")),
         {}},
        {"material emptied",
         &ParameterRules::material,
         QString(),
         Outcome::Cleared,
         {},
         {"CODIGO_MATERIAL=null", "NOME=null"}},
        // The vehicle: any, written off or not; nothing else changes.
        {"written-off vehicle by its code",
         &ParameterRules::vehicle,
         QStringLiteral("11"),
         Outcome::Accepted,
         {},
         {"CODIGO_EQUIPAMENTO=11"}},
        {"unknown vehicle",
         &ParameterRules::vehicle,
         QStringLiteral("99"),
         Outcome::Warned,
         kEquipamentoForaDoDePara,
         {"CODIGO_EQUIPAMENTO=null"}},
        {"vehicle code that is no number",
         &ParameterRules::vehicle,
         QStringLiteral("1x"),
         Outcome::Refused,
         naoNumerico(QStringLiteral("1x")),
         {}},
        {"vehicle emptied", &ParameterRules::vehicle, QString(), Outcome::Cleared, {}, {}},
        // The account: an active leaf of the connection's company or of the one it is a branch of.
        {"account that asks for a cost object",
         &ParameterRules::account,
         QStringLiteral("3.1.1"),
         Outcome::Accepted,
         {},
         {"CONTA_CONTABIL=3.1.1", "DESCRICAO_CONTA_CONTABIL=COMBUSTÍVEIS", "CODIGO_CONTA_CONTABIL=900",
          "POSSUI_CENTRO_CUSTO=1"}},
        {"account that does not",
         &ParameterRules::account,
         QStringLiteral("3.1.2"),
         Outcome::Accepted,
         {},
         {"CONTA_CONTABIL=3.1.2", "DESCRICAO_CONTA_CONTABIL=LUBRIFICANTES", "CODIGO_CONTA_CONTABIL=901",
          "POSSUI_CENTRO_CUSTO=0"}},
        {"account with child accounts", &ParameterRules::account, QStringLiteral("3.1"), Outcome::Refused,
         kContaNaoLocalizada, accountCleared},
        {"account of another company", &ParameterRules::account, QStringLiteral("3.1.3"), Outcome::Refused,
         kContaNaoLocalizada, accountCleared},
        {"inactive account", &ParameterRules::account, QStringLiteral("3.1.4"), Outcome::Refused,
         kContaNaoLocalizada, accountCleared},
        {"account emptied",
         &ParameterRules::account,
         QString(),
         Outcome::Cleared,
         {},
         accountCleared + QStringList{"CONTA_CONTABIL=null"}},
        // The cost object: an active one.
        {"active cost object",
         &ParameterRules::costObject,
         QStringLiteral("502"),
         Outcome::Accepted,
         {},
         {"CODIGO_OBJETO_CUSTO=502", "DESC_OBJETO_CUSTO=FROTA PESADA"}},
        {"inactive cost object",
         &ParameterRules::costObject,
         QStringLiteral("503"),
         Outcome::Refused,
         kObjetoNaoLocalizado,
         {"DESC_OBJETO_CUSTO=null"}},
        {"cost object that is no number",
         &ParameterRules::costObject,
         QStringLiteral("x"),
         Outcome::Refused,
         naoNumerico(QStringLiteral("x")),
         {}},
        {"cost object emptied",
         &ParameterRules::costObject,
         QString(),
         Outcome::Cleared,
         {},
         {"CODIGO_OBJETO_CUSTO=null", "DESC_OBJETO_CUSTO=null"}},
        // The product mapping's target: any active material.
        {"target material",
         &ParameterRules::mappedMaterial,
         QStringLiteral("1002"),
         Outcome::Accepted,
         {},
         {"CODIGO_MATERIAL_PARA=1002", "DESCRICAO_MATERIAL_PARA=GASOLINA COMUM"}},
        {"withdrawn target material",
         &ParameterRules::mappedMaterial,
         QStringLiteral("1003"),
         Outcome::Refused,
         kMaterialNaoLocalizado,
         {}},
        {"target material emptied",
         &ParameterRules::mappedMaterial,
         QString(),
         Outcome::Cleared,
         {},
         {"DESCRICAO_MATERIAL_PARA=null"}},
        // The movement type only warns: the code stays to be stored as typed.
        {"movement type",
         &ParameterRules::movementType,
         10.0,
         Outcome::Accepted,
         {},
         {"DESCRICAO_TIPO_MOVIMENTACAO=REQUISIÇÃO EPTA"}},
        {"movement type as text",
         &ParameterRules::movementType,
         QStringLiteral("10"),
         Outcome::Accepted,
         {},
         {"DESCRICAO_TIPO_MOVIMENTACAO=REQUISIÇÃO EPTA"}},
        {"unknown movement type", &ParameterRules::movementType, 77.0, Outcome::Warned, kTipoInvalido, {}},
        {"movement type 0",
         &ParameterRules::movementType,
         0.0,
         Outcome::Cleared,
         {},
         {"DESCRICAO_TIPO_MOVIMENTACAO=null"}},
        {"no movement type",
         &ParameterRules::movementType,
         QVariant(),
         Outcome::Cleared,
         {},
         {"DESCRICAO_TIPO_MOVIMENTACAO=null"}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure below, since all cases report from the same lines.
        SCOPED_TRACE(c.name);
        const ParameterRules::CellAnswer answer = c.rule(c.typed);
        EXPECT_STREQ(outcomeName(answer.outcome), outcomeName(c.outcome));
        // Two empty strings compare equal even if one is null, so the {} in the table matches any
        // answer without a text.
        EXPECT_EQ(answer.message, c.message);
        // Checks the whole list, so a write too many fails as well as a missing one.
        EXPECT_EQ(written(answer), c.writes);
        // taken() has to be true for an accepted or cleared cell and false for a refused or warned
        // one. Movement type 77, for example, is not taken although it is only a warning.
        EXPECT_EQ(answer.taken(), c.outcome == Outcome::Accepted || c.outcome == Outcome::Cleared);
    }
}

// The account's company is the connection's, read at each look-up, never one a screen chose.
TEST_P(ParameterRulesTest, TheAccountFollowsTheConnectionsCompany) {
    // Still working as branch 3, which is linked to company 1. Account 3.1.3 belongs to company 2
    // and is out of reach.
    EXPECT_EQ(ParameterRules::account(QStringLiteral("3.1.3")).message, kContaNaoLocalizada);
    // Switching the connection turns the results round: 3.1.1 of company 1 is no longer found, and
    // 3.1.3 is. Nothing else changes between the calls, so a company remembered from the first
    // look-up would show here.
    setCompany(2);
    EXPECT_EQ(ParameterRules::account(QStringLiteral("3.1.1")).message, kContaNaoLocalizada);
    const ParameterRules::CellAnswer answer = ParameterRules::account(QStringLiteral("3.1.3"));
    EXPECT_STREQ(outcomeName(answer.outcome), "Accepted");
    // The key 902 confirms that company 2's own account was found. The other writes are covered by
    // the table above.
    EXPECT_TRUE(written(answer).contains(QStringLiteral("CODIGO_CONTA_CONTABIL=902")));
}

// The rows as the plate list reads them from the database: the account's flag comes joined in, so a stored
// row whose account asks for a cost object it lacks is refused when it is saved again.
TEST_P(ParameterRulesTest, StoredPlateRowsAsTheListReadsThem) {
    // The first two rows share account 900, which asks for a cost object, and differ in whether
    // they have one. The third lacks one too, but its account 901 does not ask.
    data->plateParameter({.plate = QStringLiteral("ABC 1D23"), .material = 1001, .account = 900})
        .plateParameter(
            {.plate = QStringLiteral("QWE 4R56"), .material = 1001, .account = 900, .costObject = 502})
        .plateParameter({.plate = QStringLiteral("XYZ 9K88"), .material = 1001, .account = 901});
    platform::db::Query plates;
    // Uses the program's own statement, because the flag is not stored in the plate row. If the
    // join stopped delivering it, the first row would pass as storable.
    plates.sql().setLines(epta::EptaStatements::parametroPlaca());
    plates.open();
    // Keyed by plate, so the order in which an engine returns the rows does not matter.
    QMap<QString, std::optional<QString>> refusals;
    // PlateRow::of reads the row the cursor stands on, so it is called once per step, before
    // next() moves on.
    for (plates.first(); !plates.eof(); plates.next())
        refusals.insert(plates.fieldByName(QStringLiteral("PLACA")).asString(),
                        ParameterRules::refusalToStore(PlateRow::of(plates)));
    // Vehicle 10 has cost object 501 in the register, yet its row is refused: only the cost object
    // stored in the row itself counts. Comparing the whole map also catches a plate that is
    // missing or extra.
    EXPECT_EQ(refusals,
              (QMap<QString, std::optional<QString>>{{QStringLiteral("ABC 1D23"), kExigeObjetoCusto},
                                                     {QStringLiteral("QWE 4R56"), std::nullopt},
                                                     {QStringLiteral("XYZ 9K88"), std::nullopt}}));
}

// Creates the TEST_P cases for each engine. ParameterRulesSaveTest is a plain TEST and runs once,
// as its rules need no database.
INSTANTIATE_TEST_SUITE_P(Engines, ParameterRulesTest, testsupport::allErpEngines(),
                         testsupport::erpEngineTestName);

} // namespace
