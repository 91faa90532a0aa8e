// The import's rules without a screen: its states, the checks of one supply line and the importer that
// loads and checks lines, over a small data set built for each test.
#include "epta/core/EptaStatements.h"
#include "epta/core/ImportState.h"
#include "epta/core/SupplyImporter.h"
#include "epta/core/SupplyLineValidator.h"
#include "erpdb/DataSetBuilder.h"
#include "erpdb/SupplyFile.h"
#include "platform/db/UpdateSql.h"
#include "support/ErpEngineFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using epta::ImportState;
using epta::SupplyImporter;
using epta::SupplyLine;
using epta::SupplyLineValidator;
using platform::db::Query;

namespace {

const QString kPrincipal = QStringLiteral(" na Aba Parâmetros da Tela Principal.");
// Compared character for character with what the validator returns, so the accents, the leading
// dash and the closing mark all count.
const QString kCompany =
    QStringLiteral("- ATENÇÃO! Abastecimento importado não pertence a Empresa Selecionada!");
// The plate goes in as the validator prints it, without its blank: a line for "ZZZ 9999" is
// reported as "ZZZ9999". The two blanks before "não" belong to the expected text.
QString notParametrised(const QString& plate, const QString& product) {
    return QStringLiteral("- A Placa <") + plate + QStringLiteral("> e Material <") + product +
           QStringLiteral(">  não estão Parametrizados na Aba Parâmetros da Tela Principal.");
}
QString noCostObject(const QString& plate) {
    return QStringLiteral("- A Placa <") + plate +
           QStringLiteral("> não está Parametrizada o Objeto de Custo na Aba Parâmetros da Tela Principal.");
}
QString noVehicle(const QString& plate) {
    return QStringLiteral("- A Placa <") + plate +
           QStringLiteral(
               "> não está Parametrizada a coluna Veículo na Aba Parâmetros da Tela Principal - na "
               "Banda '\"'De Veículo'\"'");
}
// For a product code that has no row in the mapping at all, such as "999". Unlike the plate
// messages, this text has a blank on each side of the value inside the angle brackets.
QString noSource(const QString& product) {
    return QStringLiteral("- O Material < ") + product +
           QStringLiteral(" > não possui um Material De correspondente configurado da Aba Parâmetros da Tela "
                          "Principal.");
}
// For a product that has a mapping row whose target material is null, as "002" is set up below. It
// differs from noSource in the words "Para" and "De", so the two are easily swapped by mistake.
QString noTarget(const QString& product) {
    return QStringLiteral("- O Material < ") + product +
           QStringLiteral(" > não possui um Material Para correspondente configurado da Aba Parâmetros da "
                          "Tela Principal.");
}
const QString kNoMovementType =
    QStringLiteral("- Tipo Movimentação não informado na Aba Parâmetros da Tela Principal.");
// An empty code leaves "()" in the text, which is what a line without an attendant is expected to
// give.
QString noEmployee(const QString& code) {
    return QStringLiteral("- Atenção! Frentista informado no arquivo (") + code +
           QStringLiteral(") não cadastrado como Funcionário.");
}

// Plates: "ABC 1234" passes; "DEF 5678" books to an account that needs a cost object and has none;
// "GHI 9012" has no vehicle. Products: "001" maps to the diesel, "002" to nothing. Employee 101 is active,
// 102 dismissed.
class ImportRulesTest : public testsupport::ErpEngineFixture {
protected:
    void SetUp() override {
        ErpEngineFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for here before data is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The numbers tie the rows together: the plate parameters point at material 1001, accounts
        // 500 and 501 and vehicle 7, and the settings point at movement type 10. Changing one of
        // them alone turns the clean plate into a failing one.
        data->company(1, QStringLiteral("Transportes São João Ltda"))
            .company(2, QStringLiteral("Expresso Serra Azul"))
            .material(1001, QStringLiteral("ÓLEO DIESEL S10"))
            .movementType(10, QStringLiteral("REQ"))
            .settings(10, dir.path(QStringLiteral("epta")))
            .employee(101, QStringLiteral("João"))
            .employee(102, QStringLiteral("Pedro"), true)
            .costObject(3, QStringLiteral("Frota"))
            .vehicle(7, QStringLiteral("ABC 1234"))
            .account(500, 1, QStringLiteral("3.1"), QStringLiteral("Combustível"))
            .account(501, 1, QStringLiteral("3.2"), QStringLiteral("Combustível rateado"), {}, true)
            .productMapping(QStringLiteral("001"), QStringLiteral("DIESEL"), 1001)
            .productMapping(QStringLiteral("002"), QStringLiteral("GASOLINA"), std::nullopt)
            .plateParameter(
                {.plate = QStringLiteral("ABC 1234"), .material = 1001, .account = 500, .vehicle = 7})
            .plateParameter({.plate = QStringLiteral("DEF 5678"), .material = 1001, .account = 501})
            .plateParameter({.plate = QStringLiteral("GHI 9012"), .material = 1001, .account = 500});
        // Both queries are opened after the rows are built, because they show what the tables held
        // when they were opened. A test that changes a table later has to close and reopen its
        // query.
        mapping.sql().setLines(epta::EptaStatements::deParaProdutos());
        mapping.open();
        settings.sql().setLines(epta::EptaStatements::parametros());
        settings.open();
    }

