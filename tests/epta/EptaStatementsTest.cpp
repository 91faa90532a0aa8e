// The main screen's statements on a real ERP database: what the import list, the company list and the
// parameter lists show for the cases the screens depend on.
#include "epta/core/EptaStatements.h"

#include "epta/core/DateBounds.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "support/ErpEngineFixture.h"

#include <QRegularExpression>
#include <functional>

using namespace testsupport;
using platform::db::Query;
namespace S = epta::EptaStatements;

namespace {

// Seeds the companies that the list tests share. The tests add headers through header() and read
// them back through list(), so both sides go by the ids the database handed out instead of fixed
// numbers.
class EptaStatementsTest : public ErpEngineFixture {
protected:
    void SetUp() override {
        ErpEngineFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested again here before data is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Company 3 is tied to company 1 as its branch; CompaniesLeaveBranchesOut relies on it
        // being the one left out of the list.
        data->company(1, QStringLiteral("Transportes São João Ltda"))
            .company(2, QStringLiteral("Expresso Serra Azul"))
            .company(3, QStringLiteral("São João Filial Norte"))
            .branch(1, 3);
    }

    // Returns the new header's id. No file name or extension is passed, which the "." case in
    // HeaderIsWrittenAndFoundByItsOldKey depends on.
    std::int64_t header(int company, const QDateTime& created, const QString& state) {
        return data->importHeader({.company = company, .situacao = state, .created = created});
    }

    // The list for company 1 in [from, to] with the state boxes, as "id:label:lines:processed".
    QStringList list(QDate from, QDate to, int p = 1, int i = 1, int r = 1, int c = 0, int company = 1) {
        Query q;
        q.sql().setLines(S::importacoes());
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(company);
        q.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(from);
        // The upper bound is a moment, not a date: for 10 March it is 23:59:59.136, so a header
        // created at 23:59:59 is listed and one created at midnight on the 11th is not.
        q.paramByName(QStringLiteral("DATA_FINAL_LIMITE")).setAsDateTime(epta::DateBounds::endOfDay(to));
        // The state boxes are bound as 1 or 0. With all four at 0 the list comes back empty; it
        // does not fall back to showing everything.
        q.paramByName(QStringLiteral("PENDENTE")).setAsFloat(p);
        q.paramByName(QStringLiteral("IMPORTADO")).setAsFloat(i);
        q.paramByName(QStringLiteral("PROCESSADO")).setAsFloat(r);
        q.paramByName(QStringLiteral("CANCELADO")).setAsFloat(c);
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << QStringLiteral("%1:%2:%3:%4")
                        .arg(q.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).asString(),
                             q.fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(),
                             q.fieldByName(QStringLiteral("QTDE_IMPORTADOS")).asString(),
                             q.fieldByName(QStringLiteral("QTDE_PROCESSADOS")).asString());
        return rows;
    }

    // The reference day for header times and list bounds; tests shift it with addDays, so the
    // cases stay relative to one another.
    const QDate day{2024, 3, 10};
};

// Creation times of 8, 9 and 10 o'clock make the newest-first order I, R, P, which differs from
// the order of insertion only by being reversed.
TEST_P(EptaStatementsTest, ImportListCountsLinesAndLabelsStates) {
    const auto pending = header(1, QDateTime(day, QTime(8, 0)), QStringLiteral("P"));
    const auto processed = header(1, QDateTime(day, QTime(9, 0)), QStringLiteral("R"));
    const auto empty = header(1, QDateTime(day, QTime(10, 0)), QStringLiteral("I"));
    data->importLine(pending, {.plate = QStringLiteral("ABC1234"), .product = QStringLiteral("001")});
    // The three lines of this header cover requisition numbers 7, 0 and none. All three count as
    // imported and only the 7 counts as processed, giving 3:1.
    data->importLine(processed, {.plate = QStringLiteral("ABC1234"),
                                 .product = QStringLiteral("001"),
                                 .requisitionYear = 2024,
                                 .requisitionNumber = 7});
    data->importLine(processed, {.plate = QStringLiteral("ABC1234"),
                                 .product = QStringLiteral("001"),
                                 .requisitionYear = 2024,
                                 .requisitionNumber = 0});
    data->importLine(processed, {.plate = QStringLiteral("ABC1234"), .product = QStringLiteral("001")});
    // Created later than the others on the same day, so it would head the list if the statement
    // did not filter by company.
    header(2, QDateTime(day, QTime(11, 0)), QStringLiteral("P")); // another company

    EXPECT_EQ(list(day, day), (QStringList{QStringLiteral("%1:Importado:0:0").arg(empty),
                                           QStringLiteral("%1:Processado:3:1").arg(processed),
                                           QStringLiteral("%1:Pendente:1:0").arg(pending)}))
        << "newest first; lines with a null or zero requisition are not processed";
}

