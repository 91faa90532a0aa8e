// The ERP's database installed on a real server (MariaDB in its Oracle mode) through ODBC, against the
// embedded database: the same answers from the same routines. The server comes from the environment, as the
// host's
// --odbc takes it: EPTA_ODBC (the connection string without the password) and EPTA_ODBC_PASSWORD_FILE or
// EPTA_ODBC_PASSWORD (scripts/server-db start prints them). Each run installs its own copy of the ERP's
// schemas under a prefix of its own and drops it at the end, so a database already on the server is never
// touched.

#include "ErpDbTestSupport.h"
#include "OdbcLink.h"
#include "erpdb/ErpDb.h"
#include "erpdb/ServerDb.h"
#include "platform/db/OdbcPassword.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using erpdb::detail::OdbcLink;
using erpdb::detail::SqlValue;

// The server's connection string with its password; empty when the environment names no server.
QString serverFromEnvironment() {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString connection = environment.value(QStringLiteral("EPTA_ODBC"));
    // An empty string stands for "no server". SetUpTestSuite then installs nothing, and SetUp
    // skips or fails the tests depending on serverRequired().
    if (connection.isEmpty())
        return {};
    // The password is added here, because EPTA_ODBC carries none. An exception raised while it is
    // being read is caught in SetUpTestSuite and kept in s_failure.
    return OdbcPassword::addTo(connection, OdbcPassword::fromEnvironment(environment));
}

// Databases named EPTA_TESTE_... are the ones the test login may create and drop (scripts/server-db).
QString prefixFor(const char* purpose) {
    // The process id keeps apart runs that overlap on one machine, and the letter keeps apart the
    // copies within one run: process 4321 with purpose "R" gives EPTA_TESTE_4321R_. The closing
    // underscore also matters to Databases::onServer, whose pattern then finds no word boundary
    // before an already prefixed name.
    return QStringLiteral("EPTA_TESTE_%1%2_").arg(::getpid()).arg(QLatin1String(purpose));
}

// The test command and CI need the server: there a missing one fails the suite instead of skipping it.
bool serverRequired() {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only emptiness is tested, so a value such as "0" or "false" also makes the server required.
    return !environment.value(QStringLiteral("EPTA_SERVER_REQUIRED")).isEmpty() ||
           !environment.value(QStringLiteral("CI")).isEmpty();
}

// An exitCode of -1 with a text in err comes from runErpdb itself, when the program did not start
// or did not end in time. Otherwise the three fields are the program's own.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the command-line program with `folder` as its working directory, so whatever it writes
// under a relative path lands in the caller's temporary folder. The child inherits this process's
// environment, which is where the password variables are, so the arguments need not carry the
// password.
Outcome runErpdb(const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(ERPDB_COMMAND_PATH), arguments);
    if (!process.waitForStarted(10000))
        return {-1, {}, QStringLiteral("não iniciou")};
    // An install may take a while, hence two minutes. After the kill, the second wait lets the
    // process really end before the QProcess is destroyed.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}, QStringLiteral("não terminou")};
    }
    // Reading after the end loses nothing: QProcess collects both channels while it waits, so a
    // long output does not block the child either.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Numbers as numbers (the server writes 150.500 where the file keeps 150.5), everything else as it is.
QString normalised(const QString& value) {
    // Matches plain decimals only; a value with an exponent or without a leading digit stays text.
    // A code such as 001 does match and comes out as 1 on both sides, so an expected row has to be
    // written that way.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    // Null is told apart before the pattern is tried. An empty text that is not null stays empty
    // and so differs from NULL in a comparison.
    if (value.isNull())
        return QStringLiteral("NULL");
    // Fifteen significant digits are what a double holds reliably, and the 'g' format drops
    // trailing zeros: 150.500 and 150.5 both become 150.5.
    if (number.match(value).hasMatch())
        return QString::number(value.toDouble(), 'g', 15);
    return value;
}