    // The queries are closed before the base class takes down what they were opened on.
    void TearDown() override {
        mapping.close();
        settings.close();
        ErpEngineFixture::TearDown();
    }

    // The mapping is handed over as a pointer, so a validator moves the cursor of the fixture's
    // own query. Whether the movement type is set is worked out once, at this call; after a change
    // to the settings the function has to be called again.
    SupplyLineValidator::Parameters parameters() {
        return {.company = 1,
                .productMapping = &mapping,
                .movementTypeSet = SupplyLineValidator::movementTypeSetIn(&settings)};
    }

    // Held by the fixture so that they outlive the validators and importers, which are locals of
    // the test bodies and keep a pointer to the mapping.
    Query mapping;
    Query settings;
};

TEST(ImportStateTest, CodesLabelsAndWhatEachStateAllows) {
    struct Case {
        ImportState state;
        const char* code;
        const char* label;
        bool loading, replacing, processing, undo, offersProcessing;
    };
    // Importado still allows loading but not replacing: another file may be added, while the lines
    // already there stay. Processado allows only the undo, and Cancelado allows none of the
    // actions.
    const Case cases[] = {
        {ImportState::pendente(), "P", "Pendente", true, true, false, false, true},
        {ImportState::importado(), "I", "Importado", true, false, true, false, true},
        {ImportState::processado(), "R", "Processado", false, false, false, true, false},
        {ImportState::cancelado(), "C", "Cancelado", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.state.code(), QString::fromLatin1(c.code));
        EXPECT_EQ(c.state.label(), QString::fromUtf8(c.label));
        // The code has to survive the round trip, since a state is rebuilt from the letter stored
        // with the import.
        EXPECT_EQ(ImportState::fromCode(QString::fromLatin1(c.code)), c.state);
        EXPECT_EQ(c.state.allowsLoading(), c.loading);
        EXPECT_EQ(c.state.allowsReplacingLines(), c.replacing);
        EXPECT_EQ(c.state.allowsProcessing(), c.processing);
        EXPECT_EQ(c.state.allowsUndo(), c.undo);
        EXPECT_EQ(c.state.offersProcessing(), c.offersProcessing);
    }
    // The match is exact: the lower-case "p" and the two-letter "PI" are as unknown as the empty
    // code, although "P" and "I" are both valid.
    for (const char* unknown : {"", "p", "X", "PI"}) {
        const ImportState state = ImportState::fromCode(QString::fromLatin1(unknown));
        EXPECT_FALSE(state.isKnown()) << unknown;
        EXPECT_TRUE(state.code().isEmpty());
        // The permissions are joined with "or", so a single one granted to an unknown state fails
        // the check.
        EXPECT_FALSE(state.allowsLoading() || state.allowsReplacingLines() || state.allowsProcessing() ||
                     state.allowsUndo() || state.offersProcessing());
    }
}

TEST(ImportStateTest, TheImportListNamesTheStatesAsItAlwaysDid) {
    const QStringList sql = epta::EptaStatements::importacoes();
    EXPECT_TRUE(sql.contains(QStringLiteral(
        "       DECODE(I.SITUACAO, 'P', 'Pendente', 'I', 'Importado', 'R', 'Processado', 'Cancelado')"
        " DESCRICAO_SITUACAO,")));
    // Each state is switched on by its own parameter being 1. This element opens the outer bracket
    // and the next one closes it, so the four conditions hold together under the one AND.
    EXPECT_TRUE(sql.contains(QStringLiteral(
        "   AND ((I.SITUACAO = 'P' AND :PENDENTE = 1) OR (I.SITUACAO = 'I' AND :IMPORTADO = 1)")));
    EXPECT_TRUE(sql.contains(QStringLiteral(
        "     OR (I.SITUACAO = 'R' AND :PROCESSADO = 1) OR (I.SITUACAO = 'C' AND :CANCELADO = 1))")));
}

TEST_P(ImportRulesTest, EachCheckGivesItsOwnMessageInItsOrder) {
    struct Case {
        const char* name;
        SupplyLine line;
        bool movementTypeSet;
        QStringList expected;
    };
    // An attendant of 0 stands for an empty field and gives an empty text. QString::number writes
    // a double with six significant digits, so 101 becomes "101", but a code of seven digits would
    // come out in exponent form.
    const auto line = [](double company, const char* plate, const char* product, double attendant) {
        return SupplyLine{company, QString::fromLatin1(plate), QString::fromLatin1(product), attendant,
                          attendant ? QString::number(attendant) : QString()};
    };
    // Several gaps can share a cause. An unmapped product, or one without a target, also leaves
    // the plate and product unparametrised, so two messages are due, the plate's first. "DEF 5678"
    // has no vehicle either, yet only its missing cost object is reported. A dismissed attendant
    // gets the same message as an unknown one. The last case fixes the order: company, plate,
    // movement type.
    const Case cases[] = {
        {"clean", line(1, "ABC 1234", "001", 101), true, {}},
        {"plate written without its blank", line(1, "ABC1234", "001", 101), true, {}},
        {"company", line(2, "ABC 1234", "001", 101), true, {kCompany}},
        {"plate unknown", line(1, "ZZZ 9999", "001", 101), true, {notParametrised("ZZZ9999", "001")}},
        {"cost object", line(1, "DEF 5678", "001", 101), true, {noCostObject("DEF5678")}},
        {"vehicle", line(1, "GHI 9012", "001", 101), true, {noVehicle("GHI9012")}},
        {"product unmapped",
         line(1, "ABC 1234", "999", 101),
         true,
         {notParametrised("ABC1234", "999"), noSource("999")}},
        {"product without target",
         line(1, "ABC 1234", "002", 101),
         true,
         {notParametrised("ABC1234", "002"), noTarget("002")}},
        {"movement type", line(1, "ABC 1234", "001", 101), false, {kNoMovementType}},
        {"attendant dismissed", line(1, "ABC 1234", "001", 102), true, {noEmployee("102")}},
        {"attendant empty", line(1, "ABC 1234", "001", 0), true, {noEmployee(QString())}},
        {"company, plate and movement type",
         line(3, "ZZZ 9999", "001", 101),
         false,
         {kCompany, notParametrised("ZZZ9999", "001"), kNoMovementType}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that switching the movement type off does not carry over
        // to the next one.
        SupplyLineValidator::Parameters p = parameters();
        p.movementTypeSet = c.movementTypeSet;
        SupplyLineValidator validator(p);
        const QStringList entries = validator.check(c.line);
        EXPECT_EQ(entries, c.expected);
        // The entries become one text with a carriage return between them and none at the end; an
        // empty list gives an empty text.
        EXPECT_EQ(SupplyLineValidator::message(entries), c.expected.join(QLatin1Char('\r')));
    }
}

TEST_P(ImportRulesTest, TheMappingIsReadAsItStandsAndWithoutItEveryProductLacksIt) {
    SupplyLineValidator::Parameters p = parameters();
    // Without a mapping the otherwise clean line gets the missing source message alone. The plate
    // check still passes, unlike for the unmapped "999", which fails both.
    p.productMapping = nullptr;
    SupplyLineValidator without(p);
    EXPECT_EQ(
        without.check({1, QStringLiteral("ABC 1234"), QStringLiteral("001"), 101, QStringLiteral("101")}),
        QStringList{noSource(QStringLiteral("001"))});

    SupplyLineValidator validator(parameters());
    // The returned messages are of no interest here; the call is made for its side effect on the
    // mapping's cursor. "002" has a row, though no target, so the cursor can land on it.
    validator.check({1, QStringLiteral("ABC 1234"), QStringLiteral("002"), 101, QStringLiteral("101")});
    EXPECT_EQ(mapping.fieldByName(QStringLiteral("CODIGO_MATERIAL_DE")).asString(), QStringLiteral("002"))
        << "the mapping's current row follows the line's product";
    // The open query still holds the row as it was first read, so it is closed and reopened before
    // the setting is asked for again.
    execute(QStringLiteral("UPDATE VELDA_FRO.PARAMETRO_EPTA SET CODIGO_TIPO_MOVIMENTACAO_REQ = NULL"));
    settings.close();
    settings.open();
    EXPECT_FALSE(SupplyLineValidator::movementTypeSetIn(&settings));
    // A null data set counts as a movement type that is not set, so a caller without settings gets
    // the message instead of a crash.
    EXPECT_FALSE(SupplyLineValidator::movementTypeSetIn(nullptr));
}

// The import's lines as the detail screen keeps them.
class ImporterTest : public ImportRulesTest {
protected:
    void SetUp() override {
        ImportRulesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The header comes first because its number is needed twice below: by the callback and as
        // the query's parameter.
        importId = data->importHeader({.company = 1});
        // The callback captures the fixture and reads importId when it is called, not now, so the
        // fixture has to outlive its use.
        SupplyImporter::setUpItems(items, update, [this] { return double(importId); });
        // Bound before open, since the statement selects the lines of this one import.
        items.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(importId));
        items.open();
    }
    void TearDown() override {
        items.close();
        ImportRulesTest::TearDown();
    }

    // Builds one line in the supply file's own format through the same record type for each test.
    // The amounts agree with each other (10 at 5.5 is 55) and the moment is fixed, so only the
    // plate, product, attendant and identification vary.
    static QString fileLine(const char* plate, const char* product, std::int64_t attendant, const char* id) {
        erpdb::SupplyRecord r;
        r.plate = QString::fromLatin1(plate);
        r.product = QString::fromLatin1(product);
        r.attendant = attendant;
        r.customId = QString::fromLatin1(id);
        r.moment = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
        r.quantity = 10;
        r.unitPrice = 5.5;
        r.total = 55;
        return QString::fromLatin1(erpdb::formatSupplyLine(r));
    }

    QString stored(const QString& sql) { return rows(sql); }

    // Zero until SetUp has stored the header; the callback given to setUpItems reads it from here.
    std::int64_t importId = 0;
    Query items;
    platform::db::UpdateSql update;
};

TEST_P(ImporterTest, LoadsEveryLineReportsItAndStoresItsMessage) {
    SupplyImporter importer(items, parameters());
    QStringList events;
    // The lambdas are connected without a context object, so they run directly inside load, and
    // the list records the true order of the signals. The lists they capture have to live until
    // load returns.
    QObject::connect(&importer, &SupplyImporter::lineStarted, [&](int n, const QString& id) {
        // The identification is trimmed because it arrives with the padding of its fixed-width
        // field.
        events << QStringLiteral("start %1 %2").arg(n).arg(id.trimmed());
    });
    QObject::connect(&importer, &SupplyImporter::lineWithMessages, [&](int n, const QString& message) {
        // The message is appended after arg has run, so a percent sign in it could not be taken
        // for a placeholder.
        events << QStringLiteral("messages %1 ").arg(n) + message;
    });
    QObject::connect(&importer, &SupplyImporter::lineDone,
                     [&](int n) { events << QStringLiteral("done %1").arg(n); });
    QObject::connect(&importer, &SupplyImporter::finished,
                     [&](bool passed) { events << QStringLiteral("finished %1").arg(passed); });

    // The second line fails twice: its plate has no vehicle and no employee 555 exists. One line
    // with messages is enough for load to return false, although both are stored.
    EXPECT_FALSE(importer.load(
        {fileLine("ABC1234", "001", 101, "FROTA-1"), fileLine("GHI9012", "001", 555, "FROTA-2")}));
    // A clean line gives start and done only; the messages signal comes between the two and only
    // when there are any. The final flag is the return value, with false written as 0.
    EXPECT_EQ(events, (QStringList{QStringLiteral("start 1 FROTA-1"), QStringLiteral("done 1"),
                                   QStringLiteral("start 2 FROTA-2"),
                                   QStringLiteral("messages 2 ") + noVehicle(QStringLiteral("GHI9012")) +
                                       QLatin1Char('\r') + noEmployee(QStringLiteral("555")),
                                   QStringLiteral("done 2"), QStringLiteral("finished 0")}));
    // A line that passes is stored with a null message, not with an empty text, and the count
    // relies on that.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE "
                                    "ID_IMPORTACAO_DADOS_EPTA = %1 AND MENSAGEM_ERRO IS NULL")
                         .arg(importId)),
              QStringLiteral("1"));
    // Every line is stored; the dataset holds none of them (it is reopened to show them).
    EXPECT_TRUE(items.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE "
                                    "ID_IMPORTACAO_DADOS_EPTA = %1")
                         .arg(importId)),
              QStringLiteral("2"));
    // The column holds the same text the signal carried, with both messages joined by a carriage
    // return.
    EXPECT_EQ(stored(QStringLiteral("SELECT MENSAGEM_ERRO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE "
                                    "IDENTIFICACAO_VEICULO = 'GHI9012'")),
              noVehicle(QStringLiteral("GHI9012")) + QLatin1Char('\r') + noEmployee(QStringLiteral("555")));
}