// Five headers around one day's edges are listed with different periods and boxes. Only the ids
// are compared, but their order still matters.
TEST_P(EptaStatementsTest, ImportListPeriodAndStateBoxes) {
    const auto lastSecond = header(1, QDateTime(day, QTime(23, 59, 59)), QStringLiteral("P"));
    const auto cancelled = header(1, QDateTime(day, QTime(12, 0)), QStringLiteral("C"));
    // X is none of the four states that have a box, so this header must stay out even when all
    // boxes are set.
    const auto odd = header(1, QDateTime(day, QTime(13, 0)), QStringLiteral("X"));
    const auto dayBefore = header(1, QDateTime(day.addDays(-1), QTime(23, 59, 59)), QStringLiteral("I"));
    const auto nextMidnight = header(1, QDateTime(day.addDays(1), QTime(0, 0)), QStringLiteral("P"));
    // The id appears in no expectation: the header's absence from the case with all four boxes set
    // for the same day is the check.
    Q_UNUSED(odd);
    // The ids are given in the list's own order, newest first: the header at 23:59:59 comes before
    // the cancelled one at 12:00.
    struct Case {
        QDate from, to;
        int p, i, r, c;
        QStringList ids;
    } cases[] = {
        {day, day, 1, 1, 1, 0, {QString::number(lastSecond)}},
        {day, day, 1, 1, 1, 1, {QString::number(lastSecond), QString::number(cancelled)}},
        {day, day, 0, 0, 0, 0, {}},
        {day, day.addDays(-1), 1, 1, 1, 1, {}}, // a final date before the initial lists nothing
        {day.addDays(-1), day.addDays(-1), 1, 1, 1, 1, {QString::number(dayBefore)}},
        {day.addDays(-1), day, 0, 1, 0, 0, {QString::number(dayBefore)}},
        // The final date's last second is in; the next day's first instant is not.
        {day.addDays(1), day.addDays(1), 1, 0, 0, 0, {QString::number(nextMidnight)}},
        {day.addDays(-1), day, 1, 0, 0, 0, {QString::number(lastSecond)}},
    };
    for (const Case& c : cases) {
        QStringList ids;
        // The id is the first part of the "id:label:lines:processed" row, so section 0 to 0 cuts
        // it out.
        for (const QString& row : list(c.from, c.to, c.p, c.i, c.r, c.c))
            ids << row.section(QLatin1Char(':'), 0, 0);
        EXPECT_EQ(ids, c.ids) << c.from.toString().toStdString() << " " << c.p << c.i << c.r << c.c;
    }
}