// Turns a result into one text, with a bar between columns and a line break between rows, so that
// two results compare with one EXPECT_EQ. No rows gives an empty text. The tests count rows as
// line breaks plus one, which holds only when there is at least one row.
QString joined(const QList<QStringList>& rows) {
    QStringList lines;
    for (const QStringList& row : rows) {
        QStringList columns;
        for (const QString& value : row)
            columns << normalised(value);
        lines << columns.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

// A clean import of the demo data, written alike into both databases: one line per kind of supply the demo
// parameters accept.
struct SupplyLine {
    // The line's key within import 900; cleanImportRows shifts it for an import with another key.
    std::int64_t id;
    const char* plate;
    const char* product;
    double quantity;
    double unitPrice;
    double total;
    QDateTime supplied;
    // Without a value the column is written as NULL, a supply that has no receipt number.
    std::optional<std::int64_t> receipt;
};

// The ids in cleanImport() are counted from this key, and cleanImportRows subtracts it again to
// place the lines after another import's key.
constexpr std::int64_t ImportKey = 900;

// Built once and handed out by reference. The tests take the expected number of requisitions from
// its size, but they also name single lines (901 with receipt 4711, 903 in 2023), so a change to
// those lines must be followed there.
const std::vector<SupplyLine>& cleanImport() {
    static const std::vector<SupplyLine> lines = {
        {901, "ABC1234", "001", 320, 5.899, 1887.68, QDateTime(QDate(2024, 3, 1), QTime(8, 15)), 4711},
        {902, "ABC1234", "005", 40, 3.49, 139.6, QDateTime(QDate(2024, 3, 1), QTime(8, 20)), std::nullopt},
        {903, "BRA2E19", "001", 280.5, 5.899, 1654.67, QDateTime(QDate(2023, 12, 31), QTime(23, 50)), 4712},
        {904, "RTA3B45", "002", 300, 5.699, 1709.7, QDateTime(QDate(2024, 3, 2), QTime(6, 0)), 4713},
        {905, "DEF5678", "003", 65.25, 6.19, 403.9, QDateTime(QDate(2024, 3, 2), QTime(7, 30)), 4714},
    };
    return lines;
}

// The order is that of the values in the header statement of writeCleanImport; the two have to
// change together.
const char* const HeaderColumns =
    "ID_IMPORTACAO_DADOS_EPTA, CODIGO_EMPRESA, USUARIO_IMPORTACAO, DATA_IMPORTACAO, "
    "NOME_ARQUIVO, EXTENSAO_ARQUIVO, SITUACAO";
// Ten columns in the order in which cleanImportRows builds a row, matched by the ten question
// marks of the insert in writeCleanImport.
const char* const LineColumns =
    "ID_IMPORTACAO_DADOS_EPTA_ITEM, ID_IMPORTACAO_DADOS_EPTA, IDENTIFICACAO_VEICULO, "
    "CODIGO_EMPRESA, IDENTIFICADOR_PRODUTO, DATA_ABASTECIMENTO, QUANTIDADE, "
    "VALOR_UNITARIO, VALOR_TOTAL_ABASTECIMENTO, NUMERO_CUPOM";

// The lines of the import `key`, keyed after it (901... for 900, 911... for 910).
std::vector<std::vector<SqlValue>> cleanImportRows(std::int64_t key) {
    std::vector<std::vector<SqlValue>> rows;
    for (const SupplyLine& line : cleanImport()) {
        // For import 910 the first line becomes 901 - 900 + 910 = 911. The types chosen here
        // decide how writeCleanImport spells a value for the file, so the company is an explicit
        // std::int64_t and a missing receipt an empty SqlValue.
        rows.push_back({line.id - ImportKey + key, key, QString::fromLatin1(line.plate), std::int64_t(1),
                        QString::fromLatin1(line.product), line.supplied, line.quantity, line.unitPrice,
                        line.total, line.receipt ? SqlValue(*line.receipt) : SqlValue()});
    }
    return rows;
}

// The same question asked of both databases: the embedded file and the server's copy under its prefix.
class Databases {
public:
    // Opens a connection of its own on both sides. What the packages remember per session
    // (company, restrictions, recorded inconsistencies) therefore starts afresh with each object
    // and lasts from one call to the next on the same one.
    Databases(const QString& file, const QString& server, QString prefix)
        : m_file(erpdb::openDatabase(file)), m_server(server), m_prefix(std::move(prefix)) {
        // With autocommit off, serverError can commit or roll back a statement as a whole, and
        // writeCleanImport can commit the header together with its lines.
        m_server.setAutocommit(false);
    }

    // An object named as the ERP names it, on the server.
    QString onServer(const QString& sql) const {
        // In VELDA.PKG_VELDA.GET_EMPRESA only the first VELDA gets the prefix, since an underscore
        // before a name is no word boundary. For the same reason a text passed through twice is
        // not prefixed twice. A schema in quotation marks is left alone, because a quote and not a
        // dot follows it.
        static const QRegularExpression schema(QStringLiteral("\\b(VELDA(_[A-Z]+)?)\\."));
        QString result = sql;
        result.replace(schema, m_prefix + QStringLiteral("\\1."));
        return result;
    }
    // The same on the file, where each object is one quoted name.
    static QString onFile(const QString& sql) {
        // Takes the whole dotted name, so VELDA.PKG_VELDA.GET_EMPRESA() becomes
        // "VELDA.PKG_VELDA.GET_EMPRESA"(): routines of a package are single names in the file,
        // just as tables are.
        static const QRegularExpression object(QStringLiteral("\\b(VELDA(_[A-Z]+)?\\.[\\w.]+)"));
        QString result = sql;
        result.replace(object, QStringLiteral("\"\\1\""));
        return result;
    }
    // The server's text without the prefix, to compare with the file's.
    QString withoutPrefix(QString text) const { return text.replace(m_prefix, QString()); }

    QString fileRows(const QString& sql) const { return joined(fileQuery(sql)); }
    // Goes through joined() like fileRows, so numbers and nulls are spelt alike on both sides
    // before they are compared.
    QString serverRows(const QString& sql) { return joined(m_server.rows(onServer(sql))); }

    // The test helper returns the result as one text. It is taken apart again here, and the word
    // NULL is turned back into a null string, so that normalised() sees the file's values in the
    // same form as the server's.
    QList<QStringList> fileQuery(const QString& sql) const {
        QList<QStringList> result;
        for (const QString& line : erpdbtest::rows(m_file.handle(), onFile(sql)).split(QLatin1Char('\n'))) {
            // Splitting an empty result still yields one empty line, which must not count as a
            // row.
            if (line.isEmpty())
                continue;
            QStringList row;
            for (const QString& value : line.split(QLatin1Char('|')))
                row << (value == QLatin1String("NULL") ? QString() : value);
            result << row;
        }
        return result;
    }

    // The error of a statement run on the file; empty when it ran.
    QString fileError(const QString& sql) const { return erpdbtest::errorOf(m_file.handle(), onFile(sql)); }
    // The same on the server, in a transaction of its own that is committed when the statement runs.
    QString serverError(const QString& sql, const std::vector<SqlValue>& values = {}) {
        // The commit stands inside the try as well, so an error raised by the commit is reported
        // like one raised by the statement. Exceptions other than erpdb::Error pass through to the
        // test.
        try {
            m_server.execute(onServer(sql), values);
            m_server.commit();
            return {};
        } catch (const erpdb::Error& error) {
            // Ends the failed transaction, so the next statement starts a new one. It undoes table
            // changes but not what a package keeps in the session: the accounting test relies on
            // the recorded inconsistencies outliving this rollback.
            m_server.rollback();
            return error.message();
        }
    }

    // Words a raw error through the file's own routine. The text is bound as a parameter and not
    // put into the statement, because error messages may contain quotes.
    QString fileWording(const QString& raw) const {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(m_file.handle(), "SELECT \"VELDA.PKG_ERRO.MENSAGEM_ERRO\"(?1)", -1, &stmt,
                           nullptr);
        const QByteArray text = raw.toUtf8();
        sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        QString result;
        // When the statement gives no row, the result stays a null string, which then fails the
        // comparison with a worded text.
        if (sqlite3_step(stmt) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return result;
    }
    // The error names objects under the prefix, and so may the wording made from it. The prefix is
    // removed from the answer, not from the question, so the routine sees the text the way this
    // copy of the schemas produces it.
    QString serverWording(const QString& raw) {
        return withoutPrefix(
            m_server.rows(onServer(QStringLiteral("SELECT VELDA.PKG_ERRO.MENSAGEM_ERRO(?) FROM DUAL")), {raw})
                .value(0)
                .value(0));
    }

    // Writes the same header and lines to both databases. Its ASSERT macros leave only this
    // function, so a caller has to check HasFatalFailure() before going on. Keys `key` to `key` +
    // 5 must be free on both sides, and company 1 must exist.
    void writeCleanImport(std::int64_t key = ImportKey) {
        // The two arg() calls fill %1 and %2 and leave %3 open for the date, which each database
        // writes in its own way.
        const QString header =
            QStringLiteral("INSERT INTO VELDA_FRO.IMPORTACAO_DADOS_EPTA (%1) VALUES (%2, 1, 'TESTE', %3, "
                           "'abast_demo', 'txt', 'I')")
                .arg(QLatin1String(HeaderColumns))
                .arg(key);
        // The file keeps moments as Julian day numbers; 2460371.5 is midnight at the start of 2
        // March 2024. The server takes its current time instead, so the import dates of the two
        // headers differ and are not to be compared.
        ASSERT_EQ(fileError(header.arg(QStringLiteral("2460371.5"))), QString());
        m_server.execute(onServer(header.arg(QStringLiteral("SYSDATE"))));
        const QString insert =
            QStringLiteral(
                "INSERT INTO VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(QLatin1String(LineColumns));
        for (const auto& row : cleanImportRows(key)) {
            // The server gets the values as bound parameters. The file is reached through plain
            // SQL text, so the same row is spelt out as literals below.
            m_server.execute(onServer(insert), row);
            QStringList literals;
            for (const SqlValue& value : row) {
                // Tries the types a row can hold one after another; an empty SqlValue matches none
                // of them and falls to the last branch as NULL. Moments go through julianday() to
                // become the number the file stores, and numbers keep fifteen digits, so 5.899
                // stays 5.899.
                if (const auto* whole = std::get_if<std::int64_t>(&value))
                    literals << QString::number(*whole);
                else if (const auto* real = std::get_if<double>(&value))
                    literals << QString::number(*real, 'g', 15);
                else if (const auto* text = std::get_if<QString>(&value))
                    literals << QStringLiteral("'%1'").arg(*text);
                else if (const auto* moment = std::get_if<QDateTime>(&value))
                    literals << QStringLiteral("julianday('%1')").arg(moment->toString(Qt::ISODate));
                else
                    literals << QStringLiteral("NULL");
            }
            QString onFileInsert = insert;
            // Each pass replaces the first question mark left, so the literals fall into place in
            // column order. The texts of the import must therefore contain no question mark, and
            // no apostrophe either, as they are quoted as they stand.
            for (const QString& literal : literals)
                onFileInsert.replace(onFileInsert.indexOf(QLatin1Char('?')), 1, literal);
            ASSERT_EQ(fileError(onFileInsert), QString());
        }
        // Until this commit the server's rows are visible to this connection alone. The test with
        // two clerks processes the import from other connections and depends on it.
        m_server.commit();
    }

private:
    erpdb::Connection m_file;
    OdbcLink m_server;
    QString m_prefix;
};

// The tests share one server copy and one file, installed once for the suite, and see what earlier
// tests left in them. The test with two clerks leaves the requisitions of import 910 on the
// server, while the processing test expects none after its undo, so the order in which they are
// declared matters.
class ServerDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A failure here is kept and not thrown, so that SetUp can report it in every test with
        // its text.
        try {
            s_server = serverFromEnvironment();
        } catch (const std::exception& error) {
            s_failure = QString::fromUtf8(error.what());
            return;
        }
        if (s_server.isEmpty())
            return;
        s_folder = std::make_unique<testsupport::TempDir>();
        // Set before the install is tried: TearDownTestSuite drops whatever stands under this
        // prefix, also after an install that failed.
        s_prefix = prefixFor("R");
        try {
            // Both sides are filled with the same demo data, so a difference found by a test comes
            // from the routines or the engine and not from the rows they started with.
            erpdb::createServerDatabase(s_server, erpdb::DataSet::Demo, s_folder->path(QString()), false,
                                        s_prefix);
            s_file = s_folder->path(QStringLiteral("erp.db"));
            erpdb::createDatabase(s_file, erpdb::DataSet::Demo);
        } catch (const erpdb::Error& error) {
            s_failure = error.message();
        }
    }

    static void TearDownTestSuite() {
        // Both are empty when no server was named, and then there is nothing to drop. The folder
        // goes last, when the connections the tests had open on the file in it are closed.
        if (!s_server.isEmpty() && !s_prefix.isEmpty())
            erpdb::dropServerDatabase(s_server, s_prefix);
        s_folder.reset();
    }

    void SetUp() override {
        // Three outcomes: no server where one is required fails, no server elsewhere skips, and a
        // failed preparation fails with its message. An empty s_server alone does not mean that
        // none was named, since reading the password may have failed, so s_failure is checked
        // along with it.
        if (s_server.isEmpty() && s_failure.isEmpty() && serverRequired())
            GTEST_FAIL() << "O servidor de banco de dados é exigido aqui e EPTA_ODBC não está definida.";
        if (s_server.isEmpty() && s_failure.isEmpty())
            GTEST_SKIP() << "Sem servidor de banco de dados: defina EPTA_ODBC e EPTA_ODBC_PASSWORD_FILE (ou "
                            "EPTA_ODBC_PASSWORD), como scripts/server-db start os imprime.";
        ASSERT_TRUE(s_failure.isEmpty()) << s_failure.toStdString();
    }

    // Holds the password. The tests that start the command-line program pass EPTA_ODBC itself and
    // not this string.
    static inline QString s_server;
    static inline QString s_prefix;
    static inline QString s_file;
    // Empty when the preparation succeeded or when there was no server to prepare.
    static inline QString s_failure;
    static inline std::unique_ptr<testsupport::TempDir> s_folder;
};

// Works on a copy of its own, because replacing the shared one with empty data would take the demo
// rows away from the other tests.
TEST_F(ServerDatabaseTest, InstallIsRefusedOnAServerThatHoldsItUntilReplaced) {
    testsupport::TempDir folder;
    const QString prefix = prefixFor("I");
    const QString connection = QProcessEnvironment::systemEnvironment().value(QStringLiteral("EPTA_ODBC"));
    const QStringList create = {QStringLiteral("create"), QStringLiteral("--odbc"), connection,
                                QStringLiteral("--schema-prefix"), prefix};

    const Outcome first = runErpdb(create, folder.path(QString()));
    // Placed after the first install but before the first ASSERT, so the copy is dropped however
    // the test ends.
    const auto dropAtEnd = qScopeGuard([&] { erpdb::dropServerDatabase(s_server, prefix); });
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();

    // Asks for empty data on purpose: had the refused install written anything, the demo company
    // looked for below would be gone.
    const Outcome again = runErpdb(create + QStringList{QStringLiteral("--data"), QStringLiteral("empty")},
                                   folder.path(QString()));
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("já possui o banco de dados do ERP")))
        << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(QStringLiteral("--replace"))) << again.err.toStdString();
    const QStringList show = {QStringLiteral("show"), QStringLiteral("--odbc"), connection,
                              QStringLiteral("--schema-prefix"), prefix};
    EXPECT_TRUE(
        runErpdb(show, folder.path(QString())).out.contains(QStringLiteral("1 - Transportes São João Ltda")))
        << "a refused install changed nothing";

    const Outcome replaced = runErpdb(
        create + QStringList{QStringLiteral("--data"), QStringLiteral("empty"), QStringLiteral("--replace")},
        folder.path(QString()));
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    // The same listing that showed the demo company now shows none, so --replace removed the old
    // rows and did not add to them.
    const Outcome shown = runErpdb(show, folder.path(QString()));
    EXPECT_TRUE(shown.out.contains(QStringLiteral("Empresas:\n  (nenhuma)"))) << shown.out.toStdString();
}