TEST_P(ImporterTest, AValidationPassRewritesEveryMessage) {
    // This line is clean but carries an old message, so it shows that a pass also clears what no
    // longer applies. The next one has no message and belongs to company 2, so it shows that a new
    // one is written.
    data->importLine(importId, {.plate = QStringLiteral("ABC1234"),
                                .product = QStringLiteral("001"),
                                .attendant = 101,
                                .message = QStringLiteral("- velha")});
    data->importLine(importId, {.plate = QStringLiteral("ABC1234"),
                                .product = QStringLiteral("001"),
                                .company = 2,
                                .attendant = 101});
    // The two rows were inserted behind the query's back, so it is reopened to bring them in
    // before validateAll walks through it.
    items.close();
    items.open();
    SupplyImporter importer(items, parameters());
    int done = 0;
    // Keeps the last number reported, so 2 at the end means the pass went on to the second line.
    QObject::connect(&importer, &SupplyImporter::lineDone, [&](int n) { done = n; });
    EXPECT_FALSE(importer.validateAll());
    EXPECT_EQ(done, 2);
    // Only one null is left: the old message is gone and the other line has gained one.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE "
                                    "MENSAGEM_ERRO IS NULL")),
              QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT MENSAGEM_ERRO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE "
                                    "CODIGO_EMPRESA = 2")),
              kCompany);
}