// Looks only at the statements' text, so it needs no database and runs once instead of once per
// engine.
TEST(EptaStatementsTextTest, NoStatementAddsANumberToADate) {
    // A date plus a number is days on Oracle and on the embedded database, seconds on MariaDB: bounds such as
    // a period's end or half a second around a moment are computed in code and bound instead.
    const QRegularExpression arithmetic(QStringLiteral("(DATA_\\w+|SYSDATE|\\))\\s*[-+]\\s*[0-9.]"),
                                        QRegularExpression::CaseInsensitiveOption);
    // These two checks prove that the pattern can match at all; without them a broken pattern
    // would let the loop below pass. This one exercises the branch for a DATA_ name followed by a
    // plus and a number.
    ASSERT_TRUE(
        arithmetic.match(QStringLiteral("   AND I.DATA_IMPORTACAO <= :DATA_FINAL + 0.99999")).hasMatch());
    // Exercises the closing bracket branch, which catches a number subtracted from a subquery or
    // function result.
    ASSERT_TRUE(arithmetic.match(QStringLiteral("WHERE P.ID = :ID) - 0.5 / 86400")).hasMatch());
    // The list is kept by hand, so a new statement is checked only once it is added here.
    const QList<QStringList> statements = {
        S::empresas(),
        S::importacoes(),
        S::importacaoPorChave(),
        S::arquivoImportado(),
        S::itens(),
        S::validaRegistrosErro(),
        S::possuiRequisicoes(),
        S::placaProduto(),
        S::abastecimentoEmOutraImportacao(),
        S::abastecimentoRepetidoNaImportacao(),
        S::abastecimentosNoPeriodo(),
        S::hodometroAnterior(),
        S::dataHodometroAnterior(),
        S::abastecimentosJaImportados(),
        S::veiculoPorPlaca(false),
        S::veiculoPorCodigo(),
        S::contaContabil(),
        S::objetoCusto(),
        S::materialDePara(),
    };
    // The pattern knows nothing of types: a closing bracket followed by a plus or minus and a
    // digit fails here even when the value is not a date.
    for (const QStringList& sql : statements)
        for (const QString& line : sql)
            EXPECT_FALSE(arithmetic.match(line).hasMatch()) << line.toStdString();
}

// Pins the bounds that are computed in code and bound to the statements, down to the millisecond.
TEST(DateBoundsTest, ThePeriodsEndAndTheMomentsHalfSecond) {
    using epta::DateBounds;
    const QDate day(2024, 3, 10);
    // 0.99999 of a day is 0.99999 x 86400 = 86399.136 seconds, which is 23:59:59.136.
    EXPECT_EQ(DateBounds::endOfDay(day), QDateTime(day, QTime(23, 59, 59, 136))) << "the day plus 0.99999";
    // An invalid date gives an invalid moment, not a bound that looks usable.
    EXPECT_FALSE(DateBounds::endOfDay(QDate()).isValid());
    // Midnight is the telling case: half a second earlier falls on the previous day, so the date
    // has to change along with the time.
    const QDateTime midnight(day, QTime(0, 0));
    EXPECT_EQ(DateBounds::sameMomentFrom(midnight), QDateTime(day.addDays(-1), QTime(23, 59, 59, 500)));
    EXPECT_EQ(DateBounds::sameMomentTo(midnight), QDateTime(day, QTime(0, 0, 0, 500)));
    EXPECT_FALSE(DateBounds::sameMomentFrom(QDateTime()).isValid());
}

// EMPRESA holds the code and the name joined by a hyphen. The rows are compared unsorted, so the
// order of the list is checked too.
TEST_P(EptaStatementsTest, CompaniesLeaveBranchesOut) {
    Query q;
    q.sql().setLines(S::empresas());
    q.open();
    QStringList shown;
    for (q.first(); !q.eof(); q.next())
        shown << q.fieldByName(QStringLiteral("EMPRESA")).asString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("1-Transportes São João Ltda"),
                                  QStringLiteral("2-Expresso Serra Azul")}));
}