TEST_F(ServerDatabaseTest, ShowListsTheDemoData) {
    testsupport::TempDir folder;
    const Outcome shown =
        runErpdb({QStringLiteral("show"), QStringLiteral("--odbc"),
                  QProcessEnvironment::systemEnvironment().value(QStringLiteral("EPTA_ODBC")),
                  QStringLiteral("--schema-prefix"), s_prefix},
                 folder.path(QString()));
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    // One sample from each part of the listing, including a product without a material and a plate
    // without a cost object. The table counts at the end are those of the shared copy, so a test
    // that leaves a material or vehicle behind would change them.
    for (const QString& expected :
         {QStringLiteral("1 - Transportes São João Ltda (CNPJ 12.345.678/0001-95), com logotipo"),
          QStringLiteral("filial de 1"),
          QStringLiteral("Tipo de movimentação: 10 - REQUISIÇÃO DE COMBUSTÍVEL"),
          QStringLiteral("007 GASOLINA C ADITIVADA -> (sem material)"),
          QStringLiteral(
              "DEF 5678: material 1010 ÓLEO LUBRIFICANTE MOTOR 15W40, conta 31102 (exige objeto de "
              "custo), objeto de custo -, veículo 504"),
          s_prefix + QStringLiteral("VELDA_MAT.MATERIAL: 12"),
          s_prefix + QStringLiteral("VELDA_FRO.EQUIPAMENTO: 9")})
        EXPECT_TRUE(shown.out.contains(expected)) << expected.toStdString() << "\n"
                                                  << shown.out.toStdString();
}

