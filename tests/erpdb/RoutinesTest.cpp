/*
 * Runs SQL on SQLite demo databases built in a temporary directory and compares the answers of the
 * Oracle-style functions, the package state and the Portuguese error wording with fixed texts. The
 * expression table shares one database and connection for its whole suite; the other tests get a
 * new database with two connections each, which lets them tell state held by a connection from
 * data in the common file. Results come back as text, with columns joined by '|', rows by a
 * newline, and NULL spelled out. An empty text from errorOf means that the statement succeeded.
 * Raw engine errors are fed back into MENSAGEM_ERRO, and the wording it returns is what gets
 * checked.
 */
#include "ErpDbTestSupport.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

using erpdbtest::EptaFixture;
using erpdbtest::errorOf;
using erpdbtest::rows;

namespace {

// One row of the expression table: an SQL expression and the text its single value must have.
struct RoutineCase {
    // Pasted unquoted after SELECT, so it has to be a complete expression; a subquery needs its
    // own parentheses.
    const char* expression;
    const char* expected; // "NULL" for a null result
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RoutineCase. Without it a failing case would be printed as the raw bytes of two pointers.
void PrintTo(const RoutineCase& c, std::ostream* out) {
    *out << c.expression;
}

// All cases run on the same connection, so an expression that changed package state would be felt
// by the cases after it. Expectations such as 0 for GET_NO_INSERT rest on the defaults of a new
// connection.
class RoutineTest : public ::testing::TestWithParam<RoutineCase> {
protected:
    // Runs once, before the first case. The order is fixed: the directory gives the path, the file
    // is created there, and the connection then opens it.
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir;
        erpdb::createDatabase(dir->path(QStringLiteral("erp.db")), erpdb::DataSet::Demo);
        connection = new erpdb::Connection(erpdb::openDatabase(dir->path(QStringLiteral("erp.db"))));
    }
    // The connection goes first, because its database file lies inside the directory.
    static void TearDownTestSuite() {
        delete connection;
        delete dir;
    }
    // Static because the suite-level functions have no test object; both pointers are filled by
    // SetUpTestSuite and are null before it.
    static inline testsupport::TempDir* dir = nullptr;
    static inline erpdb::Connection* connection = nullptr;
};

TEST_P(RoutineTest, GivesOraclesAnswer) {
    const RoutineCase& c = GetParam();
    // A single arg() call does not scan the inserted text again, so percent signs in the LIKE
    // patterns reach SQLite unchanged.
    EXPECT_EQ(rows(connection->handle(), QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.expression))),
              QString::fromUtf8(c.expected))
        << c.expression;
}