// Takes one header through insert, modify and delete by way of the query's cached updates, reading
// the results back through other queries so that they come from the database and not from q's own
// rows.
TEST_P(EptaStatementsTest, HeaderIsWrittenAndFoundByItsOldKey) {
    Query q;
    platform::db::UpdateSql upd;
    upd.insertSql().setLines(S::importacaoInsert());
    upd.modifySql().setLines(S::importacaoModify());
    upd.deleteSql().setLines(S::importacaoDelete());
    // The query is given a pointer, so upd has to stay alive for as long as updates are applied
    // through it.
    q.setUpdateObject(&upd);
    q.setCachedUpdates(true);
    q.sql().setLines(S::importacoes());
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
    q.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(day);
    q.paramByName(QStringLiteral("DATA_FINAL_LIMITE")).setAsDateTime(epta::DateBounds::endOfDay(day));
    // The list needs a value for each of its parameters before it opens, even though this test
    // only uses it as the data set to edit.
    for (const char* p : {"PENDENTE", "IMPORTADO", "PROCESSADO"})
        q.paramByName(QString::fromLatin1(p)).setAsFloat(1);
    q.paramByName(QStringLiteral("CANCELADO")).setAsFloat(0);
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(900);
    q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
    q.fieldByName(QStringLiteral("USUARIO_IMPORTACAO")).setAsString(QStringLiteral("VELDA"));
    q.fieldByName(QStringLiteral("DATA_IMPORTACAO")).setAsDateTime(QDateTime(day, QTime(7, 0)));
    q.fieldByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("P"));
    q.post();
    // Each change is applied and then committed before the next begins, so the edit below starts
    // from a row that the insert statement has already stored.
    q.applyUpdates();
    q.commitUpdates();
    // The edit leaves the key at 900, and the modify statement has to find the stored row by that
    // value.
    q.edit();
    q.fieldByName(QStringLiteral("NOME_ARQUIVO")).setAsString(QStringLiteral("abast0101"));
    q.fieldByName(QStringLiteral("EXTENSAO_ARQUIVO")).setAsString(QStringLiteral("txt"));
    q.post();
    q.applyUpdates();
    q.commitUpdates();

    Query file;
    file.sql().setLines(S::arquivoImportado());
    file.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(900);
    file.open();
    // The statement joins name and extension with a dot under the name NOME_ARQUIVO: abast0101 and
    // txt come back as abast0101.txt.
    EXPECT_EQ(file.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(), QStringLiteral("abast0101.txt"));

    // A header with neither name nor extension still yields the dot alone, so callers cannot take
    // an empty result as the sign that no file is stored.
    const auto unnamed = header(1, QDateTime(day, QTime(7, 30)), QStringLiteral("P"));
    file.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(unnamed));
    // The new id takes effect only when the statement runs again, hence the close and reopen after
    // binding it.
    file.close();
    file.open();
    EXPECT_EQ(file.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(), QStringLiteral("."));

    // deleteRecord acts on the current record, so the query is first placed on header 900.
    q.locate(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"), 900);
    q.deleteRecord();
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(
        rows(QStringLiteral(
            "SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA WHERE ID_IMPORTACAO_DADOS_EPTA = 900")),
        QStringLiteral("0"));
}