// The same fault on both databases, each worded by its own VELDA.PKG_ERRO.MENSAGEM_ERRO from its own engine's
// text: the user reads the same words.
TEST_F(ServerDatabaseTest, ErrorWordingAnswersAsTheEmbeddedDatabase) {
    Databases databases(s_file, s_server, s_prefix);
    // Every statement here has to be refused by both engines. One that ran would be committed by
    // serverError and stay in the shared copy for later tests.
    const char* const faults[] = {
        // a duplicate unique key
        "INSERT INTO VELDA_FRO.MATERIAL_DE_PARA_EPTA (ID_MATERIAL_DE_PARA_EPTA, CODIGO_MATERIAL_DE) VALUES "
        "(90, '001')",
        // a text wider than its column
        "INSERT INTO VELDA_FRO.MATERIAL_DE_PARA_EPTA (ID_MATERIAL_DE_PARA_EPTA, CODIGO_MATERIAL_DE) VALUES "
        "(91, '0011')",
        // a required column left null
        "INSERT INTO VELDA_FRO.PARAMETRO_PLACA_EPTA (ID_PARAMETRO_PLACA_EPTA, PLACA, CODIGO_MATERIAL, "
        "CODIGO_CONTA_CONTABIL) VALUES (92, NULL, 1001, 4)",
        // a reference to nothing, and a row others reference
        "INSERT INTO VELDA_FRO.MATERIAL_DE_PARA_EPTA (ID_MATERIAL_DE_PARA_EPTA, CODIGO_MATERIAL_DE, "
        "CODIGO_MATERIAL_PARA) VALUES (93, '099', 77)",
        "DELETE FROM VELDA_MAT.MATERIAL WHERE CODIGO_MATERIAL = 1001",
    };
    for (const char* fault : faults) {
        const QString sql = QString::fromUtf8(fault);
        const QString fileError = databases.fileError(sql);
        const QString serverError = databases.serverError(sql);
        // Checked first, because two empty errors would be worded alike and the comparison below
        // would prove nothing.
        ASSERT_FALSE(fileError.isEmpty()) << fault;
        ASSERT_FALSE(serverError.isEmpty()) << fault;
        EXPECT_EQ(databases.serverWording(serverError), databases.fileWording(fileError))
            << fault << "\nservidor: " << serverError.toStdString()
            << "\narquivo: " << fileError.toStdString();
    }
    // Oracle's own texts for the same faults, and a refusal of the ERP as Oracle raises it.
    const std::pair<const char*, const char*> oracleTexts[] = {
        {"ORA-00001: unique constraint (VELDA_FRO.UK_MATERIAL_DE_PARA_EPTA_DE) violated",
         "Registro duplicado: já existe um registro com o mesmo valor em CODIGO_MATERIAL_DE "
         "(VELDA_FRO.MATERIAL_DE_PARA_EPTA). Informe outro valor."},
        {"ORA-12899: value too large for column \"VELDA_FRO\".\"PARAMETRO_PLACA_EPTA\".\"PLACA\" (actual: 9, "
         "maximum: 8)",
         "Valor muito grande para a coluna PLACA (máximo de 8 caracteres)."},
        {"ORA-01400: cannot insert NULL into (\"VELDA_FRO\".\"PARAMETRO_PLACA_EPTA\".\"PLACA\")",
         "O campo PLACA é obrigatório e não foi informado (VELDA_FRO.PARAMETRO_PLACA_EPTA)."},
        {"ORA-02292: integrity constraint (VELDA_FRO.FK_X) violated - child record found",
         "Operação não permitida: o registro faz referência a um cadastro que não existe, ou possui "
         "registros "
         "dependentes e não pode ser excluído."},
        {"ORA-00060: deadlock detected while waiting for resource",
         "O banco de dados está ocupado por outra operação. Aguarde alguns instantes e tente novamente."},
        {"ORA-20001: Importação EPTA 5 não encontrada.\nORA-06512: at "
         "\"VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA\", "
         "line 40",
         "Importação EPTA 5 não encontrada."},
        {"um texto que ninguém conhece", "um texto que ninguém conhece"},
    };
    // For the duplicate key, onServer turns VELDA_FRO.UK_MATERIAL_DE_PARA_EPTA_DE into this copy's
    // name, and serverWording takes the prefix off the answer again, so the expected text can name
    // the table as the ERP does. The names in quotation marks go through unprefixed.
    for (const auto& [raw, expected] : oracleTexts) {
        // Oracle's texts name the schemas as the ERP has them; this copy has them under its prefix.
        EXPECT_EQ(databases.serverWording(databases.onServer(QString::fromUtf8(raw))),
                  QString::fromUtf8(expected))
            << raw;
    }
    EXPECT_EQ(databases.serverWording(QString()), QString());
}