// Rows that pin less obvious rules: LIKE tells upper from lower case, which SQLite's built-in one
// does not do for ASCII letters; decode treats two NULLs as equal and matches '2' with 2; nvl
// replaces an empty string as it does NULL. lpad counts characters, not bytes, and cuts as well as
// pads: 'ab' to 5 with 'xy' needs three more, giving 'xyx' + 'ab', while '12345' to 3 gives '123'.
// A length of 0 gives NULL. A doubled backslash here is one backslash in the SQL.
const RoutineCase routineCases[] = {
    {"upper('ação ç é')", "AÇÃO Ç É"},
    {"lower('ÇÃO ÉÁ')", "ção éá"},
    {"upper(NULL)", "NULL"},
    {"upper(12.5)", "12.5"},
    {"'abc' LIKE 'a%'", "1"},
    {"'Abc' LIKE 'a%'", "0"},
    {"'ação' LIKE 'a_ão'", "1"},
    {"'ação' LIKE 'A%'", "0"},
    {"'a%b' LIKE 'a\\%b' ESCAPE '\\'", "1"},
    {"'axb' LIKE 'a\\%b' ESCAPE '\\'", "0"},
    {"'a_b' LIKE 'a\\_b' ESCAPE '\\'", "1"},
    {"'*BDE*USER NAME' LIKE '*BDE*%'", "1"},
    {"'x*BDE*' LIKE '*BDE*%'", "0"},
    {"'abc' LIKE '%b%'", "1"},
    {"'abc' LIKE '%'", "1"},
    {"'' LIKE '_'", "0"},
    {"'mississippi' LIKE '%iss%pi'", "1"},
    {"'mississippi' LIKE '%iss%pix'", "0"},
    {"NULL LIKE 'a'", "NULL"},
    {"nvl(NULL, 'b')", "b"},
    {"nvl('', 'b')", "b"},
    {"nvl('a', 'b')", "a"},
    {"nvl(0, 7)", "0"},
    {"decode(NULL, NULL, 'nulo', 'outro')", "nulo"},
    {"decode(2, 1, 'um', 2, 'dois', 'outro')", "dois"},
    {"decode(3, 1, 'um', 'outro')", "outro"},
    {"decode(3, 1, 'um')", "NULL"},
    {"decode('2', 2, 'número')", "número"},
    {"decode(2.0, 2, 'sim', 'não')", "sim"},
    {"decode('R', 'P', 'Pendente', 'I', 'Importado', 'R', 'Processado', 'Cancelado')", "Processado"},
    {"decode('X', 'P', 'Pendente', 'I', 'Importado', 'R', 'Processado', 'Cancelado')", "Cancelado"},
    {"lpad('7', 3, '0')", "007"},
    {"lpad('12345', 3)", "123"},
    {"lpad('ab', 5, 'xy')", "xyxab"},
    {"lpad('ab', 4)", "  ab"},
    {"lpad(5, 3, '0')", "005"},
    {"lpad(5.0, 3, '0')", "005"},
    {"lpad('7334562840', 14, '0')", "00007334562840"},
    {"lpad('ção', 5, '*')", "**ção"},
    {"lpad('x', 0)", "NULL"},
    {"lpad(NULL, 3)", "NULL"},
    {"\"USER\"()", "VELDA"},
    {"\"VELDA.PKG_VELDA.GET_NO_INSERT\"()", "0"},
    {"\"VELDA.SET_NLS_PARAMETERS\"()", "NULL"},
    {"\"VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS\"(3)", "1"},
    {"\"VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS\"(4)", "0"},
    {"\"VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS\"(NULL)", "0"},
    {"\"VELDA.PKG_ERRO.MENSAGEM_ERRO\"(NULL)", "NULL"},
    {"\"VELDA.PKG_ERRO.MENSAGEM_ERRO\"('ORA-20001: texto qualquer')", "ORA-20001: texto qualquer"},
    {"(SELECT count(*) FROM DUAL)", "1"},
    {"(SELECT group_concat(NAME) FROM (SELECT NAME FROM SQL_DIALECT_SCHEMA ORDER BY 1))",
     "VELDA,VELDA_FIS,VELDA_FRO,VELDA_GER,VELDA_MAT,VELDA_RH,VELDA_VEN"},
};

// No name generator is given, so cases are numbered by their position; a row inserted in the
// middle shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Routines, RoutineTest, ::testing::ValuesIn(routineCases));

// Two connections on one database file. What a test does through one and then reads through the
// other shows whether something lives in the file or in the connection.
class ServerSideTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the file is created anew and no
    // test sees rows left by another. It must exist before either connection opens it.
    void SetUp() override {
        erpdb::createDatabase(path(), erpdb::DataSet::Demo);
        first = erpdb::openDatabase(path());
        second = erpdb::openDatabase(path());
    }
    QString path() const { return dir.path(QStringLiteral("erp.db")); }
    // Declared before the connections so that it is destroyed after them; members are destroyed in
    // reverse order.
    testsupport::TempDir dir;
    erpdb::Connection first;
    erpdb::Connection second;
};

