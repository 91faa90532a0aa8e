/*
 * Checks the Demo and Empty data sets, the sample supply files, the line generator, the row
 * builder and the text that describes a database. The supply file tests turn bytes into lines with
 * supplyLines, cut fixed columns out of them with field, and let failedChecks find out through SQL
 * which checks a line fails. Those tests share one demo database, built once for the suite and
 * queried with SELECT statements, so they do not depend on the order they run in. The tests after
 * them build what they need in a temporary folder of their own.
 */
#include "ErpDbTestSupport.h"
#include "erpdb/SupplyFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using erpdbtest::rows;

namespace {

// Throws when the file cannot be opened, so a missing sample ends the test with its path instead
// of passing on as empty bytes.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// The supply file read as the integration reads it: single-byte text, surrounding blanks and line ends
// trimmed off the whole text, then split at CR LF, LF or CR.
QStringList supplyLines(const QByteArray& bytes) {
    // Latin-1 maps one byte to one character, so a column number in the text equals a byte
    // position in the file, accented bytes included.
    QString text = QString::fromLatin1(bytes);
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Anything up to the blank counts, which takes in CR, LF and tab. The begin < end test stops
    // the scan when the whole text is blank.
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    // This also cuts trailing blanks off the last line, so that line keeps its full width only if
    // its last column is filled.
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    text = text.mid(begin, end - begin);
    // Splitting an empty text would give a list with one empty line, not an empty list.
    if (text.isEmpty())
        return {};
    // CR LF stands first in the pattern, so the pair counts as one break; with the lone characters
    // first, a CR LF file would gain an empty line after each real one. Empty lines inside the
    // file are kept and take up an index.
    return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

// Columns are counted from 1: field(line, 5, 7) is mid(4, 7), characters 5 to 11. A line that ends
// early gives a shorter or empty text and no error, which lets failedChecks handle short lines.
QString field(const QString& line, int first, int width) {
    return line.mid(first - 1, width);
}

// The six checks a supply line must pass, answered from the database: the names of the checks that fail.
QStringList failedChecks(sqlite3* db, const QString& line, int company) {
    // Names are added in the order of the checks and the tests compare whole lists, so moving a
    // check changes what they must expect.
    QStringList failed;
    // toInt gives 0 for blank or non-numeric text, so such a line fails for companies 1 and 2
    // alike.
    if (field(line, 52, 3).trimmed().toInt() != company)
        failed << QStringLiteral("EMPRESA");
    // The lookup compares plates without blanks, so padding inside the seven columns has no
    // effect.
    const QString plate = field(line, 5, 7).remove(QLatin1Char(' '));
    const QString product = field(line, 78, 3);
    // The row comes back as flag|cost object|vehicle with nulls turned to 0, and the branches
    // below read it as text. No row gives PLACA, 1|0|501 gives OBJETO, 1|100|0 gives VEICULO, and
    // 0|0|501 passes because the cost object counts only when the flag is 1. At most one of the
    // three names is added: 1|0|0 gives OBJETO alone.
    const QString view =
        rows(db, QStringLiteral("SELECT nvl(POSSUI_CENTRO_CUSTO, 0), nvl(CODIGO_OBJETO_CUSTO, 0), "
                                "nvl(CODIGO_EQUIPAMENTO, 0) FROM "
                                "\"VELDA_FRO.V_MATERIAL_DE_PARA_EPTA_PLACA\" WHERE PLACA_SEM_ESPACO = "
                                "'%1' AND CODIGO_MATERIAL_DE = '%2' LIMIT 1")
                     .arg(plate, product));
    if (view.isEmpty())
        failed << QStringLiteral("PLACA");
    else if (view.startsWith(QStringLiteral("1|0|")))
        failed << QStringLiteral("OBJETO");
    else if (view.endsWith(QStringLiteral("|0")))
        failed << QStringLiteral("VEICULO");
    // Two failures are told apart here: no row means the product is not listed (DE), while a
    // listed product with a null material reads as vazio (PARA).
    const QString mapping =
        rows(db, QStringLiteral("SELECT nvl(CODIGO_MATERIAL_PARA, 'vazio') FROM "
                                "\"VELDA_FRO.MATERIAL_DE_PARA_EPTA\" WHERE CODIGO_MATERIAL_DE = '%1'")
                     .arg(product));
    if (mapping.isEmpty())
        failed << QStringLiteral("DE");
    else if (mapping == QLatin1String("vazio"))
        failed << QStringLiteral("PARA");
    // rows writes a null as the text NULL, so this fails when the settings row has no movement
    // type, whatever the line holds.
    if (rows(db, QStringLiteral(
                     "SELECT CODIGO_TIPO_MOVIMENTACAO_REQ FROM \"VELDA_FRO.PARAMETRO_EPTA\" LIMIT 1")) ==
        QLatin1String("NULL"))
        failed << QStringLiteral("TIPO");
    // A blank attendant is looked up as code 0. The 98-character line of the edge sample ends
    // before column 99, takes this path and is expected to fail here.
    const QString attendant = field(line, 99, 19).trimmed();
    if (rows(db,
             QStringLiteral("SELECT 1 FROM \"VELDA_RH.V_FUNCIONARIO_ATIVO\" WHERE CODIGO_FUNCIONARIO = '%1'")
                 .arg(attendant.isEmpty() ? QStringLiteral("0") : attendant))
            .isEmpty())
        failed << QStringLiteral("FRENTISTA");
    return failed;
}

// Works on a copy because replace changes the text in place. 5,899 becomes 5.899; text that is not
// a number gives 0, which the test for a quantity above 0 catches.
double number(const QString& text) {
    return QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// Keeps one demo database for the whole suite instead of building it again for each test. A test
// added here must leave the rows as they are, because the others see the same connection.
class DemoDataTest : public ::testing::Test {
protected:
    // The database has to be created before it is opened, as openDatabase refuses a missing file,
    // and it needs a fresh folder, as createDatabase refuses an existing file.
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir;
        erpdb::createDatabase(dir->path(QStringLiteral("demo.db")), erpdb::DataSet::Demo);
        demo = new erpdb::Connection(erpdb::openDatabase(dir->path(QStringLiteral("demo.db"))));
    }
    // The connection goes first, so it no longer holds the database file when the folder object is
    // destroyed.
    static void TearDownTestSuite() {
        delete demo;
        delete dir;
    }
    // Resolves a name in the samples folder fixed at compile time, not in the copies beside the
    // database, so that the two can be compared. The macro must expand to a string literal.
    static QString samplePath(const QString& name) {
        return QDir(QStringLiteral(ERPDB_SAMPLES_DIR)).filePath(name);
    }
    // Both pointers are null until SetUpTestSuite has run and are owned by the suite.
    static inline testsupport::TempDir* dir = nullptr;
    static inline erpdb::Connection* demo = nullptr;
};

TEST_F(DemoDataTest, TheSamplesAreCopiedIntoTheFolderTheSettingsNameBesideTheDatabase) {
    const QString folder =
        demo->scalar(QStringLiteral("SELECT CAMINHO_ARQUIVO_EPTA FROM \"VELDA_FRO.PARAMETRO_EPTA\""));
    EXPECT_EQ(QDir(folder).absolutePath(), QDir(dir->path(QStringLiteral("epta"))).absolutePath());
    for (const QString& name : erpdb::sampleFileNames()) {
        // Asserted before the read below, because readFile would throw on a missing copy.
        ASSERT_TRUE(QFile::exists(QDir(folder).filePath(name))) << name.toStdString();
        // Compared byte by byte, so a copy that re-encoded the text or changed its line ends would
        // fail.
        EXPECT_EQ(readFile(QDir(folder).filePath(name)), readFile(samplePath(name))) << name.toStdString();
    }
}

// The driver's number fills columns 143 to 156, so the query pads the stored number to the same 14
// digits: 12345678909 is compared as 00012345678909.
TEST_F(DemoDataTest, EveryLineOfTheCleanSamplePassesEveryCheck) {
    const QStringList lines = supplyLines(readFile(samplePath(QStringLiteral("abast_demo.txt"))));
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GE(lines.size(), 10);
    QSet<QString> plates;
    for (const QString& line : lines) {
        // Asserted before the fields are read, since columns past the end of a short line come
        // back empty. The furthest column read in this test is 172.
        ASSERT_EQ(line.size(), 202) << line.toStdString();
        EXPECT_EQ(failedChecks(demo->handle(), line, 1), QStringList()) << line.toStdString();
        plates << field(line, 5, 7);
        // The driver is a registered entity, found the way the item list finds it.
        EXPECT_FALSE(rows(demo->handle(), QStringLiteral("SELECT NOME FROM \"VELDA_VEN.ENTIDADE\" "
                                                         "WHERE lpad(CPF_CNPJ, 14, '0') = '%1'")
                                              .arg(field(line, 143, 14)))
                         .isEmpty())
            << line.toStdString();
        // Dates and numbers as the loader converts them.
        EXPECT_TRUE(QDateTime::fromString(field(line, 81, 10) + QLatin1Char(' ') + field(line, 91, 8),
                                          QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                        .isValid());
        const double quantity = number(field(line, 118, 11));
        EXPECT_GT(quantity, 0);
        // A total rounded to two decimals is off by at most 0.005, and the rest of the tolerance
        // leaves room for floating-point error. For example, 150.5 * 5.899 is 887.7995, which is
        // 0.0005 away from 887.80.
        EXPECT_NEAR(number(field(line, 163, 10)), quantity * number(field(line, 157, 6)), 0.006);
    }
    EXPECT_GE(plates.size(), 4) << "the sample shows several vehicles";
    // Windows-1252: the accented custom identifiers are single bytes.
    EXPECT_TRUE(readFile(samplePath(QStringLiteral("abast_demo.txt"))).contains("CAMINH\xc3O"));
}

TEST_F(DemoDataTest, TheErrorSampleTriggersEachCheckWhereItSays) {
    const QStringList lines = supplyLines(readFile(samplePath(QStringLiteral("abast_erros.txt"))));
    // One entry for each line of the sample, with the names in the order failedChecks adds them.
    // The entries with DE and PARA also carry PLACA, because the view has no row for a plate
    // combined with those products.
    const QList<QStringList> expected = {
        {},
        {QStringLiteral("EMPRESA")},
        {QStringLiteral("PLACA")},
        {QStringLiteral("OBJETO")},
        {QStringLiteral("VEICULO")},
        {QStringLiteral("PLACA"), QStringLiteral("DE")},
        {QStringLiteral("PLACA"), QStringLiteral("PARA")},
        {QStringLiteral("FRENTISTA")},
        {QStringLiteral("FRENTISTA")},
        {QStringLiteral("EMPRESA"), QStringLiteral("PLACA"), QStringLiteral("FRENTISTA")},
    };
    // Both lists are indexed together below, so a difference in length has to stop the test.
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(failedChecks(demo->handle(), lines[i], 1), expected[i]) << "line " << i + 1;
}

TEST_F(DemoDataTest, TheEdgeSampleHasTheShapesItPromises) {
    // The raw bytes are checked first, because supplyLines trims away the very blanks and line
    // ends tested here.
    const QByteArray bytes = readFile(samplePath(QStringLiteral("abast_limites.txt")));
    EXPECT_TRUE(bytes.startsWith("\r\n"));
    EXPECT_TRUE(bytes.endsWith("    \r\n\r\n"));
    const QStringList lines = supplyLines(bytes);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0].size(), 202) << "blanks before the first line are trimmed away";
    EXPECT_EQ(lines[1].size(), 202);
    // The extra characters do no harm: failedChecks reads no further than column 117, so this line
    // passes like the others.
    EXPECT_GT(lines[2].size(), 202);
    // The line ends at column 98, right before the attendant, so the other five checks still find
    // their columns complete.
    EXPECT_EQ(lines[3].size(), 98);
    EXPECT_EQ(lines[4].size(), 0);
    // The blanks at the end of the file are gone and 202 characters remain, so the last column of
    // this line is filled.
    EXPECT_EQ(lines[5].size(), 202);
    // Each supply line would pass the checks (the 98-character one lacks its attendant, so it fails that
    // one).
    for (int i : {0, 1, 2, 5})
        EXPECT_EQ(failedChecks(demo->handle(), lines[i], 1), QStringList()) << "line " << i;
    EXPECT_EQ(failedChecks(demo->handle(), lines[3], 1), QStringList{QStringLiteral("FRENTISTA")});
}

TEST_F(DemoDataTest, TheGeneratorWritesValidLinesForTheChosenCompany) {
    // The arguments are the number of lines, the company and the seed. The result must depend on
    // the seed alone for its variation, or the two comparisons below could not both hold.
    const QByteArray file = erpdb::generateSupplyFile(60, 2, 9);
    EXPECT_EQ(file, erpdb::generateSupplyFile(60, 2, 9)) << "the same seed gives the same file";
    EXPECT_NE(file, erpdb::generateSupplyFile(60, 2, 10));
    // The last line ends in CR LF too. That gives 60 breaks and still 60 lines, because
    // supplyLines trims the final one before it splits.
    EXPECT_EQ(file.count("\r\n"), 60);
    const QStringList lines = supplyLines(file);
    ASSERT_EQ(lines.size(), 60);
    QString previous;
    for (const QString& line : lines) {
        ASSERT_EQ(line.size(), 202);
        EXPECT_EQ(failedChecks(demo->handle(), line, 2), QStringList()) << line.toStdString();
        // The same line is asked about for company 1, where at least the EMPRESA check has to
        // fail.
        EXPECT_FALSE(failedChecks(demo->handle(), line, 1).isEmpty())
            << "another company's import refuses it";
        // Compares columns 173 to 182 with the line before, not with all earlier lines. The first
        // line is compared with an empty text, so its field must not be blank.
        EXPECT_NE(field(line, 173, 10), previous);
        previous = field(line, 173, 10);
    }
    EXPECT_TRUE(erpdb::generateSupplyFile(0).isEmpty());
}

// The counts are fixed numbers, so a change to the demo rows has to be repeated here. In the first
// query, a company registered as its own branch stays in the list, since a row is left out only
// when a different company names it as a branch.
TEST_F(DemoDataTest, HoldsWhatTheScreensOffer) {
    sqlite3* db = demo->handle();
    // Two companies and a branch of the first; the branch stays out of the company list.
    EXPECT_EQ(
        rows(db, QStringLiteral("SELECT CODIGO_EMPRESA FROM \"VELDA_FIS.EMPRESA\" E WHERE NOT EXISTS "
                                "(SELECT 1 FROM \"VELDA_FIS.FILIAL\" F WHERE F.CODIGO_EMPRESA_FILIAL = "
                                "E.CODIGO_EMPRESA AND F.CODIGO_EMPRESA <> E.CODIGO_EMPRESA) ORDER BY 1")),
        QStringLiteral("1\n2"));
    EXPECT_EQ(demo->scalar(
                  QStringLiteral("SELECT RAZAO_SOCIAL FROM \"VELDA_FIS.EMPRESA\" WHERE CODIGO_EMPRESA = 1")),
              QStringLiteral("Transportes São João Ltda"));
    // BM are the two letters that open a Windows bitmap file, so this tells that the logo is a
    // bitmap without comparing the image.
    EXPECT_EQ(demo->scalar(QStringLiteral("SELECT substr(LOGOTIPO, 1, 2) FROM \"VELDA_FIS.EMPRESA\" "
                                          "WHERE CODIGO_EMPRESA = 1")),
              QStringLiteral("BM"));
    // Materials in and out of use, among them fuels and lubricants.
    EXPECT_EQ(rows(db, QStringLiteral(
                           "SELECT GRUPO, SITUACAO, count(*) > 0 FROM \"VELDA_MAT.MATERIAL\" "
                           "WHERE GRUPO IN ('COMBUSTÍVEIS', 'LUBRIFICANTES') GROUP BY 1, 2 ORDER BY 1, 2")),
              QStringLiteral("COMBUSTÍVEIS|D|1\nCOMBUSTÍVEIS|I|1\nLUBRIFICANTES|D|1\nLUBRIFICANTES|I|1"));
    // Old and Mercosul plates, some written off.
    EXPECT_EQ(demo->scalar(QStringLiteral(
                  "SELECT count(*) FROM \"VELDA_FRO.EQUIPAMENTO\" WHERE DATA_BAIXA IS NOT NULL")),
              QStringLiteral("2"));
    // The pattern wants a letter in the fifth place: BRA2E19 matches and ABC1234 does not. Blanks
    // are removed first, so a plate stored as BRA 2E19 counts as well.
    EXPECT_EQ(demo->scalar(QStringLiteral(
                  "SELECT count(*) FROM \"VELDA_FRO.EQUIPAMENTO\" "
                  "WHERE replace(NUMERO_PLACA, ' ', '') GLOB '[A-Z][A-Z][A-Z][0-9][A-Z][0-9][0-9]'")),
              QStringLiteral("4"));
    // Every account's parent exists; leaves that require a cost object exist; some cost objects are inactive.
    EXPECT_EQ(demo->scalar(QStringLiteral(
                  "SELECT count(*) FROM \"VELDA_FIS.CONTA_CONTABIL\" C WHERE "
                  "C.CODIGO_CONTA_PAI IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                  "\"VELDA_FIS.CONTA_CONTABIL\" P WHERE P.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_PAI "
                  "AND P.CODIGO_EMPRESA = C.CODIGO_EMPRESA)")),
              QStringLiteral("0"));
    // The quoted name is one SQL function name, dots included. Comparing its result with 0 leaves
    // the accounts without children.
    EXPECT_EQ(demo->scalar(QStringLiteral(
                  "SELECT count(*) FROM \"VELDA_FIS.CONTA_CONTABIL\" WHERE POSSUI_CENTRO_CUSTO = 1 "
                  "AND ATIVA = 1 AND \"VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS\""
                  "(CODIGO_CONTA_CONTABIL) = 0 AND CODIGO_EMPRESA = 1")),
              QStringLiteral("2"));
    EXPECT_EQ(demo->scalar(QStringLiteral("SELECT count(*) FROM \"VELDA_GER.OBJETO_CUSTO\" WHERE ATIVO = 0")),
              QStringLiteral("2"));
    // The product list with one product left unmapped, and dismissed employees out of the active view.
    EXPECT_EQ(demo->scalar(
                  QStringLiteral("SELECT group_concat(CODIGO_MATERIAL_DE) FROM "
                                 "\"VELDA_FRO.MATERIAL_DE_PARA_EPTA\" WHERE CODIGO_MATERIAL_PARA IS NULL")),
              QStringLiteral("007"));
    // NOT IN matches nothing once the inner list holds a null, so this count also relies on the
    // view giving no null codes.
    EXPECT_EQ(demo->scalar(QStringLiteral(
                  "SELECT count(*) FROM \"VELDA_RH.FUNCIONARIO\" WHERE CODIGO_FUNCIONARIO NOT IN "
                  "(SELECT CODIGO_FUNCIONARIO FROM \"VELDA_RH.V_FUNCIONARIO_ATIVO\")")),
              QStringLiteral("2"));
}

// The refusal has to come before anything is written: the file keeps its bytes and no epta folder
// appears beside it.
TEST(CreateDatabaseTest, RefusesAnExistingFileAndLeavesItAlone) {
    testsupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("erp.db"));
    {
        // The inner block closes the file, so its bytes are on disk before createDatabase looks at
        // the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("não é um banco");
    }
    try {
        erpdb::createDatabase(path, erpdb::DataSet::Demo);
        // Reached only when no exception came; FAIL also leaves the test.
        FAIL() << "an existing file was overwritten";
    } catch (const erpdb::Error& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("já existe"))) << error.what();
    }
    EXPECT_EQ(readFile(path), QByteArray("não é um banco"));
    EXPECT_FALSE(QFile::exists(dir.path(QStringLiteral("epta"))));

    // Opening it is refused with a message, and a missing file is not created by opening.
    EXPECT_THROW(erpdb::openDatabase(path), erpdb::Error);
    // SQLite by default creates a missing file when it opens one, so the line below also checks
    // that none was left behind.
    EXPECT_THROW(erpdb::openDatabase(dir.path(QStringLiteral("nada.db"))), erpdb::Error);
    EXPECT_FALSE(QFile::exists(dir.path(QStringLiteral("nada.db"))));
    // The parent folder sem does not exist, and createDatabase is expected to throw rather than
    // create it.
    EXPECT_THROW(erpdb::createDatabase(dir.path(QStringLiteral("sem/pasta.db")), erpdb::DataSet::Empty),
                 erpdb::Error);
}