TEST_F(ServerDatabaseTest, CompanyAndRestrictionsAnswerAsTheEmbeddedDatabase) {
    Databases databases(s_file, s_server, s_prefix);
    // The server's question ends in FROM DUAL and the file's has no FROM, hence two texts for the
    // same four values.
    const QString get =
        QStringLiteral("SELECT VELDA.PKG_VELDA.GET_EMPRESA(), VELDA.PKG_VELDA.GET_NO_INSERT(), "
                       "VELDA.PKG_VELDA.GET_NO_UPDATE(), VELDA.PKG_VELDA.GET_NO_DELETE() FROM DUAL");
    const QString fileGet =
        QStringLiteral("SELECT VELDA.PKG_VELDA.GET_EMPRESA(), VELDA.PKG_VELDA.GET_NO_INSERT(), "
                       "VELDA.PKG_VELDA.GET_NO_UPDATE(), VELDA.PKG_VELDA.GET_NO_DELETE()");
    EXPECT_EQ(databases.serverRows(get), databases.fileRows(fileGet));
    // Comparing the two databases alone would also pass if both were wrong in the same way, so the
    // values of a new session are spelt out too.
    EXPECT_EQ(databases.serverRows(get), QStringLiteral("NULL|0|0|0"));
    // The server runs these as procedures with CALL, while on the file they are functions called
    // from a SELECT.
    struct Call {
        const char* server;
        const char* file;
    };
    const Call calls[] = {
        {"CALL VELDA.PKG_VELDA.SET_EMPRESA(3)", "SELECT VELDA.PKG_VELDA.SET_EMPRESA(3)"},
        {"CALL VELDA.PKG_VELDA.SET_RESTRICOES(1, 0, 7)", "SELECT VELDA.PKG_VELDA.SET_RESTRICOES(1, 0, 7)"},
    };
    for (const Call& call : calls) {
        ASSERT_EQ(databases.serverError(QString::fromUtf8(call.server)), QString()) << call.server;
        ASSERT_EQ(databases.fileError(QString::fromUtf8(call.file)), QString()) << call.file;
        EXPECT_EQ(databases.serverRows(get), databases.fileRows(fileGet)) << call.server;
    }
    // The company set by the first call outlives the second, and the restriction given as 7 reads
    // back as 1: any number other than zero counts as set.
    EXPECT_EQ(databases.serverRows(get), QStringLiteral("3|1|0|1"));
    EXPECT_EQ(databases.withoutPrefix(
                  databases.serverError(QStringLiteral("CALL VELDA.PKG_VELDA.SET_EMPRESA(1.5)"))),
              databases.fileError(QStringLiteral("SELECT VELDA.PKG_VELDA.SET_EMPRESA(1.5)")));
    // Account 3 has child accounts and account 4 takes postings, as the cases of the accounting
    // test show, so both kinds of account are asked about.
    EXPECT_EQ(databases.serverRows(QStringLiteral("SELECT VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(3), "
                                                  "VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(4) FROM DUAL")),
              databases.fileRows(QStringLiteral("SELECT VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(3), "
                                                "VELDA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(4)")));
}