TEST_F(ServerSideTest, AnUnknownNameIsAnErrorNotAResult) {
    // The plain SQLite engine would read an unknown "SET_NLS_PARAMETERS" column as a string; ours are
    // functions.
    EXPECT_FALSE(
        errorOf(first.handle(), QStringLiteral("SELECT \"VELDA.PKG_VELDA.NAO_EXISTE\"()")).isEmpty());
    // decode needs at least a value, a search term and a result. With two arguments the call must
    // fail, and the error must name the function.
    EXPECT_TRUE(
        errorOf(first.handle(), QStringLiteral("SELECT decode(1, 2)")).contains(QStringLiteral("DECODE")));
    // ESCAPE takes exactly one character, so the two in 'xy' are refused, with a Portuguese
    // message.
    EXPECT_TRUE(errorOf(first.handle(), QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE 'xy'"))
                    .contains(QStringLiteral("único caractere")));
}

// Sets state through the C++ calls on one connection and through SQL on the other, reading both
// back through the same package functions.
TEST_F(ServerSideTest, PackageStateBelongsToEachConnection) {
    first.setCompany(1);
    first.setUser(QStringLiteral("MARIA"));
    // The flags stand for insert, update and delete, in that order; true, false, true reads back
    // as 101 below.
    first.setRestrictions(true, false, true);
    EXPECT_EQ(first.scalar(QStringLiteral(
                  "SELECT \"VELDA.PKG_VELDA.GET_EMPRESA\"() || ' ' || \"USER\"() || ' ' || "
                  "\"VELDA.PKG_VELDA.GET_NO_INSERT\"() || \"VELDA.PKG_VELDA.GET_NO_UPDATE\"() || "
                  "\"VELDA.PKG_VELDA.GET_NO_DELETE\"()")),
              QStringLiteral("1 MARIA 101"));
    // The untouched connection still shows the defaults: no company, user VELDA, no restriction.
    EXPECT_EQ(rows(second.handle(), QStringLiteral("SELECT \"VELDA.PKG_VELDA.GET_EMPRESA\"(), \"USER\"(), "
                                                   "\"VELDA.PKG_VELDA.GET_NO_INSERT\"(), "
                                                   "\"VELDA.PKG_VELDA.GET_NO_DELETE\"()")),
              QStringLiteral("NULL|VELDA|0|0"));

    // The procedures set the same state from SQL.
    ASSERT_EQ(errorOf(second.handle(), QStringLiteral("SELECT \"VELDA.PKG_VELDA.SET_EMPRESA\"(2), "
                                                      "\"VELDA.PKG_VELDA.SET_RESTRICOES\"(0, 1, 0)")),
              QString());
    // SET_RESTRICOES takes its flags in the same order as the C++ call, so 0, 1, 0 restricts
    // updates alone.
    EXPECT_EQ(
        rows(second.handle(),
             QStringLiteral("SELECT \"VELDA.PKG_VELDA.GET_EMPRESA\"(), "
                            "\"VELDA.PKG_VELDA.GET_NO_INSERT\"(), "
                            "\"VELDA.PKG_VELDA.GET_NO_UPDATE\"(), \"VELDA.PKG_VELDA.GET_NO_DELETE\"()")),
        QStringLiteral("2|0|1|0"));
    // The company set to 2 on the other connection must not replace this one's 1.
    EXPECT_EQ(first.scalar(QStringLiteral("SELECT \"VELDA.PKG_VELDA.GET_EMPRESA\"()")), QStringLiteral("1"));

    // The logo statement of the shared routines reads the current company through the package.
    EXPECT_EQ(first.scalar(QStringLiteral("SELECT length(LOGOTIPO) > 54 FROM \"VELDA_FIS.EMPRESA\" "
                                          "WHERE CODIGO_EMPRESA = \"VELDA.PKG_VELDA.GET_EMPRESA\"()")),
              QStringLiteral("1"));
    // An empty optional clears the company, which SQL then sees as NULL rather than as 0.
    first.setCompany(std::nullopt);
    EXPECT_EQ(rows(first.handle(), QStringLiteral("SELECT \"VELDA.PKG_VELDA.GET_EMPRESA\"()")),
              QStringLiteral("NULL"));
}

// The fixture's connection already has the functions, as the other tests use them without
// installing anything. A repeated install must therefore keep the existing state instead of
// starting a new one, or the company would read NULL here.
TEST_F(ServerSideTest, InstallingTwiceKeepsTheState) {
    first.setCompany(2);
    erpdb::installServerSide(first.handle());
    EXPECT_EQ(first.scalar(QStringLiteral("SELECT \"VELDA.PKG_VELDA.GET_EMPRESA\"()")), QStringLiteral("2"));
}

// The row inserted through one connection must be invisible to a second that is open at the same
// time and to a third opened later on the same file.
TEST_F(ServerSideTest, TheSessionTableIsPrivateToTheConnection) {
    ASSERT_EQ(
        errorOf(first.handle(), QStringLiteral("INSERT INTO \"VELDA.VELDA_SESSION\" (NAME, C_VALUE, N_VALUE) "
                                               "VALUES ('*BDE*LANGUAGE', '1', 1)")),
        QString());
    // The asterisks are ordinary characters to LIKE; the percent sign is the one wildcard in this
    // pattern.
    EXPECT_EQ(
        first.scalar(QStringLiteral("SELECT count(*) FROM \"VELDA.VELDA_SESSION\" WHERE NAME LIKE '*BDE*%'")),
        QStringLiteral("1"));
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT count(*) FROM \"VELDA.VELDA_SESSION\"")),
              QStringLiteral("0"));
    // Nothing of it reaches the file: a new connection starts with an empty table.
    first.close();
    erpdb::Connection third = erpdb::openDatabase(path());
    EXPECT_EQ(third.scalar(QStringLiteral("SELECT count(*) FROM \"VELDA.VELDA_SESSION\"")),
              QStringLiteral("0"));
}

