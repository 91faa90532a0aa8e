// epta-host and the plug-in on a connection opened through unixODBC: the SQLite ODBC driver, named by its
// file in the connection string (no odbcinst.ini entry needed), on an erpdb file with the erpdb extension
// loaded by the driver, so the same server-side routines run behind ODBC.

#include "PluginLibrary.h"
#include "epta/epta.h"
#include "erpdb/ErpDb.h"
#include "platform/db/Connection.h"
#include "platform/db/OdbcDriver.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <sqlite3.h>

using testsupport::ModalDriver;

namespace {

QString connectionString(const QString& file) {
    return QStringLiteral("Driver=%1;Database=%2;LoadExt=%3;Timeout=2000")
        .arg(QStringLiteral(SQLITE_ODBC_DRIVER), file, QStringLiteral(ERPDB_EXTENSION_PATH));
}

struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

HostRun host(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(EPTA_HOST_PATH), arguments);
    HostRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("epta-host did not finish");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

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
    const double now = 2440587.5 + double(QDateTime::currentSecsSinceEpoch()) / 86400.0;
    for (const char* table : {"VELDA_FRO.IMPORTACAO_DADOS_EPTA", "VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM",
                              "VELDA_MAT.REQUISICAO"}) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QByteArray("SELECT * FROM \"") + table + "\" ORDER BY 1, 2";
        if (sqlite3_prepare_v2(connection.handle(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return {QString::fromUtf8(sqlite3_errmsg(connection.handle()))};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row{QString::fromLatin1(table)};
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_FLOAT &&
                    std::abs(sqlite3_column_double(stmt, c) - now) < 1)
                    row << QStringLiteral("agora");
                else if (sqlite3_column_type(stmt, c) == SQLITE_NULL)
                    row << QStringLiteral("<null>");
                else
                    row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            }
            all << row.join(QLatin1Char('|'));
        }
        sqlite3_finalize(stmt);
    }
    return all;
}

QString scalar(const QString& db, const QString& sql) {
    return erpdb::openDatabase(db).scalar(sql);
}

TEST(OdbcHost, ImportsAndProcessesAsTheNativeDriverDoesRowForRow) {
    testsupport::TempDir dir;
    const QString native = dir.path(QStringLiteral("native.db"));
    const QString odbc = dir.path(QStringLiteral("odbc.db"));
    erpdb::createDatabase(native, erpdb::DataSet::Demo);
    erpdb::createDatabase(odbc, erpdb::DataSet::Demo);
    const QString clean = dir.path(QStringLiteral("epta/abast_demo.txt"));
    const QString errors = dir.path(QStringLiteral("epta/abast_erros.txt"));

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
    EXPECT_GT(expected.size(), 14);
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "row " << i;

    // Back to 'C' through the screens, with the plug-in on an ODBC handle opened here.
    const auto handles = platform::db::OdbcDriver::connect(connectionString(odbc));
    {
        auto session = platform::db::OdbcDriver::instance().attach(handles.dbc);
        session->execute(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(1); END;"));
    }
    PluginLibrary plugin(QStringLiteral(EPTA_PLUGIN_PATH));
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
        auto session = platform::db::OdbcDriver::instance().attach(handles.dbc);
        EXPECT_EQ(
            session->select(QStringLiteral("SELECT COUNT(*) FROM VELDA_MAT.REQUISICAO")).rows.at(0).at(0),
            QVariant(0.0));
    }
    platform::db::OdbcDriver::disconnect(handles);
    EXPECT_EQ(scalar(odbc, QStringLiteral(
                               "SELECT GROUP_CONCAT(SITUACAO) FROM (SELECT SITUACAO FROM "
                               "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" ORDER BY ID_IMPORTACAO_DADOS_EPTA)")),
              QStringLiteral("C,P"));
}

TEST(OdbcHost, BadConnectionsSayWhyInPortugueseAndLeaveNothingHalfWritten) {
    testsupport::TempDir dir;
    const QString db = dir.path(QStringLiteral("demo.db"));
    erpdb::createDatabase(db, erpdb::DataSet::Demo);
    const QString sample = dir.path(QStringLiteral("epta/abast_demo.txt"));

    // A data source that does not exist.
    const HostRun missing = host({QStringLiteral("import"), sample, QStringLiteral("--odbc"),
                                  QStringLiteral("DSN=NaoExiste;PWD=segredo")});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(
        missing.err.contains(QStringLiteral("Não foi possível conectar ao banco de dados pela conexão ODBC")))
        << missing.err.toStdString();
    EXPECT_FALSE(missing.err.contains(QStringLiteral("segredo")));

    // A database file that cannot be reached (the SQLite driver takes no password; a missing folder is what
    // it refuses at connection time).
    const HostRun unreachable = host({QStringLiteral("import"), sample, QStringLiteral("--odbc"),
                                      connectionString(dir.path(QStringLiteral("nao/existe/demo.db")))});
    EXPECT_NE(unreachable.exitCode, 0);
    EXPECT_FALSE(unreachable.err.isEmpty());

    // The file locked by another writer for the whole load: nothing is written, and the next run works.
    {
        erpdb::Connection locker = erpdb::openDatabase(db);
        ASSERT_EQ(sqlite3_exec(locker.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        const HostRun locked = import(sample, db, true, true);
        // It must end by itself with its message, not be stopped by this test.
        EXPECT_NE(locked.err, QStringLiteral("epta-host did not finish")) << locked.out.toStdString();
        EXPECT_NE(locked.exitCode, 0) << locked.out.toStdString();
        EXPECT_FALSE(locked.err.isEmpty() && locked.out.isEmpty());
        sqlite3_exec(locker.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\"")),
              QStringLiteral("0"));
    const HostRun after = import(sample, db, true, true);
    EXPECT_EQ(after.exitCode, 0) << after.out.toStdString() << after.err.toStdString();
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")),
              QStringLiteral("14"));
}

} // namespace