// A clean import processed to 'R' with one requisition per line, refused a second time with the same words,
// and undone to 'C', on both databases.
TEST_F(ServerDatabaseTest, ProcessingAndUndoAnswerAsTheEmbeddedDatabase) {
    Databases databases(s_file, s_server, s_prefix);
    databases.writeCleanImport();
    // The assertions in writeCleanImport end only that function. Without this check the test would
    // go on to process an import that is half written.
    if (HasFatalFailure())
        return;

    const QString process =
        QStringLiteral("CALL VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO(%1)");
    const QString fileProcess =
        QStringLiteral("SELECT VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO(%1)");
    const QString undo = QStringLiteral("CALL VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.DESFAZER_IMPORTACAO(%1)");
    const QString fileUndo =
        QStringLiteral("SELECT VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.DESFAZER_IMPORTACAO(%1)");
    const QString state =
        QStringLiteral(
            "SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA WHERE ID_IMPORTACAO_DADOS_EPTA = %1")
            .arg(ImportKey);
    // What processing wrote, without the moments it was written at.
    const QString requisitions =
        QStringLiteral("SELECT L.ID_IMPORTACAO_DADOS_EPTA_ITEM, L.ANO_REQUISICAO, L.NUMERO_REQUISICAO, "
                       "R.CODIGO_EMPRESA, "
                       "R.CODIGO_TIPO_MOVIMENTACAO, R.ORIGEM, R.OBSERVACAO, I.SEQUENCIA, I.CODIGO_MATERIAL, "
                       "I.QUANTIDADE, "
                       "I.VALOR_UNITARIO, I.VALOR_TOTAL, I.CODIGO_CONTA_CONTABIL, I.CODIGO_OBJETO_CUSTO, "
                       "I.CODIGO_EQUIPAMENTO "
                       "FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM L "
                       "JOIN VELDA_MAT.REQUISICAO R ON R.ID_IMPORTACAO_DADOS_EPTA_ITEM = "
                       "L.ID_IMPORTACAO_DADOS_EPTA_ITEM "
                       "JOIN VELDA_MAT.REQUISICAO_ITEM I ON I.ANO_REQUISICAO = R.ANO_REQUISICAO "
                       "AND I.NUMERO_REQUISICAO = R.NUMERO_REQUISICAO "
                       "WHERE L.ID_IMPORTACAO_DADOS_EPTA = %1 ORDER BY L.ID_IMPORTACAO_DADOS_EPTA_ITEM")
            .arg(ImportKey);
    // Counts whole tables and not just this import, so it holds only while no earlier test has
    // left requisitions in either database.
    const QString counts = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO), (SELECT COUNT(*) FROM "
        "VELDA_MAT.REQUISICAO_ITEM), "
        "(SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM WHERE NUMERO_REQUISICAO IS NOT NULL)");

    ASSERT_EQ(databases.serverError(process.arg(ImportKey)), QString());
    ASSERT_EQ(databases.fileError(fileProcess.arg(ImportKey)), QString());
    EXPECT_EQ(databases.serverRows(state), QStringLiteral("R"));
    EXPECT_EQ(databases.fileRows(state), QStringLiteral("R"));
    const QString processed = databases.serverRows(requisitions);
    // Five lines of the import give five rows, that is four line breaks plus one.
    EXPECT_EQ(processed.count(QLatin1Char('\n')) + 1, int(cleanImport().size())) << processed.toStdString();
    // The rows include the requisition numbers, so the two databases must also have numbered the
    // requisitions alike.
    EXPECT_EQ(processed, databases.fileRows(requisitions));
    EXPECT_TRUE(processed.contains(QStringLiteral("|Abastecimento EPTA - placa ABC1234, cupom 4711|")))
        << processed.toStdString();
    EXPECT_TRUE(processed.contains(QStringLiteral("903|2023|"))) << "the year is the supply's";

    const QString again = databases.withoutPrefix(databases.serverError(process.arg(ImportKey)));
    EXPECT_EQ(again, databases.fileError(fileProcess.arg(ImportKey)));
    // The refusal names the first line, 901, supplied in 2024. The expected text stops before the
    // requisition's number, which is not fixed here.
    EXPECT_TRUE(
        again.startsWith(QStringLiteral("A importação EPTA 900 já foi processada: a linha 901 já possui a "
                                        "requisição 2024/")))
        << again.toStdString();
    EXPECT_EQ(databases.serverRows(requisitions), processed) << "a refusal writes nothing";

    ASSERT_EQ(databases.serverError(undo.arg(ImportKey)), QString());
    ASSERT_EQ(databases.fileError(fileUndo.arg(ImportKey)), QString());
    EXPECT_EQ(databases.serverRows(state), QStringLiteral("C"));
    EXPECT_EQ(databases.fileRows(state), QStringLiteral("C"));
    // After the undo no requisition, no requisition item and no line pointing to a requisition is
    // left.
    EXPECT_EQ(databases.serverRows(counts), QStringLiteral("0|0|0"));
    EXPECT_EQ(databases.fileRows(counts), QStringLiteral("0|0|0"));
    // The import is already undone, so this second undo, like the processing of the unknown import
    // 12345 after it, has to draw the same answer from both databases.
    EXPECT_EQ(databases.withoutPrefix(databases.serverError(undo.arg(ImportKey))),
              databases.fileError(fileUndo.arg(ImportKey)));
    EXPECT_EQ(databases.withoutPrefix(databases.serverError(process.arg(12345))),
              databases.fileError(fileProcess.arg(12345)));
}