// Checks the joined descriptions of the three parameter lists, including a mapping that has no
// target material.
TEST_P(EptaStatementsTest, ParameterListsJoinTheirDescriptions) {
    // Product 009 has no target, and its row must still appear, as "009||". The vehicle has cost
    // object 100 and the plate parameter 200, so the last list shows whether the two descriptions
    // are kept apart.
    data->material(1001, QStringLiteral("ÓLEO DIESEL S10"))
        .movementType(10, QStringLiteral("REQUISIÇÃO DE COMBUSTÍVEL"))
        .costObject(100, QStringLiteral("FROTA PESADA"))
        .costObject(200, QStringLiteral("FROTA LEVE"))
        .vehicle(501, QStringLiteral("ABC1234"), 100)
        .account(1, 1, QStringLiteral("3"), QStringLiteral("CUSTOS"))
        .account(2, 1, QStringLiteral("3.1"), QStringLiteral("COMBUSTÍVEIS"), 1, true)
        .productMapping(QStringLiteral("001"), QStringLiteral("DIESEL S10"), 1001)
        .productMapping(QStringLiteral("009"), QStringLiteral("GASOLINA"), std::nullopt)
        .settings(10, QStringLiteral("/tmp/epta"))
        .plateParameter({.plate = QStringLiteral("ABC 1234"),
                         .material = 1001,
                         .account = 2,
                         .costObject = 200,
                         .vehicle = 501});
    // The expected text has one line per row, with the named fields joined by '|' in the order
    // given; a null field reads as empty text.
    struct Case {
        QStringList sql;
        QStringList fields;
        QString expected;
    } cases[] = {
        {S::parametros(),
         {"CODIGO_TIPO_MOVIMENTACAO_REQ", "CAMINHO_ARQUIVO_EPTA", "DESCRICAO_TIPO_MOVIMENTACAO"},
         "10|/tmp/epta|REQUISIÇÃO DE COMBUSTÍVEL"},
        {S::deParaProdutos(),
         {"CODIGO_MATERIAL_DE", "CODIGO_MATERIAL_PARA", "DESCRICAO_MATERIAL_PARA"},
         "001|1001|ÓLEO DIESEL S10\n009||"},
        {S::parametroPlaca(),
         {"PLACA", "NOME", "CODIGO_OBJETO_CUSTO_VEICULO", "DESC_OBJETO_CUSTO_VEICULO", "CONTA_CONTABIL",
          "POSSUI_CENTRO_CUSTO", "DESCRICAO_CONTA_CONTABIL", "CODIGO_OBJETO_CUSTO", "DESC_OBJETO_CUSTO"},
         "ABC 1234|ÓLEO DIESEL S10|100|FROTA PESADA|3.1|1|COMBUSTÍVEIS|200|FROTA LEVE"},
    };
    for (const Case& c : cases) {
        Query q;
        q.sql().setLines(c.sql);
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList values;
            for (const QString& f : c.fields)
                values << q.fieldByName(f).asString();
            rows << values.join(QLatin1Char('|'));
        }
        // Sorting takes the statement's own order out of the comparison, so expected rows must be
        // written in sorted order.
        rows.sort();
        EXPECT_EQ(rows.join(QLatin1Char('\n')), c.expected) << c.sql.first().toStdString();
    }
}