TEST(CreateDatabaseTest, TheEmptySetHasTheSchemaAndTheFixedRowsOnly) {
    testsupport::TempDir dir;
    erpdb::createDatabase(dir.path(QStringLiteral("erp.db")), erpdb::DataSet::Empty);
    erpdb::Connection db = erpdb::openDatabase(dir.path(QStringLiteral("erp.db")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"VELDA_FIS.EMPRESA\"")), QStringLiteral("0"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"VELDA_FRO.PARAMETRO_EPTA\"")),
              QStringLiteral("0"));
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM ERPDB_SEQUENCE WHERE NAME LIKE 'VELDA_FRO.SQ_%'")),
        QStringLiteral("5"));
    // The WAL mode is stored in the database file, while foreign key enforcement belongs to the
    // connection, so the next line tells what openDatabase sets up.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
    // Declared types drive the driver's field kinds.
    EXPECT_EQ(
        rows(db.handle(),
             QStringLiteral("SELECT name, type FROM pragma_table_info('VELDA_FRO.IMPORTACAO_DADOS_EPTA') "
                            "ORDER BY cid")),
        QStringLiteral("ID_IMPORTACAO_DADOS_EPTA|NUMBER(10)\nCODIGO_EMPRESA|NUMBER(3)\n"
                       "USUARIO_IMPORTACAO|VARCHAR2(30)\nDATA_IMPORTACAO|DATE\nNOME_ARQUIVO|VARCHAR2(255)\n"
                       "EXTENSAO_ARQUIVO|VARCHAR2(20)\nSITUACAO|CHAR(1)\nARQUIVO_IMPORTADO|CLOB"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DUMMY FROM DUAL")), QStringLiteral("X"));
    // Queries that select from DUAL count on its single row, so a second one must be refused;
    // errorOf gives an empty text if the insert succeeds.
    EXPECT_FALSE(erpdbtest::errorOf(db.handle(), QStringLiteral("INSERT INTO DUAL VALUES ('Y')")).isEmpty());
}

// The chain creates a row before another one names it: cost object 100 before vehicle 501, account
// 1 before its child 4, material 1001 before its mapping.
TEST(DataSetBuilderTest, BuildsAScenarioInAFewLines) {
    testsupport::TempDir dir;
    erpdb::DataSetBuilder data(dir.path(QStringLiteral("t.db")));
    data.company(1, QStringLiteral("Transportes São João Ltda"))
        .branch(1, 1)
        .material(1001, QStringLiteral("ÓLEO DIESEL S10"))
        .movementType(10, QStringLiteral("REQUISIÇÃO"))
        .costObject(100, QStringLiteral("FROTA"))
        .vehicle(501, QStringLiteral("ABC1234"), 100)
        .account(1, 1, QStringLiteral("3"), QStringLiteral("CUSTOS"))
        .account(4, 1, QStringLiteral("31101"), QStringLiteral("COMBUSTÍVEIS"), 1, true)
        .employee(101, QStringLiteral("JOSÉ"))
        .employee(104, QStringLiteral("JOÃO"), true)
        .entity(201, QStringLiteral("PEDRO"), QStringLiteral("12345678909"))
        .productMapping(QStringLiteral("001"), QStringLiteral("DIESEL S10"), 1001)
        .plateParameter({.plate = QStringLiteral("ABC 1234"),
                         .material = 1001,
                         .account = 4,
                         .costObject = 100,
                         .vehicle = 501})
        .settings(10, QStringLiteral("/tmp/epta"));
    // The returned id ties the two lines below to this header.
    const auto id = data.importHeader(
        {.company = 1, .fileName = QStringLiteral("abast"), .extension = QStringLiteral("txt")});
    data.importLine(id,
                    {.plate = QStringLiteral("ABC1234"), .product = QStringLiteral("001"), .attendant = 101});
    data.importLine(
        id, {.plate = QStringLiteral("ABC1234"),
             .product = QStringLiteral("001"),
             .attendant = 104,
             .message = QStringLiteral("- Atenção! Frentista informado no arquivo (104) não cadastrado "
                                       "como Funcionário.")});
    EXPECT_EQ(id, 1);
    // The second column is 1 for a line without a message, so 1|1 is the first line and 2|0 the
    // one with the error text.
    EXPECT_EQ(
        rows(data.handle(), QStringLiteral("SELECT ID_IMPORTACAO_DADOS_EPTA_ITEM, MENSAGEM_ERRO IS NULL FROM "
                                           "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" ORDER BY 1")),
        QStringLiteral("1|1\n2|0"));
    EXPECT_EQ(rows(data.handle(),
                   QStringLiteral("SELECT CODIGO_FUNCIONARIO FROM \"VELDA_RH.V_FUNCIONARIO_ATIVO\"")),
              QStringLiteral("101"));
    // A row the register refuses is reported with the engine's text.
    try {
        // Material 1001 was added by the chain above, so the engine's own uniqueness error is what
        // must come through.
        data.material(1001, QStringLiteral("REPETIDO"));
        FAIL() << "a duplicate material was accepted";
    } catch (const erpdb::Error& error) {
        EXPECT_TRUE(error.engineText().contains(QStringLiteral("UNIQUE constraint failed"))) << error.what();
    }
}

// The description is read after processing, so it must show the new state and one requisition for
// each of the fixture's two lines.
TEST(DescribeTest, TellsWhatTheDatabaseHoldsInPortuguese) {
    testsupport::TempDir dir;
    erpdbtest::EptaFixture epta(dir.path(QStringLiteral("erp.db")));
    // An empty text means success. The assertion stops the test here, since the texts below
    // describe a processed import.
    ASSERT_EQ(epta.process(epta.importId), QString());
    const QString text = erpdb::describeDatabase(epta.db());
    EXPECT_TRUE(text.contains(QStringLiteral("1 - Transportes São João Ltda"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tipo de movimentação: 10 - REQUISIÇÃO DE COMBUSTÍVEL")));
    EXPECT_TRUE(text.contains(QStringLiteral("007 GASOLINA ADITIVADA -> (sem material)")));
    EXPECT_TRUE(text.contains(QStringLiteral("ABC 1234: material 1001")));
    EXPECT_TRUE(text.contains(QStringLiteral("Processado (R)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2 linha(s), 2 processada(s)")));
    EXPECT_TRUE(text.contains(QStringLiteral("VELDA_MAT.REQUISICAO: 2")));
}

} // namespace