// The accounting check refuses a posting with every problem recorded in the session, which
// GRAVA_INCONSISTENCIA writes and ZERA_INCONSISTENCIA forgets; a sound posting is written. Both databases
// alike.
TEST_F(ServerDatabaseTest, AccountingAndItsInconsistenciesAnswerAsTheEmbeddedDatabase) {
    Databases databases(s_file, s_server, s_prefix);
    struct Posting {
        const char* arguments;
        bool refused;
    };
    const Posting postings[] = {
        {"1, 'NF', '123', 3, NULL, 0", true},    // a synthetic account and no value
        {"2, 'NF', '124', 5, NULL, 10", true},   // another company's account that asks for a cost object
        {"9, 'NF', '125', 999, 103, 10", true},  // no such company or account, an inactive cost object
        {"1, 'NF', '126', 4, 100, 10.5", false}, // sound
    };
    // All postings run on the same pair of connections, since the problems of each refused one
    // gather in the session until they are written below.
    for (const Posting& posting : postings) {
        const QString arguments = QString::fromUtf8(posting.arguments);
        const QString onServer = databases.serverError(
            QStringLiteral("CALL VELDA_FIS.PKG_CONTABILIZACAO.CONTABILIZAR(%1)").arg(arguments));
        const QString onFile = databases.fileError(
            QStringLiteral("SELECT VELDA_FIS.PKG_CONTABILIZACAO.CONTABILIZAR(%1)").arg(arguments));
        EXPECT_EQ(onServer, onFile) << posting.arguments;
        // The sound posting gives an empty error, which does not start with CTB_ONLINE, so one
        // check covers both kinds of case.
        EXPECT_EQ(onServer.startsWith(QStringLiteral("CTB_ONLINE")), posting.refused)
            << onServer.toStdString();
    }
    // Sorted by document and then by error text, so that the rows do not depend on the order in
    // which an engine found or stored them.
    const QString written = QStringLiteral("SELECT CODIGO_EMPRESA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO "
                                           "FROM VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO ORDER BY 4, 5");
    ASSERT_EQ(databases.serverError(
                  QStringLiteral("CALL VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA()")),
              QString());
    ASSERT_EQ(databases.fileError(
                  QStringLiteral("SELECT VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA()")),
              QString());
    const QString inconsistencies = databases.serverRows(written);
    EXPECT_EQ(inconsistencies, databases.fileRows(written));
    EXPECT_TRUE(
        inconsistencies.contains(QStringLiteral("1|3|NF|123|Conta contábil 311 é sintética (possui contas "
                                                "filhas) e não recebe lançamentos.")))
        << inconsistencies.toStdString();
    // Two problems for document 123, two for 124 and three for 125 make seven rows; the sound
    // posting 126 adds none.
    EXPECT_EQ(inconsistencies.count(QLatin1Char('\n')) + 1, 7) << inconsistencies.toStdString();

    // Forgotten: writing again adds nothing.
    ASSERT_EQ(databases.serverError(
                  QStringLiteral("CALL VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA()")),
              QString());
    ASSERT_EQ(databases.fileError(
                  QStringLiteral("SELECT VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA()")),
              QString());
    // The results of these two calls are not looked at: what counts is that the table reads the
    // same afterwards as before.
    databases.serverError(
        QStringLiteral("CALL VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA()"));
    databases.fileError(
        QStringLiteral("SELECT VELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA()"));
    EXPECT_EQ(databases.serverRows(written), inconsistencies);
    EXPECT_EQ(databases.fileRows(written), inconsistencies);

    const QString posted =
        QStringLiteral("SELECT CODIGO_EMPRESA, ESPECIE, DOCUMENTO, CODIGO_CONTA_CONTABIL, "
                       "CODIGO_OBJETO_CUSTO, VALOR FROM VELDA_FIS.LANCAMENTO_CONTABIL ORDER BY 3");
    // Only document 126 is there. The three refused postings left no entry, although their
    // problems were recorded.
    EXPECT_EQ(databases.serverRows(posted), QStringLiteral("1|NF|126|4|100|10.5"));
    EXPECT_EQ(databases.fileRows(posted), databases.serverRows(posted));
}