// Runs the search lists and the single lookups with rows that must be found next to rows that must
// be left out. Unlike the previous test it compares the statement's order and all of its columns.
TEST_P(EptaStatementsTest, ParameterSearchListsAndLookups) {
    // Several rows are here to be missed: material 1003 with state I, cost object 200 passed as
    // false, account 3 without the flag that 3.1 has, and account 3.3 of company 2. Material 1002
    // has no product mapping, so it shows in the general material search but not in the one for
    // plates.
    data->material(1001, QStringLiteral("ÓLEO DIESEL S10"))
        .material(1002, QStringLiteral("GRAXA"))
        .material(1003, QStringLiteral("ARLA 32"), QStringLiteral("I"))
        .movementType(10, QStringLiteral("REQUISIÇÃO DE COMBUSTÍVEL"))
        .costObject(100, QStringLiteral("FROTA PESADA"))
        .costObject(200, QStringLiteral("FROTA ANTIGA"), false)
        .vehicle(501, QStringLiteral("ABC 1234"), 100)
        .vehicle(502, QStringLiteral("XYZ9876"), {}, true)
        .account(1, 1, QStringLiteral("3"), QStringLiteral("CUSTOS"))
        .account(2, 1, QStringLiteral("3.1"), QStringLiteral("COMBUSTÍVEIS"), 1, true)
        .account(4, 2, QStringLiteral("3.3"), QStringLiteral("OUTRA EMPRESA"))
        .productMapping(QStringLiteral("001"), QStringLiteral("DIESEL S10"), 1001);
    using Bind = std::function<void(Query&)>;
    // Statements without parameters get a function that does nothing, because calling an empty
    // std::function would throw.
    const Bind none = [](Query&) {};
    // The returned function runs later, in the loop, so it must copy its arguments. Only the
    // pointers are copied, which holds because the callers pass string literals.
    const auto text = [](const char* name, const char* value) -> Bind {
        return
            [=](Query& q) { q.paramByName(QString::fromLatin1(name)).setAsString(QString::fromUtf8(value)); };
    };
    const auto number = [](const char* name, double value) -> Bind {
        return [=](Query& q) { q.paramByName(QString::fromLatin1(name)).setAsFloat(value); };
    };
    struct Case {
        QStringList sql;
        Bind bind;
        QString expected; // the rows, columns joined by '|', in the statement's order
    } cases[] = {
        {{S::pesquisaTipoMovimentacao()}, none, "10|REQUISIÇÃO DE COMBUSTÍVEL"},
        {{S::pesquisaMaterialPara()}, none, "1002|GRAXA\n1001|ÓLEO DIESEL S10"},
        {{S::pesquisaMaterialPlaca()}, none, "1001|ÓLEO DIESEL S10"},
        {{S::pesquisaVeiculo()}, none, "501|ABC 1234\n502|XYZ9876"},
        {{S::pesquisaContaContabil(1)}, none, "3.1|3.1|COMBUSTÍVEIS"},
        {{S::pesquisaObjetoCusto()}, none, "100|FROTA PESADA"},
        {S::veiculoPorPlaca(false), text("PLACA", "ABC1234"), "501|100|FROTA PESADA"},
        {S::veiculoPorPlaca(false), text("PLACA", "XYZ9876"), ""},
        {S::veiculoPorPlaca(true), text("PLACA", "XYZ9876"), "502||"},
        {S::materialDePara(), number("CODIGO_MATERIAL", 1001), "ÓLEO DIESEL S10"},
        {S::materialDePara(), number("CODIGO_MATERIAL", 1002), ""},
        {S::veiculoPorCodigo(), number("CODIGO_EQUIPAMENTO", 502), "502"},
        {S::contaContabil(),
         [&](Query& q) {
             // Two parameters are bound by building each binder and calling it at once on the
             // query. The lambda refers to text and number by reference, and both outlive the
             // loop.
             text("CONTA", "3.1")(q);
             number("CODIGO_EMPRESA", 1)(q);
         },
         "2|3.1|3.1|COMBUSTÍVEIS|1"},
        {S::contaContabil(),
         [&](Query& q) {
             // Account 3 exists in company 1 but lacks the flag given to 3.1, so the lookup must
             // return no row.
             text("CONTA", "3")(q);
             number("CODIGO_EMPRESA", 1)(q);
         },
         ""},
        {S::objetoCusto(), number("CODIGO_OBJETO_CUSTO", 100), "FROTA PESADA"},
        {S::objetoCusto(), number("CODIGO_OBJETO_CUSTO", 200), ""},
    };
    for (const Case& c : cases) {
        // Adds the statement's text to failures inside the loop, since the cases share the same
        // lines of code.
        SCOPED_TRACE(c.sql.join(QLatin1Char(' ')).toStdString());
        Query q;
        q.sql().setLines(c.sql);
        c.bind(q);
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList values;
            // Columns are read by position, so adding or reordering one in a statement changes the
            // result. Vehicle 502 without a cost object gives "502||".
            for (int i = 0; i < q.fieldCount(); ++i)
                values << q.field(i).asString();
            rows << values.join(QLatin1Char('|'));
        }
        EXPECT_EQ(rows.join(QLatin1Char('\n')), c.expected);
    }
}

// Runs the TEST_P cases above once for each engine that allErpEngines() gives; the plain TEST
// cases are not affected.
INSTANTIATE_TEST_SUITE_P(Engines, EptaStatementsTest, allErpEngines(), erpEngineTestName);

} // namespace