TEST_P(ImporterTest, ADatabaseErrorEndsTheLoadAndKeepsTheLinesBefore) {
    SupplyImporter importer(items, parameters());
    bool finished = false;
    QObject::connect(&importer, &SupplyImporter::finished, [&](bool) { finished = true; });
    // A quantity that is no number stops the second line when it is written.
    QString broken = fileLine("ABC1234", "001", 101, "FROTA-2");
    // Eleven characters are replaced by eleven, "abc" and eight blanks, so the fields behind the
    // quantity keep their columns and only this value is unreadable.
    broken.replace(117, 11, QStringLiteral("abc        "));
    // The error leaves load as an exception and is not turned into a message on the line.
    EXPECT_ANY_THROW(importer.load({fileLine("ABC1234", "001", 101, "FROTA-1"), broken}));
    // The finished signal is not sent when load ends by an exception, so a listener cannot rely on
    // it for cleaning up.
    EXPECT_FALSE(finished);
    // The first line is still there, so a failure on a later line does not take back the earlier
    // ones.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM")),
              QStringLiteral("1"));
}

// Runs each test of this suite once for each engine. The tests of the states above use plain TEST,
// as they touch no database, and run once.
INSTANTIATE_TEST_SUITE_P(Engines, ImportRulesTest, testsupport::allErpEngines(),
                         testsupport::erpEngineTestName);
// The derived fixture is a suite of its own and needs its own instantiation; the tests of the base
// suite are not repeated under it.
INSTANTIATE_TEST_SUITE_P(Engines, ImporterTest, testsupport::allErpEngines(), testsupport::erpEngineTestName);

} // namespace
