// epta-host and the plug-in on a connection opened through unixODBC: the SQLite ODBC driver, named by its
// file in the connection string (no odbcinst.ini entry needed), on an erpdb file with the erpdb extension
// loaded by the driver, so the same server-side routines run behind ODBC.

#include "PluginLibrary.h"
#include "epta/epta.h"
#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"
#include "platform/db/Connection.h"
#include "platform/db/OdbcDriver.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>
#include <sqlite3.h>

using testsupport::ModalDriver;

namespace {

// The data source set up as the native host opens the file: synchronous=NORMAL, foreign keys enforced, no
// empty database made up for a missing file, and a short busy timeout (the driver's own is 100 s).
QString connectionString(const QString& file) {
    // The three values are filled in by one call, so a percent sign in a path isn't taken for a
    // placeholder. Another test cuts out LoadExt together with the semicolon behind it and one
    // appends a further setting, so LoadExt must not come last and the string ends without a
    // semicolon.
    return QStringLiteral(
               "Driver=%1;Database=%2;LoadExt=%3;SyncPragma=NORMAL;FKSupport=1;NoCreat=1;Timeout=2000")
        .arg(QStringLiteral(SQLITE_ODBC_DRIVER), file, QStringLiteral(ERPDB_EXTENSION_PATH));
}

// What one run of the host left behind. The exit code stays at -1 unless the process ended
// normally, which keeps a crash or a timeout apart from the host's own codes.
struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the host to its end and collects its output. The display variables are removed from a
// passed environment too, so a caller only has to set what its case is about.
HostRun host(const QStringList& arguments,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    // No display of any kind: a window the host tried to open would end it.
    QProcessEnvironment withoutDisplay = environment;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        withoutDisplay.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(withoutDisplay);
    process.start(QStringLiteral(EPTA_HOST_PATH), arguments);
    HostRun run;
    // A process that overruns is killed and waited for, so that no running child is left when the
    // QProcess is destroyed. The caller sees -1 and the text in err.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("epta-host did not finish");
        return run;
    }
    // After a crash QProcess has no meaningful exit code, so the status is asked first.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Builds the command line both drivers share: only the option and its value differ between --db
// with a file and --odbc with a connection string, so differing results can be put down to the
// driver.
HostRun import(const QString& sample, const QString& db, bool odbc, bool process) {
    QStringList arguments{QStringLiteral("import"), sample};
    arguments << (odbc ? QStringLiteral("--odbc") : QStringLiteral("--db"))
              << (odbc ? connectionString(db) : db);
    if (process)
        arguments << QStringLiteral("--process");
    return host(arguments);
}

// Every row of the integration's and the requisitions' tables, in key order. A date-time within a day of
// now is the run's own clock (SYSDATE), which two runs cannot share: it reads "agora".
QStringList rows(const QString& db) {
    erpdb::Connection connection = erpdb::openDatabase(db);
    QStringList all;
    // The current time as a Julian day: 2440587.5 is the start of 1970 and 86400 seconds make a
    // day, so 43200 seconds after that start would give 2440588.0.
    const double now = 2440587.5 + double(QDateTime::currentSecsSinceEpoch()) / 86400.0;
    for (const char* table : {"VELDA_FRO.IMPORTACAO_DADOS_EPTA", "VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM",
                              "VELDA_MAT.REQUISICAO"}) {
        sqlite3_stmt* stmt = nullptr;
        // Sorting by the first two columns gives both databases the same row order, without which
        // a comparison by position would mean nothing.
        const QByteArray sql = QByteArray("SELECT * FROM \"") + table + "\" ORDER BY 1, 2";
        // A failed query is returned as the only row, with the engine's text, so it shows up in
        // the caller's comparison. Nothing needs releasing here, as a failed prepare leaves the
        // statement null.
        if (sqlite3_prepare_v2(connection.handle(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return {QString::fromUtf8(sqlite3_errmsg(connection.handle()))};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row{QString::fromLatin1(table)};
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // Only floating-point values within one day of now are masked. Older dates, such
                // as those taken from the sample file, are still compared exactly.
                if (sqlite3_column_type(stmt, c) == SQLITE_FLOAT &&
                    std::abs(sqlite3_column_double(stmt, c) - now) < 1)
                    row << QStringLiteral("agora");
                else if (sqlite3_column_type(stmt, c) == SQLITE_NULL)
                    row << QStringLiteral("<null>");
                else
                    row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            }
            // The table name leads the row, so a mismatch says where it comes from and equal
            // values in different tables don't match by chance.
            all << row.join(QLatin1Char('|'));
        }
        sqlite3_finalize(stmt);
    }
    return all;
}

// Opens a connection of its own for the one query, so it sees what was committed to the file and
// not the state of a session under test.
QString scalar(const QString& db, const QString& sql) {
    return erpdb::openDatabase(db).scalar(sql);
}

// Applies the same two imports to two equal databases, one per driver, and expects equal output,
// exit codes and rows. The undo then runs only on the ODBC database, with the plug-in attached to
// a handle opened by the test.
TEST(OdbcHost, ImportsAndProcessesAsTheNativeDriverDoesRowForRow) {
    testsupport::TempDir dir;
    const QString native = dir.path(QStringLiteral("native.db"));
    const QString odbc = dir.path(QStringLiteral("odbc.db"));
    erpdb::createDatabase(native, erpdb::DataSet::Demo);
    erpdb::createDatabase(odbc, erpdb::DataSet::Demo);
    const QString clean = dir.path(QStringLiteral("epta/abast_demo.txt"));
    const QString errors = dir.path(QStringLiteral("epta/abast_erros.txt"));

    // The order of imports is the same on both sides, because generated ids and the row comparison
    // depend on it.
    const HostRun cleanNative = import(clean, native, false, true);
    const HostRun cleanOdbc = import(clean, odbc, true, true);
    EXPECT_EQ(cleanOdbc.exitCode, 0) << cleanOdbc.out.toStdString() << cleanOdbc.err.toStdString();
    EXPECT_TRUE(cleanOdbc.out.contains(QStringLiteral("situação R, linhas 14, com erro 0, processadas 14")))
        << cleanOdbc.out.toStdString();
    EXPECT_EQ(cleanOdbc.out, cleanNative.out);

    const HostRun errorsNative = import(errors, native, false, false);
    const HostRun errorsOdbc = import(errors, odbc, true, false);
    EXPECT_NE(errorsOdbc.exitCode, 0);
    EXPECT_TRUE(errorsOdbc.out.contains(QStringLiteral("situação P"))) << errorsOdbc.out.toStdString();
    // The progress log carries every line's message: the same texts, in the same order.
    EXPECT_EQ(errorsOdbc.out, errorsNative.out);
    EXPECT_EQ(errorsOdbc.exitCode, errorsNative.exitCode);

    const QStringList expected = rows(native);
    const QStringList actual = rows(odbc);
    // The clean sample alone leaves 14 requisitions, plus its import and item rows. The check
    // rules out two results that agree only because both are nearly empty or hold the same error
    // text.
    EXPECT_GT(expected.size(), 14);
    // Must be an ASSERT: the loop below indexes both lists by the length of one.
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "row " << i;

    // Back to 'C' through the screens, with the plug-in on an ODBC handle opened here.
    const auto handles = platform::db::OdbcDriver::connect(connectionString(odbc));
    {
        // The company belongs to the connection's session, so it is set on the very handle the
        // plug-in gets. The inner block ends this session object before the plug-in starts to work
        // on the handle.
        auto session = platform::db::OdbcDriver::instance().attach(handles.dbc);
        session->execute(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(1); END;"));
    }
    PluginLibrary plugin(QStringLiteral(EPTA_PLUGIN_PATH));
    // The type string tells the plug-in how to read the pointer: here it is an ODBC connection
    // handle, not a sqlite3 one.
    const EptaDbHandle handle{"odbc", handles.dbc};
    plugin.DBSync(nullptr, &handle, nullptr);
    plugin.Ex_F_IntegracaoEPTA(nullptr, 0);
    QWidget* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_IntegracaoEPTA") && w->isVisible())
            main = w;
    ASSERT_NE(main, nullptr);
    auto* grid = main->findChild<QAbstractItemView*>(QStringLiteral("cxGridImportacoesDBBandedTableView1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    grid->setCurrentIndex(grid->model()->index(1, 0)); // the processed one, the older
    QString answered;
    // The confirmation opens from within the detail window, so its driver is created in the
    // callback, before the click that blocks on it. The accepting button is found by role and not
    // by label.
    ModalDriver detailDriver(
        [&](QWidget* detail) {
            ModalDriver confirm([&](QWidget* box) {
                auto* message = qobject_cast<QMessageBox*>(box);
                ASSERT_NE(message, nullptr);
                answered = message->text();
                for (QAbstractButton* b : message->buttons())
                    if (message->buttonRole(b) == QMessageBox::AcceptRole)
                        b->click();
            });
            detail->findChild<QAbstractButton*>(QStringLiteral("B_Processar"))->click();
            detail->findChild<QAbstractButton*>(QStringLiteral("B_Sair"))->click();
        },
        QStringLiteral("F_IntegracaoEPTADetalhe"), 60000);
    main->findChild<QAbstractButton*>(QStringLiteral("B_Alterar"))->click();
    EXPECT_TRUE(detailDriver.acted());
    EXPECT_EQ(answered, QStringLiteral("Deseja Cancelar os Registros Processados?"));
    plugin.LibExit();
    // LibExit leaves the host's connection as it was: still connected and usable.
    {
        // A new session is attached to the same handle, which would fail had LibExit closed the
        // connection. The count comes through this driver as a floating-point number, hence the
        // 0.0.
        auto session = platform::db::OdbcDriver::instance().attach(handles.dbc);
        EXPECT_EQ(
            session->select(QStringLiteral("SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO")).rows.at(0).at(0),
            QVariant(0.0));
    }
    // Comes after the last session's block has ended, since the sessions work on this handle. The
    // final query then reads the file through a separate native connection.
    platform::db::OdbcDriver::disconnect(handles);
    EXPECT_EQ(scalar(odbc, QStringLiteral(
                               "SELECT GROUP_CONCAT(SITUACAO) FROM (SELECT SITUACAO FROM "
                               "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" ORDER BY ID_IMPORTACAO_DADOS_EPTA)")),
              QStringLiteral("C,P"));
}

// The widest number fields of a file, through the driver as through the native one: a 17-digit totalizer and
// a 19-digit attendant are stored digit for digit; a totalizer the database cannot keep exactly is refused
// with the column's precision message.
TEST(OdbcHost, LongNumbersAreStoredDigitForDigitOrRefusedAsOnTheNativeDriver) {
    // Patches two fields of a real sample line to build the extreme values, imports the results
    // through both drivers, and compares output, exit codes and stored rows.
    testsupport::TempDir dir;
    const QString native = dir.path(QStringLiteral("native.db"));
    const QString odbc = dir.path(QStringLiteral("odbc.db"));
    erpdb::createDatabase(native, erpdb::DataSet::Demo);
    erpdb::createDatabase(odbc, erpdb::DataSet::Demo);
    QFile clean(dir.path(QStringLiteral("epta/abast_demo.txt")));
    ASSERT_TRUE(clean.open(QIODevice::ReadOnly));
    // Drops the carriage return and line feed, which withFields puts back after patching.
    const QByteArray first = clean.readLine().chopped(2);
    const auto withFields = [&first](const char* attendant, const char* totalizer) {
        QByteArray line = first;
        // The file has fixed columns, so a replacement must be as long as the field it fills: 19
        // bytes at offset 98 and 20 at offset 182. A shorter or longer first value would shift the
        // second field and everything behind it.
        line.replace(98, 19, attendant).replace(182, 20, totalizer);
        return line + "\r\n";
    };
    // The file is flushed and closed when the local QFile goes out of scope, before the host reads
    // it. EXPECT is used because ASSERT can't appear in a function that returns a value.
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile file(dir.path(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The same totalizer is written twice, padded with blanks in the first line and with zeros in
    // the second, and must be read as the same number. The attendant of the second line uses all
    // 19 digits and still fits a signed 64-bit integer.
    const QString longNumbers =
        write("longos.txt", withFields("0000000000000000102", "   12345678901234567") +
                                withFields("1234567890123456789", "00012345678901234567"));
    // The integer part, 12345678901234567, is already above 2^53 = 9007199254740992. With ",50"
    // behind it the value is no 64-bit integer and no exact double either, so storing it would
    // change digits.
    const QString fraction = write("fracao.txt", withFields("0000000000000000102", "12345678901234567,50"));
    // Both files go into the same pair of databases, one after the other, so the rows compared at
    // the end reflect both runs.
    for (const QString& file : {longNumbers, fraction}) {
        const HostRun viaNative = import(file, native, false, false);
        const HostRun viaOdbc = import(file, odbc, true, false);
        EXPECT_EQ(viaOdbc.out, viaNative.out) << viaOdbc.err.toStdString();
        EXPECT_EQ(viaOdbc.exitCode, viaNative.exitCode);
        if (file == fraction) {
            EXPECT_TRUE(viaOdbc.out.contains(QStringLiteral(
                "Valor com mais dígitos do que o banco de dados guarda sem alterá-los na coluna "
                "VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM.ENCERRANTE_BOMBA (NUMBER(20,3)).")))
                << viaOdbc.out.toStdString();
        }
    }
    const QString storedSql = QStringLiteral(
        "SELECT group_concat(CODIGO_FRENTISTA || ' ' || ENCERRANTE_BOMBA, ' | ') FROM (SELECT * FROM "
        "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" ORDER BY ID_IMPORTACAO_DADOS_EPTA_ITEM)");
    // Two items and no third: the refused line left no row. Leading zeros and blanks are gone,
    // which is why the first attendant reads 102.
    EXPECT_EQ(scalar(odbc, storedSql),
              QStringLiteral("102 12345678901234567 | 1234567890123456789 12345678901234567"));
    EXPECT_EQ(rows(odbc), rows(native));
}

// The company number is checked by the database's foreign key and not by the host, so this depends
// on FKSupport=1 in the connection string; without it the ODBC run would accept company 99.
TEST(OdbcHost, AnUnknownCompanyIsRefusedAsOnTheNativeDriver) {
    testsupport::TempDir dir;
    const QString native = dir.path(QStringLiteral("native.db"));
    const QString odbc = dir.path(QStringLiteral("odbc.db"));
    erpdb::createDatabase(native, erpdb::DataSet::Demo);
    erpdb::createDatabase(odbc, erpdb::DataSet::Demo);
    const QString sample = dir.path(QStringLiteral("epta/abast_demo.txt"));
    const QStringList company{QStringLiteral("--company"), QStringLiteral("99")};
    const HostRun viaNative =
        host(QStringList{QStringLiteral("import"), sample, QStringLiteral("--db"), native} + company);
    const HostRun viaOdbc =
        host(QStringList{QStringLiteral("import"), sample, QStringLiteral("--odbc"), connectionString(odbc)} +
             company);
    EXPECT_NE(viaOdbc.exitCode, 0);
    EXPECT_TRUE(viaOdbc.out.contains(QStringLiteral("FOREIGN KEY constraint failed")))
        << viaOdbc.out.toStdString();
    EXPECT_EQ(viaOdbc.out, viaNative.out);
    // Also compares what a refused import leaves in the tables, not just what it prints.
    EXPECT_EQ(rows(odbc), rows(native));
}

// Each case breaks one part of the connection setup and expects its own message on standard error.
// After all of them the good database must hold no import and no new database file may have
// appeared.
TEST(OdbcHost, BadConnectionsSayWhyInPortugueseAndLeaveNothingBehind) {
    testsupport::TempDir dir;
    const QString db = dir.path(QStringLiteral("demo.db"));
    erpdb::createDatabase(db, erpdb::DataSet::Demo);
    const QString sample = dir.path(QStringLiteral("epta/abast_demo.txt"));
    const QString openPasswordFile = dir.path(QStringLiteral("senha.txt"));
    {
        QFile file(openPasswordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("segredo\n");
        // Read permission for others is what the case is about: the host has to refuse the file
        // because of its mode, although the content is usable.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    // The codes separate two kinds of failure: 2 for a command line the host rejects, 1 for a
    // connection that can't be made or used.
    struct Case {
        const char* name;
        QString connection;
        const char* variable; // password setting given to the host, if any
        QString value;
        int exitCode;
        const char* message;
    } cases[] = {
        {"data source that does not exist", QStringLiteral("DSN=NaoExiste;UID=VELDA"), "EPTA_ODBC_PASSWORD",
         QStringLiteral("segredo"), 1, "Não foi possível conectar ao banco de dados pela conexão ODBC"},
        {"database file that does not exist", connectionString(dir.path(QStringLiteral("nao-existe.db"))),
         "EPTA_ODBC_PASSWORD", QStringLiteral("segredo"), 1,
         "Não foi possível conectar ao banco de dados pela conexão ODBC"},
        {"password on the command line",
         connectionString(db) + QStringLiteral(";PWD=segredo"),
         nullptr,
         {},
         2,
         "A senha não pode ir na linha de comando"},
        {"password file others can read", connectionString(db), "EPTA_ODBC_PASSWORD_FILE", openPasswordFile,
         1, "somente o seu dono pode ler"},
        // The engine's English reaches no one: the missing routines are named, the engine's text kept.
        {"data source without the ERP's routines",
         QString(connectionString(db)).remove(QRegularExpression(QStringLiteral("LoadExt=[^;]*;"))),
         nullptr,
         {},
         1,
         "A rotina VELDA.PKG_VELDA.SET_EMPRESA não existe neste banco de dados. As rotinas do banco de dados "
         "ERP vêm da extensão erpdb: numa fonte de dados ODBC do SQLite, ela é carregada por LoadExt na "
         "cadeia "
         "de conexão.\nMensagem técnica: no such function: VELDA.PKG_VELDA.SET_EMPRESA"},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both settings are cleared first, so a value from the surrounding environment can't
        // decide a case; a null variable then really means no password setting.
        environment.remove(QStringLiteral("EPTA_ODBC_PASSWORD"));
        environment.remove(QStringLiteral("EPTA_ODBC_PASSWORD_FILE"));
        if (c.variable)
            environment.insert(QString::fromLatin1(c.variable), c.value);
        const HostRun run =
            host({QStringLiteral("import"), sample, QStringLiteral("--odbc"), c.connection}, environment);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << c.name << "\n"
                                                                    << run.err.toStdString();
        // Checked in all the cases, whichever way the password was passed in: it must not appear
        // in messages or in output.
        EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("segredo"))) << c.name;
    }
    // NoCreat=1 is what keeps SQLite from making an empty database when the named file is missing.
    EXPECT_FALSE(QFileInfo::exists(dir.path(QStringLiteral("nao-existe.db"))));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("0"));
}

// A load of a large file through ODBC, and what happens to the database file while it runs.
class OdbcHostMidLoad : public ::testing::Test {
protected:
    // The file has 3000 lines, enough for the load to be still under way when the tests step in;
    // the checks on a partial load rely on that number.
    void SetUp() override {
        erpdb::createDatabase(db, erpdb::DataSet::Demo);
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(erpdb::generateSupplyFile(3000, 1, 11));
    }
    // Starts the load and waits until some of its lines are in the database.
    void startLoad() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        // Started without waiting for the end, unlike host(), because the tests interfere while
        // the load runs.
        process.start(QStringLiteral(EPTA_HOST_PATH),
                      {QStringLiteral("import"), large, QStringLiteral("--odbc"), connectionString(db),
                       QStringLiteral("--timeout"), QStringLiteral("20")});
        ASSERT_TRUE(process.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // Stops at 20 stored lines, after a minute, or when the host is found to have ended. A
        // count that can't be read is -1 and simply leads to another try.
        while (items() < 20 && waited.elapsed() < 60000 && process.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_GE(items(), 20) << "the load did not start";
    }
    // Waits for the host to end by itself; answers its exit status, -1 when it had to be stopped.
    int finish() {
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        // Both streams are joined because callers look for a text without caring which stream
        // carried it. When the host has to be killed, output stays unset.
        output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    long long items() {
        sqlite3* raw = nullptr;
        long long n = -1;
        // Read-only, so that polling can neither create the file nor write to it while the host is
        // loading.
        if (sqlite3_open_v2(db.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            // Waits up to a second for a lock held by the host's writes, so that a short overlap
            // doesn't turn into a failed count.
            sqlite3_busy_timeout(raw, 1000);
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\"", -1,
                                   &stmt, nullptr) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW)
                n = sqlite3_column_int64(stmt, 0);
            // Finalizing a null statement does nothing, and SQLite expects a close even after a
            // failed open, so both calls are made on every path.
            sqlite3_finalize(stmt);
        }
        sqlite3_close(raw);
        return n;
    }

    // The three paths are built from dir, so it has to be declared first. The process comes after
    // it and is destroyed earlier; destroying a QProcess kills a host that is still running.
    testsupport::TempDir dir;
    QString db = dir.path(QStringLiteral("demo.db"));
    QString large = dir.path(QStringLiteral("abast_3000.txt"));
    QString sample = dir.path(QStringLiteral("epta/abast_demo.txt"));
    QProcess process;
    QString output;
};

// Takes the database away from a running load by holding an exclusive lock. The host has to give
// up by itself with code 4 and the engine's message, leaving a partial but sound import that
// doesn't hinder the next run.
TEST_F(OdbcHostMidLoad, AFileLockedByAnotherWriterEndsTheRunWithTheDatabasesTextAndTheNextRunWorks) {
    startLoad();
    {
        erpdb::Connection locker = erpdb::openDatabase(db);
        // The host is writing at this moment, so the exclusive lock may not be free at once; the
        // locker waits up to ten seconds for it.
        sqlite3_busy_timeout(locker.handle(), 10000);
        ASSERT_EQ(sqlite3_exec(locker.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // The lock is held until the host has ended, which forces its waits to run out. The
        // rollback comes before the assertions, so a failure doesn't leave the lock in place.
        const int exitCode = finish();
        sqlite3_exec(locker.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        ASSERT_NE(exitCode, -1) << "the host did not end by itself";
        EXPECT_EQ(exitCode, 4) << output.toStdString();
    }
    EXPECT_TRUE(output.contains(QStringLiteral("[Erro técnico] database is locked"))) << output.toStdString();
    // What was written is whole: every stored line is a line of the file, the import is left pending (not
    // 'I'), and the file is sound.
    const long long stored = items();
    // More than none and fewer than all 3000 proves that the lock hit the load in the middle, not
    // before its start or after its end.
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 3000);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
              QStringLiteral("P"));
    EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // Uses the small sample on the same file: its full success shows that no lock or half-open
    // transaction outlived the first host.
    const HostRun next = import(sample, db, true, true);
    EXPECT_EQ(next.exitCode, 0) << next.out.toStdString() << next.err.toStdString();
    EXPECT_TRUE(next.out.contains(QStringLiteral("situação R, linhas 14, com erro 0, processadas 14")))
        << next.out.toStdString();
}

TEST_F(OdbcHostMidLoad, AFileDeletedUnderTheDriverEndsTheRunAndTheNextRunSaysItIsGone) {
    startLoad();
    // In WAL mode SQLite keeps recent changes and their index in the -wal and -shm files beside
    // the database, so they are removed with it. Removing one that doesn't exist merely fails and
    // is ignored.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(db + QLatin1String(suffix));
    // The driver goes on with the file it holds open (the system keeps a deleted file while it is open); the
    // run must still end by itself.
    ASSERT_NE(finish(), -1) << "the host did not end by itself";
    // Connects anew by path, so this run, unlike the first, notices that the file is gone and ends
    // with code 1.
    const HostRun next = import(sample, db, true, true);
    EXPECT_EQ(next.exitCode, 1);
    EXPECT_TRUE(
        next.err.contains(QStringLiteral("Não foi possível conectar ao banco de dados pela conexão ODBC")))
        << next.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(db)) << "an empty database was made up in its place";
}

} // namespace