namespace {

class DetailStatementsTest : public ErpEngineFixture {
protected:
    void SetUp() override {
        ErpEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The plate parameter is stored as "ABC 1234" while the lookup test asks for "ABC1234", so
        // a match depends on the statement disregarding the space.
        data->company(1, QStringLiteral("Transportes São João Ltda"))
            .material(1001, QStringLiteral("ÓLEO DIESEL S10"))
            .movementType(10, QStringLiteral("REQUISIÇÃO"))
            .costObject(100, QStringLiteral("FROTA PESADA"))
            .vehicle(501, QStringLiteral("ABC1234"), 100)
            .account(1, 1, QStringLiteral("3"), QStringLiteral("CUSTOS"))
            .account(2, 1, QStringLiteral("3.1"), QStringLiteral("COMBUSTÍVEIS"), 1, true)
            .employee(42, QStringLiteral("JOSÉ FRENTISTA"))
            .entity(7, QStringLiteral("MARIA MOTORISTA"), QStringLiteral("12345678909"))
            .productMapping(QStringLiteral("001"), QStringLiteral("DIESEL S10"), 1001)
            .settings(10, QStringLiteral("/tmp/epta"))
            .plateParameter({.plate = QStringLiteral("ABC 1234"),
                             .material = 1001,
                             .account = 2,
                             .costObject = 100,
                             .vehicle = 501});
        // No creation time is given because these tests reach the header by its id and not through
        // a period.
        importId = data->importHeader({.company = 1, .situacao = QStringLiteral("I")});
    }

    // Id of the header created in SetUp; it stays 0 if SetUp returns early.
    std::int64_t importId = 0;
};

// Appends, edits and deletes one line through the cached updates, then checks that raw values as
// they stand in a file still find their names.
TEST_P(DetailStatementsTest, ItemsCarryTheNamesAndAreWrittenByTheirOldKey) {
    platform::db::UpdateSql upd;
    upd.insertSql().setLines(S::itemInsert());
    upd.modifySql().setLines(S::itemModify());
    upd.deleteSql().setLines(S::itemDelete());
    Query q;
    q.sql().setLines(S::itens());
    q.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(importId));
    q.setUpdateObject(&upd);
    q.setCachedUpdates(true);
    q.open();
    // Fixes the number of columns of the items statement; adding or dropping one there means
    // changing this number.
    EXPECT_EQ(q.fieldCount(), 28);
    q.append();
    q.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA_ITEM")).setAsFloat(5000);
    q.fieldByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(importId));
    q.fieldByName(QStringLiteral("IDENTIFICACAO_VEICULO")).setAsString(QStringLiteral("ABC 123"));
    q.fieldByName(QStringLiteral("IDENTIFICADOR_PRODUTO")).setAsString(QStringLiteral("001"));
    // The code is text padded with zeros and must still find employee 42.
    q.fieldByName(QStringLiteral("CODIGO_FRENTISTA")).setAsString(QStringLiteral("0000000000000000042"));
    // Fourteen digits with leading zeros must match the driver stored with the eleven digits
    // 12345678909.
    q.fieldByName(QStringLiteral("CPF_CNPJ_MOTORISTA")).setAsString(QStringLiteral("00012345678909"));
    // The quantity arrives as padded text with a decimal comma: 00000045,50 has to be read back as
    // 45.5.
    q.fieldByName(QStringLiteral("QUANTIDADE")).setAsString(QStringLiteral("00000045,50"));
    q.fieldByName(QStringLiteral("DATA_ABASTECIMENTO")).setAsString(QStringLiteral("05/03/2024 14:30:05"));
    q.fieldByName(QStringLiteral("MENSAGEM_ERRO")).setAsString(QStringLiteral("- erro"));
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    q.edit();
    // Clearing the message must store null, which is checked after the reload.
    q.fieldByName(QStringLiteral("MENSAGEM_ERRO")).setAsString(QString());
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    // The names come from the statement's joins, so the row has to be read again before they can
    // be checked.
    q.close();
    q.open();
    // Stops the test if the line is missing, since the field checks below need a current row.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_MATERIAL_DE")).asString(),
              QStringLiteral("DIESEL S10"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME_FRENTISTA")).asString(), QStringLiteral("JOSÉ FRENTISTA"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME_MOTORISTA")).asString(), QStringLiteral("MARIA MOTORISTA"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 45.5);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("MENSAGEM_ERRO")).isNull());
    q.deleteRecord();
    q.applyUpdates();
    // Counts in the table itself, so a row removed only from the query's cache would not pass.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM")),
              QStringLiteral("0"));
}