// An install that fails half way (here the demo's sample folder cannot be made, after the schemas were)
// leaves none of its schemas behind, so the next install is not refused as if the server held the ERP's
// database.
TEST_F(ServerDatabaseTest, AnInstallThatFailsLeavesNoSchemaBehind) {
    const QString prefix = prefixFor("F");
    try {
        // /dev/null is a device and not a folder, so nothing can be created beneath it, whatever
        // rights the user has.
        erpdb::createServerDatabase(s_server, erpdb::DataSet::Demo, QStringLiteral("/dev/null/nada"), false,
                                    prefix);
        // Reached only if the install went through after all. The copy is dropped before FAIL,
        // which leaves the test at once.
        erpdb::dropServerDatabase(s_server, prefix);
        FAIL() << "installed with a sample folder that cannot exist";
    } catch (const erpdb::Error& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("/dev/null/nada")))
            << error.message().toStdString();
    }
    OdbcLink link(s_server);
    // The prefix is in capitals, so the stored names are raised to capitals as well, whichever
    // case the server keeps them in. In LIKE an underscore matches any one character, so the
    // pattern finds at least every schema under the prefix.
    EXPECT_EQ(link.rows(QStringLiteral("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA "
                                       "WHERE UPPER(SCHEMA_NAME) LIKE ?"),
                        {prefix + QLatin1Char('%')}),
              QList<QStringList>());
}

// Two clerks press "Processar" on the same import at once, each on a connection of their own: the second
// waits for the first one's lock on the header, then is refused with the procedure's own words; one set of
// requisitions is made.
TEST_F(ServerDatabaseTest, TwoClerksProcessingOneImportMakeOneSetOfRequisitions) {
    // Its lines get the keys 911 to 915, clear of the 901 to 905 that the processing test leaves
    // behind in both databases.
    constexpr std::int64_t key = 910;
    {
        // A connection of its own writes and commits the import and is closed at the end of the
        // block, so it holds no lock on the header when the clerks start.
        Databases databases(s_file, s_server, s_prefix);
        databases.writeCleanImport(key);
        if (HasFatalFailure())
            return;
    }
    // Despite its name this is not the first clerk's connection. It supplies the prefix and reads
    // the outcome, and its first query on the server comes after both clerks are done, so it does
    // not look at an older state of the tables.
    Databases first(s_file, s_server, s_prefix);
    OdbcLink second(s_server);
    second.setAutocommit(false);
    // Asked before the thread starts, because from then on the connection belongs to the thread
    // until the join.
    const QString secondId =
        second.rows(QStringLiteral("SELECT CONNECTION_ID() FROM DUAL")).value(0).value(0);
    const QString process = first.onServer(
        QStringLiteral("CALL VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO(%1)").arg(key));

    // The first clerk's processing has run and is not committed yet: it holds the header.
    OdbcLink firstClerk(s_server);
    firstClerk.setAutocommit(false);
    // Executed directly and not through serverError, which would commit and release the lock the
    // second clerk is meant to meet.
    firstClerk.execute(process);

    QString refusal;
    // The error is caught inside the thread, since an exception leaving a thread's function ends
    // the whole program. If the call succeeds, refusal stays empty and the check of its text
    // fails. The string is read only after join(), so it needs no lock.
    std::thread secondClerk([&] {
        try {
            second.execute(process);
            second.commit();
        } catch (const erpdb::Error& error) {
            refusal = error.message();
            second.rollback();
        }
    });
    // Only once the second clerk's call stands at the header's lock is the first one's work committed. The
    // server lists each connection's statement, a procedure's statement too, to the login that owns it.
    OdbcLink watcher(s_server);
    // Looks for the second clerk's connection by its id, and for a statement with FOR UPDATE,
    // which the server shows while the procedure is at that statement.
    const QString watch = QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.PROCESSLIST "
                                         "WHERE ID = ? AND INFO LIKE '%FOR UPDATE%'");
    bool waiting = false;
    // Up to 3000 looks with 10 ms between them, so about 30 seconds at the least before giving up.
    // After that the test still goes on to the commit, so that the thread can end.
    for (int look = 0; look < 3000 && !waiting; ++look) {
        waiting = watcher.rows(watch, {secondId.toLongLong()}).value(0).value(0) == QLatin1String("1");
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Must come before the join: the second clerk waits for this lock, and joining first would
    // leave both waiting. Nothing between the thread's start and its join may be an ASSERT, since
    // destroying a thread that was not joined ends the program.
    firstClerk.commit();
    secondClerk.join();
    EXPECT_TRUE(waiting) << "the second clerk's call never stood at the header's lock";
    // The line named is the import's first, 910 + 1 = 911, as in the refusal of a second
    // processing on a single connection.
    EXPECT_TRUE(first.withoutPrefix(refusal).startsWith(
        QStringLiteral("A importação EPTA %1 já foi processada: a linha %2 já possui a requisição ")
            .arg(key)
            .arg(key + 1)))
        << refusal.toStdString();
    // Five requisitions, one per line; had both calls gone through there would be more than the
    // import has lines.
    EXPECT_EQ(first.serverRows(
                  QStringLiteral("SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO R "
                                 "JOIN VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM L "
                                 "ON L.ID_IMPORTACAO_DADOS_EPTA_ITEM = R.ID_IMPORTACAO_DADOS_EPTA_ITEM "
                                 "WHERE L.ID_IMPORTACAO_DADOS_EPTA = %1")
                      .arg(key)),
              QString::number(cleanImport().size()));
    // The state set by the first clerk stands: the refused call and its rollback did not change
    // the header.
    EXPECT_EQ(first.serverRows(QStringLiteral("SELECT SITUACAO FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA "
                                              "WHERE ID_IMPORTACAO_DADOS_EPTA = %1")
                                   .arg(key)),
              QStringLiteral("R"));
}

} // namespace