// Local time as a fractional Julian day, computed without SQLite to give the tests an independent
// reference.
double julianNow() {
    const QDateTime now = QDateTime::currentDateTime();
    // toJulianDay() numbers a day by its noon, so midnight lies half a day earlier. For 2000-01-01
    // it gives 2451545: midnight is 2451544.5, and 18:00 adds 64800000 / 86400000 = 0.75, giving
    // 2451545.25.
    return now.date().toJulianDay() - 0.5 + now.time().msecsSinceStartOfDay() / 86400000.0;
}

TEST_F(ServerSideTest, SysdateIsTheLocalClockPlusTheConnectionsOffset) {
    // SYSDATE is read between two readings of the clock, so it has to fall between them whatever
    // the speed of the machine.
    const double before = julianNow();
    const double sysdate = first.scalar(QStringLiteral("SELECT \"SYSDATE\"()")).toDouble();
    const double after = julianNow();
    // The margin of 1e-6 day is about 86 milliseconds and absorbs rounding in the two clocks.
    EXPECT_GE(sysdate, before - 1e-6);
    EXPECT_LE(sysdate, after + 1e-6);
    // Stored as a real Julian day, the same scale as SQLite's julianday() of the local time.
    EXPECT_NEAR(sysdate, first.scalar(QStringLiteral("SELECT julianday('now', 'localtime')")).toDouble(),
                1.0 / 1440);

    // The offset is counted in days: 2.5 moves the clock two days and twelve hours ahead.
    first.setClockOffset(2.5);
    const double moved = first.scalar(QStringLiteral("SELECT \"SYSDATE\"()")).toDouble();
    // The reference is read after SYSDATE, so the difference falls slightly short of 2.5; 1/1440
    // day allows one minute.
    EXPECT_NEAR(moved - julianNow(), 2.5, 1.0 / 1440);
    // The offset belongs to the connection it was set on, so the other still shows the present
    // time.
    EXPECT_NEAR(second.scalar(QStringLiteral("SELECT \"SYSDATE\"()")).toDouble(), julianNow(), 1.0 / 1440);
}

// Uses a bare in-memory SQLite connection, opened without openDatabase, to show that the state
// calls depend on installServerSide.
TEST_F(ServerSideTest, StateCallsOnAConnectionWithoutTheServerSideFail) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    erpdb::Connection plain(raw);
    // With no state attached to the handle, the call has to throw rather than lose the company
    // silently.
    EXPECT_THROW(erpdb::setCompany(plain.handle(), 1), erpdb::Error);
    erpdb::installServerSide(plain.handle());
    EXPECT_NO_THROW(erpdb::setCompany(plain.handle(), 1));
    EXPECT_EQ(plain.scalar(QStringLiteral("SELECT \"VELDA.PKG_VELDA.GET_EMPRESA\"()")), QStringLiteral("1"));
}

// Real engine errors, provoked on the demo schema, and the words the user must read for each.
struct WordingCase {
    // Becomes part of the GoogleTest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Must fail on the demo data as created; a statement that succeeds stops the test before any
    // wording is checked.
    const char* statement;
    // Compared as a substring, so a row may give just the part of the message that matters to it.
    const char* mustContain;
};