TEST_P(DetailStatementsTest, LinesWithMessagesAndTheBlockThatDeletesThem) {
    data->importLine(importId, {.plate = QStringLiteral("ABC1234"),
                                .product = QStringLiteral("001"),
                                .message = QStringLiteral("- A Placa <ABC1234> ...")});
    data->importLine(importId, {.plate = QStringLiteral("ABC1234"), .product = QStringLiteral("001")});
    // Turns the missing message into an empty one to cover engines that tell '' from null. Oracle
    // stores '' as null, so there the update changes nothing in effect.
    execute(QStringLiteral("UPDATE VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM SET "
                           "MENSAGEM_ERRO = '' WHERE MENSAGEM_ERRO IS NULL"));
    Query errors;
    errors.sql().setLines(S::validaRegistrosErro());
    errors.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(importId));
    errors.open();
    EXPECT_EQ(errors.recordCount(), 1) << "an empty message counts as none";
    EXPECT_EQ(errors.fieldByName(QStringLiteral("POSSUI_ERROS")).asInteger(), 1);

    Query del;
    del.sql().setLines(S::apagaItens());
    del.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(importId));
    del.execSql();
    // Runs the same query again with the id that is still bound. It sees only lines with messages,
    // so that is all the check after the deletion covers.
    errors.close();
    errors.open();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(DetailStatementsTest, PlateAndProductLookupAndTheStoredFile) {
    Query view;
    view.sql().setLines(S::placaProduto());
    view.paramByName(QStringLiteral("PLACA")).setAsString(QStringLiteral("ABC1234"));
    // The parameter takes the product's identifier from the file, 001, not the material code 1001,
    // and is bound as text to keep the leading zeros.
    view.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsString(QStringLiteral("001"));
    view.open();
    ASSERT_EQ(view.recordCount(), 1);
    // The 1 comes from the flag on account 3.1, the account of the plate parameter.
    EXPECT_EQ(view.fieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO")).asInteger(), 1);
    EXPECT_EQ(view.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger(), 100);

    Query store;
    store.sql().setLines(S::atualizaArquivoImportado());
    // The text includes both line ends, so the comparison below also shows that carriage returns
    // and the final line break survive storage.
    store.paramByName(QStringLiteral("ARQUIVO")).setAsMemo(QStringLiteral("linha 1\r\nlinha 2\r\n"));
    store.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(importId));
    store.execSql();
    // SetUp creates the only header, so the query needs no condition.
    EXPECT_EQ(rows(QStringLiteral("SELECT ARQUIVO_IMPORTADO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA")),
              QStringLiteral("linha 1\r\nlinha 2\r\n"));
}

// Processes the import and then undoes it, with the line's attendant set to the employee from
// SetUp.
TEST_P(DetailStatementsTest, ProcessingAndUndoThroughTheirBlocks) {
    data->importLine(importId,
                     {.plate = QStringLiteral("ABC1234"), .product = QStringLiteral("001"), .attendant = 42});
    // The order matters: undoing is accepted only for a processed import, as the last check shows.
    for (const QStringList& block : {S::processarImportacao(), S::desfazerImportacao()}) {
        Query q;
        q.sql().setLines(block);
        q.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(importId));
        q.execSql();
        // Neither block may leave a transaction open on the shared connection once it has run.
        EXPECT_FALSE(db->inTransaction());
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE "
                                  "NUMERO_REQUISICAO IS NOT NULL")),
              QStringLiteral("0"));
    Query again;
    // The loop has already undone the import, so this second undo meets a header that is no longer
    // processed and must raise an error instead of passing silently.
    again.sql().setLines(S::desfazerImportacao());
    again.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(importId));
    EXPECT_THROW(again.execSql(), platform::db::DatabaseError)
        << "an import that is not processed cannot be undone";
}

INSTANTIATE_TEST_SUITE_P(Engines, DetailStatementsTest, allErpEngines(), erpEngineTestName);

} // namespace