// These rows lean on the demo data: plate 'ABC 1234' is already paired with material 1001, that
// material has dependent records, and material 9999 does not exist. The size rows go just past
// their limits or well beyond: 'ABC 12345' has 9 characters for a limit of 8, and
// hex(zeroblob(150)) writes two digits per byte, 300 characters for a limit of 255.
const WordingCase wordingCases[] = {
    {"Unique",
     "INSERT INTO \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" (ID_PARAMETRO_PLACA_EPTA, PLACA, CODIGO_MATERIAL, "
     "CODIGO_CONTA_CONTABIL) VALUES (90, 'ABC 1234', 1001, 4)",
     "Registro duplicado: já existe um registro com o mesmo valor em PLACA e CODIGO_MATERIAL"},
    {"PrimaryKey", "INSERT INTO \"VELDA_MAT.MATERIAL\" (CODIGO_MATERIAL, NOME) VALUES (1001, 'X')",
     "mesmo valor em CODIGO_MATERIAL (VELDA_MAT.MATERIAL)"},
    {"MissingParent",
     "INSERT INTO \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" (ID_PARAMETRO_PLACA_EPTA, PLACA, CODIGO_MATERIAL, "
     "CODIGO_CONTA_CONTABIL) VALUES (91, 'XYZ 1234', 9999, 4)",
     "faz referência a um cadastro que não existe"},
    {"HasChildren", "DELETE FROM \"VELDA_MAT.MATERIAL\" WHERE CODIGO_MATERIAL = 1001",
     "possui registros dependentes"},
    {"TooLarge",
     "UPDATE \"VELDA_FRO.PARAMETRO_PLACA_EPTA\" SET PLACA = 'ABC 12345' WHERE ID_PARAMETRO_PLACA_EPTA = 1",
     "Valor muito grande para a coluna PLACA (máximo de 8 caracteres)"},
    {"TooLargeLongName", "UPDATE \"VELDA_FRO.PARAMETRO_EPTA\" SET CAMINHO_ARQUIVO_EPTA = hex(zeroblob(150))",
     "Valor muito grande para a coluna CAMINHO_ARQUIVO_EPTA (máximo de 255 caracteres)"},
    {"Required", "INSERT INTO \"VELDA_FIS.EMPRESA\" (CODIGO_EMPRESA) VALUES (9)",
     "O campo RAZAO_SOCIAL é obrigatório"},
};

void PrintTo(const WordingCase& c, std::ostream* out) {
    *out << c.name;
}

// ServerSideTest derives from the plain Test class, so the parameter comes in through
// WithParamInterface; each row still gets its own new database.
class WordingTest : public ServerSideTest, public ::testing::WithParamInterface<WordingCase> {};

TEST_P(WordingTest, TurnsTheEngineTextIntoAShortPortugueseMessage) {
    const QString raw = errorOf(first.handle(), QString::fromUtf8(GetParam().statement));
    ASSERT_FALSE(raw.isEmpty()) << "the statement was expected to fail";
    // As the error dialog calls it: the raw text bound as a parameter, prefixed as a driver may prefix it.
    sqlite3_stmt* stmt = nullptr;
    // Prepared by hand because the raw text goes in as a bound value, where quotes inside it need
    // no doubling.
    ASSERT_EQ(sqlite3_prepare_v2(first.handle(),
                                 "SELECT \"VELDA.PKG_ERRO.MENSAGEM_ERRO\"(?1) MENSAGEM FROM DUAL", -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    // The prefix puts the engine's text in the middle of the string, so the function has to
    // recognise it there and not just at the start.
    const QByteArray text = ("Erro ao gravar: " + raw).toUtf8();
    // The length of -1 makes SQLite read up to the terminating zero, and SQLITE_TRANSIENT makes it
    // take its own copy of the bytes.
    sqlite3_bind_text(stmt, 1, text.constData(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Copied into a QString before the finalize, since the column's memory belongs to the
    // statement and goes away with it.
    const QString worded = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    EXPECT_TRUE(worded.contains(QString::fromUtf8(GetParam().mustContain)))
        << "raw: " << raw.toStdString() << "\nworded: " << worded.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Errors, WordingTest, ::testing::ValuesIn(wordingCases),
                         [](const ::testing::TestParamInfo<WordingCase>& wording) {
                             // Failures are then listed by row name, for example
                             // Errors/WordingTest with the ending TooLarge, instead of by a
                             // number.
                             return std::string(wording.param.name);
                         });

// The engine's own failures, which reach the clerk as English texts, are worded in Portuguese like the rest.
TEST_F(ServerSideTest, TheEnginesOwnFailuresAreWordedInPortuguese) {
    // The rows share one connection and run in order, and their settings stay in force. The full
    // disk row must precede the read only one, because under query_only its INSERT would fail with
    // the wrong error. The last two rows are plain SELECTs, which neither setting hinders. SQLite
    // does not lower max_page_count below the present size, so a limit of 1 means that the file
    // cannot grow, and the 5000 inserted rows force it to try.
    struct Case {
        const char* name;
        // Null when the statement fails without any preparation.
        const char* setUp; // run on the failing connection first
        const char* statement;
        // Checked first, as a substring, to prove that the intended failure occurred before its
        // wording is judged.
        const char* raw;
        // Checked as the beginning of the message, so the function may add details after it.
        const char* worded;
    } cases[] = {
        {"full disk", "PRAGMA max_page_count = 1",
         "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 5000) "
         "INSERT INTO \"VELDA_MAT.MATERIAL\" (CODIGO_MATERIAL, NOME, SITUACAO) "
         "SELECT 100000 + I, 'MATERIAL ' || I, 'D' FROM N",
         "database or disk is full", "Não há espaço para gravar no banco de dados"},
        {"read only", "PRAGMA query_only = 1", "UPDATE \"VELDA_MAT.MATERIAL\" SET NOME = NOME",
         "attempt to write a readonly database", "O banco de dados está somente para leitura"},
        {"value too big", nullptr, "SELECT zeroblob(2000000000)", "string or blob too big",
         "O valor é grande demais para o banco de dados guardar."},
        {"missing routine", nullptr, "SELECT \"VELDA.PKG_XYZ.NAO_EXISTE\"(1)",
         "no such function: VELDA.PKG_XYZ.NAO_EXISTE",
         "A rotina VELDA.PKG_XYZ.NAO_EXISTE não existe neste banco de dados."},
    };
    for (const Case& c : cases) {
        if (c.setUp)
            second.exec(QString::fromUtf8(c.setUp));
        // The statement fails on the second connection and is worded on the first, which the page
        // limit and the read-only setting do not touch.
        const QString raw = errorOf(second.handle(), QString::fromUtf8(c.statement));
        EXPECT_TRUE(raw.contains(QString::fromUtf8(c.raw))) << c.name << ": " << raw.toStdString();
        // The text is placed inside an SQL string literal, so each single quote in it is doubled.
        const QString worded = first.scalar(QStringLiteral("SELECT \"VELDA.PKG_ERRO.MENSAGEM_ERRO\"('%1')")
                                                .arg(QString(raw).replace('\'', "''")));
        EXPECT_TRUE(worded.startsWith(QString::fromUtf8(c.worded))) << c.name << ": " << worded.toStdString();
    }
}

TEST_F(ServerSideTest, ALockedDatabaseIsWordedAsBusy) {
    // Without waiting time the blocked UPDATE fails at once instead of retrying until a timeout.
    sqlite3_busy_timeout(second.handle(), 0);
    // IMMEDIATE takes the write lock right away; a plain BEGIN would take none until the first
    // write and leave the other connection free.
    ASSERT_EQ(errorOf(first.handle(), QStringLiteral("BEGIN IMMEDIATE")), QString());
    const QString raw =
        errorOf(second.handle(), QStringLiteral("UPDATE \"VELDA_MAT.MATERIAL\" SET NOME = NOME"));
    ASSERT_TRUE(raw.contains(QStringLiteral("locked"))) << raw.toStdString();
    // The connection that holds the lock can still read, so it does the wording while the
    // transaction is open.
    const QString worded = first.scalar(QStringLiteral("SELECT \"VELDA.PKG_ERRO.MENSAGEM_ERRO\"('%1')")
                                            .arg(QString(raw).replace('\'', "''")));
    EXPECT_TRUE(worded.contains(QStringLiteral("ocupado"))) << worded.toStdString();
    // Ends the transaction that held the write lock.
    errorOf(first.handle(), QStringLiteral("ROLLBACK"));
}

// Follows the accounting problems through their stages: collected while postings fail, kept across
// a rollback, written by GRAVA_INCONSISTENCIA, and dropped by ZERA_INCONSISTENCIA.
TEST_F(ServerSideTest, FailedPostingRecordsInconsistenciesThatGravaWritesAndZeraForgets) {
    // The open places are the account, the cost object and the amount. Each arg() call fills the
    // lowest one left, so the calls follow that order.
    const char* post =
        "SELECT \"VELDA_FIS.PKG_CONTABILIZACAO.CONTABILIZAR\"(1, 'REQUISICAO', 'REQ 2024/15', %1, %2, %3)";
    // Account 3 has children, 5 asks for a cost object; cost object 103 is inactive.
    ASSERT_EQ(errorOf(first.handle(), QStringLiteral("BEGIN")), QString());
    // Has two problems at once, a parent account and an inactive cost object; both must be
    // recorded although the statement fails with one error.
    const QString error = errorOf(first.handle(), QString::fromLatin1(post).arg(3).arg(103).arg(10));
    // Adds two more: account 5 without its cost object, and an amount of 0.
    const QString second_ =
        errorOf(first.handle(), QString::fromLatin1(post).arg(5).arg(QStringLiteral("NULL")).arg(0));
    ASSERT_EQ(errorOf(first.handle(), QStringLiteral("ROLLBACK")), QString());
    EXPECT_TRUE(error.contains(QStringLiteral("CTB_ONLINE"))) << error.toStdString();
    EXPECT_TRUE(second_.contains(QStringLiteral("CTB_ONLINE")));
    // Failing calls write nothing to the table themselves; the problems are still held by the
    // connection.
    EXPECT_EQ(
        first.scalar(QStringLiteral("SELECT count(*) FROM \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\"")),
        QStringLiteral("0"));

    // The recorded problems outlive the failed statements and the rolled-back transaction, as package state
    // does.
    ASSERT_EQ(
        errorOf(first.handle(),
                QStringLiteral("SELECT \"VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA\"()")),
        QString());
    // Ordering by rowid gives the order of writing, which must match the order in which the
    // problems were found: two from the first call, then two from the second. CHAVE holds the
    // account's key (3), while the message shows its account code (311). The date varies, so it is
    // checked just for being on the Julian day scale.
    EXPECT_EQ(rows(first.handle(),
                   QStringLiteral("SELECT CODIGO_EMPRESA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO, "
                                  "DATA > 2400000 FROM \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\" "
                                  "ORDER BY rowid")),
              QStringLiteral(
                  "1|3|REQUISICAO|REQ 2024/15|Conta contábil 311 é sintética (possui contas filhas) e não "
                  "recebe lançamentos.|1\n"
                  "1|3|REQUISICAO|REQ 2024/15|Objeto de custo 103 está inativo.|1\n"
                  "1|5|REQUISICAO|REQ 2024/15|Conta contábil 31102 exige objeto de custo.|1\n"
                  "1|5|REQUISICAO|REQ 2024/15|Valor do lançamento deve ser maior que zero.|1"));
    // Another connection has its own (empty) record.
    ASSERT_EQ(
        errorOf(second.handle(),
                QStringLiteral("SELECT \"VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA\"()")),
        QString());
    // Still the four rows written before: the second connection had no problems of its own to add.
    EXPECT_EQ(
        first.scalar(QStringLiteral("SELECT count(*) FROM \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\"")),
        QStringLiteral("4"));

    // The order matters. The record is dropped first, then the table is emptied, and the last call
    // has to find nothing to write; rows in the table afterwards could come only from a record
    // that survived.
    ASSERT_EQ(
        errorOf(first.handle(),
                QStringLiteral("SELECT \"VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA\"(); "
                               "DELETE FROM \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\"; "
                               "SELECT \"VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA\"()")),
        QString());
    EXPECT_EQ(
        first.scalar(QStringLiteral("SELECT count(*) FROM \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\"")),
        QStringLiteral("0"));
}

TEST_F(ServerSideTest, ACleanPostingIsWrittenAndRecordsNothing) {
    // Account 31101 of company 1 used by its branch 3 (accounts of a company serve its branches).
    ASSERT_EQ(errorOf(first.handle(), QStringLiteral("SELECT \"VELDA_FIS.PKG_CONTABILIZACAO.CONTABILIZAR\""
                                                     "(3, 'REQUISICAO', 'REQ 2024/16', 4, 100, 887.8)")),
              QString());
    // The user is VELDA because the test sets none and the default applies.
    EXPECT_EQ(
        rows(first.handle(),
             QStringLiteral("SELECT CODIGO_EMPRESA, DOCUMENTO, CODIGO_CONTA_CONTABIL, "
                            "CODIGO_OBJETO_CUSTO, VALOR, USUARIO FROM \"VELDA_FIS.LANCAMENTO_CONTABIL\"")),
        QStringLiteral("3|REQ 2024/16|4|100|887.8|VELDA"));
    // Same account and cost object as the posting that succeeded, so the company is what makes the
    // difference.
    EXPECT_TRUE(errorOf(first.handle(), QStringLiteral("SELECT \"VELDA_FIS.PKG_CONTABILIZACAO.CONTABILIZAR\""
                                                       "(2, 'REQUISICAO', 'REQ 1', 4, 100, 1)"))
                    .contains(QStringLiteral("CTB_ONLINE")))
        << "company 2 may not post to company 1's account";
}

TEST_F(ServerSideTest, ViewsListActiveEmployeesAndPlateProductPairs) {
    // The inner ORDER BY feeds the rows to group_concat in order, which keeps the expected list
    // stable; employee 104 must be missing from it.
    EXPECT_EQ(
        first.scalar(QStringLiteral("SELECT group_concat(CODIGO_FUNCIONARIO) FROM (SELECT CODIGO_FUNCIONARIO "
                                    "FROM \"VELDA_RH.V_FUNCIONARIO_ATIVO\" ORDER BY 1)")),
        QStringLiteral("101,102,103,105"));
    // Plates are compared with their spaces removed, and material codes are texts that keep
    // leading zeros. The last row shows that a pair without a cost object is still listed, with
    // NULL in that column.
    EXPECT_EQ(rows(first.handle(),
                   QStringLiteral("SELECT PLACA_SEM_ESPACO, CODIGO_MATERIAL_DE, DESCRICAO_MATERIAL_DE, "
                                  "POSSUI_CENTRO_CUSTO, CODIGO_OBJETO_CUSTO, CODIGO_EQUIPAMENTO "
                                  "FROM \"VELDA_FRO.V_MATERIAL_DE_PARA_EPTA_PLACA\" "
                                  "WHERE PLACA_SEM_ESPACO IN ('ABC1234', 'DEF5678') ORDER BY 1, 2")),
              QStringLiteral("ABC1234|001|DIESEL S10|1|100|501\n"
                             "ABC1234|005|ARLA 32|0|100|501\n"
                             "DEF5678|003|GASOLINA C COMUM|1|101|504\n"
                             "DEF5678|006|OLEO LUBRIFICANTE 15W40|1|NULL|504"));
}

// Reads SQLite's query plans instead of measuring time, so a lost index shows up even on the small
// demo data.
TEST_F(ServerSideTest, ThePerLineLookupsAndTheImportListUseIndexes) {
    // Returns the plan as text, in which SCAN marks a walk through a whole table or index and
    // SEARCH a lookup by key.
    const auto plan = [this](const QString& sql) {
        return rows(first.handle(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    };
    const QString view =
        plan(QStringLiteral("SELECT * FROM \"VELDA_FRO.V_MATERIAL_DE_PARA_EPTA_PLACA\" "
                            "WHERE PLACA_SEM_ESPACO = 'ABC1234' AND CODIGO_MATERIAL_DE = '001'"));
    EXPECT_FALSE(view.contains(QStringLiteral("SCAN"))) << view.toStdString();

    // Joins and groups as a list of imports with their line counts does. Changing a filter or a
    // column used from the item table can change the index chosen.
    const QString list = plan(QStringLiteral(
        "SELECT I.ID_IMPORTACAO_DADOS_EPTA, count(L.ID_IMPORTACAO_DADOS_EPTA), "
        "sum(CASE WHEN nvl(L.NUMERO_REQUISICAO, 0) <> 0 THEN 1 ELSE 0 END) "
        "FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" I LEFT JOIN \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" L "
        "ON L.ID_IMPORTACAO_DADOS_EPTA = I.ID_IMPORTACAO_DADOS_EPTA "
        "WHERE I.CODIGO_EMPRESA = 1 AND I.DATA_IMPORTACAO BETWEEN 2460000 AND 2460001.99999 "
        "AND (I.SITUACAO = 'P' OR I.SITUACAO = 'I') GROUP BY I.ID_IMPORTACAO_DADOS_EPTA "
        "ORDER BY I.DATA_IMPORTACAO DESC"));
    // The index is looked up by name, so renaming it breaks this check even if the plan stays as
    // good.
    EXPECT_TRUE(list.contains(QStringLiteral("IX_IMPORTACAO_DADOS_EPTA_LISTA"))) << list.toStdString();
    // COVERING means that the item columns used here, NUMERO_REQUISICAO among them, are read from
    // the index without visiting the table.
    EXPECT_TRUE(
        list.contains(QStringLiteral("COVERING INDEX VELDA_FRO.IX_IMPORTACAO_DADOS_EPTA_ITEM_IMPORTACAO")))
        << list.toStdString();

    // Filters through the view, so the condition has to reach the index of the table beneath it.
    const QString employee =
        plan(QStringLiteral("SELECT CODIGO_FUNCIONARIO FROM \"VELDA_RH.V_FUNCIONARIO_ATIVO\" "
                            "WHERE CODIGO_FUNCIONARIO = '101'"));
    EXPECT_FALSE(employee.contains(QStringLiteral("SCAN"))) << employee.toStdString();
    // An index on NUMERO_PLACA alone cannot serve a comparison on replace(...); SQLite uses an
    // expression index only when the query repeats the indexed expression.
    const QString vehicle =
        plan(QStringLiteral("SELECT * FROM \"VELDA_FRO.EQUIPAMENTO\" "
                            "WHERE replace(NUMERO_PLACA, ' ', '') = 'ABC1234' AND DATA_BAIXA IS NULL"));
    EXPECT_FALSE(vehicle.contains(QStringLiteral("SCAN"))) << vehicle.toStdString();
}

} // namespace
