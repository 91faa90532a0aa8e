#include "ErpEngineDatabase.h"

#include "erpdb/ServerDb.h"

#include <QCryptographicHash>
#include <QStringList>

namespace testsupport {

using platform::db::OdbcDriver;

namespace {

// The file through the SQLite ODBC driver as the host opens it: the ERP's routines come from erpdb's
// extension, foreign keys are enforced, a missing file is not made up.
QString sqliteOdbcConnectionString(const QString& file) {
    return QStringLiteral(
               "Driver=%1;Database=%2;LoadExt=%3;SyncPragma=NORMAL;FKSupport=1;NoCreat=1;Timeout=5000")
        .arg(QStringLiteral(SQLITE_ODBC_DRIVER), file, QStringLiteral(ERPDB_EXTENSION_PATH));
}

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('\'') + name + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

// The database that remembers which text of the ERP's schemas the server holds, so the suites' processes
// (CTest runs each test in one of its own) install it once and not per test. Only EPTA_TESTE_ databases may
// be made by the tests' login.
const QString InstalledMark = QStringLiteral("EPTA_TESTE_ERP_INSTALADO");

QString digestOfTheOracleText() {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& name : erpdb::oracleScriptNames()) {
        hash.addData(name.toUtf8());
        hash.addData(erpdb::oracleScript(name).toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Whether the server holds every ERP schema, installed from this very text.
bool installed(platform::db::Connection& connection, const QString& digest) {
    const QStringList schemas = erpdb::serverSchemas();
    const auto present = connection.select(
        QStringLiteral(
            "SELECT COUNT(*) FROM INFORMATION_SCHEMA.SCHEMATA WHERE UPPER(SCHEMA_NAME) IN (%1, '%2')")
            .arg(quotedList(schemas), InstalledMark));
    if (present.rows.at(0).value(0).toInt() != schemas.size() + 1)
        return false;
    const auto mark = connection.select(QStringLiteral("SELECT DIGEST FROM %1.TEXTO").arg(InstalledMark));
    return !mark.rows.empty() && mark.rows.front().value(0).toString() == digest;
}

void install(const ServerDatabase& server, platform::db::Connection& connection) {
    const QString digest = digestOfTheOracleText();
    if (installed(connection, digest))
        return;
    TempDir folder;
    erpdb::createServerDatabase(server.connectionStringWithPassword(), erpdb::DataSet::Empty,
                                folder.path(QString()), /*replace*/ true);
    connection.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + InstalledMark);
    connection.execute(QStringLiteral("CREATE DATABASE ") + InstalledMark);
    connection.execute(QStringLiteral("CREATE TABLE %1.TEXTO (DIGEST VARCHAR2(64))").arg(InstalledMark));
    connection.execute(QStringLiteral("INSERT INTO %1.TEXTO VALUES ('%2')").arg(InstalledMark, digest));
}

// The triggers a test made to fail a write on purpose (named TESTE_...).
void dropTestTriggers(platform::db::Connection& connection) {
    const auto triggers = connection.select(
        QStringLiteral("SELECT TRIGGER_SCHEMA, TRIGGER_NAME FROM INFORMATION_SCHEMA.TRIGGERS "
                       "WHERE UPPER(TRIGGER_SCHEMA) IN (%1) AND UPPER(TRIGGER_NAME) LIKE 'TESTE%'")
            .arg(quotedList(erpdb::serverSchemas())));
    for (const auto& row : triggers.rows)
        connection.execute(
            QStringLiteral("DROP TRIGGER %1.%2").arg(row.value(0).toString(), row.value(1).toString()));
}

// Every row out of the ERP's tables and every sequence started again: the server as a new file is.
void empty(platform::db::Connection& connection) {
    const auto objects = connection.select(
        QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES "
                       "WHERE UPPER(TABLE_SCHEMA) IN (%1) AND TABLE_TYPE IN ('BASE TABLE', 'SEQUENCE')")
            .arg(quotedList(erpdb::serverSchemas())));
    connection.execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (const auto& row : objects.rows) {
        const QString object = row.value(0).toString() + QLatin1Char('.') + row.value(1).toString();
        if (row.value(2).toString() == QLatin1String("SEQUENCE"))
            connection.execute(QStringLiteral("ALTER SEQUENCE %1 RESTART").arg(object));
        else
            connection.execute(QStringLiteral("DELETE FROM %1").arg(object));
    }
    connection.execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    dropTestTriggers(connection);
}

QString textOf(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return value.toString();
}

// Each row as its values' texts joined by '|'.
QStringList linesOf(const platform::db::ResultSet& result) {
    QStringList lines;
    for (const auto& row : result.rows) {
        QStringList columns;
        for (const QVariant& value : row)
            columns << textOf(value);
        lines << columns.join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace

std::string nameOf(ErpEngine engine) {
    switch (engine) {
    case ErpEngine::Embedded:
        return "embedded";
    case ErpEngine::SqliteOdbc:
        return "sqliteOdbc";
    case ErpEngine::Server:
        return "server";
    }
    return "?";
}

void ErpEngineDatabase::open(ErpEngine engine, erpdb::DataSet dataSet) {
    m_engine = engine;
    db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
    switch (engine) {
    case ErpEngine::Embedded:
        data = std::make_unique<erpdb::DataSetBuilder>(dir.path(QStringLiteral("erp.db")), dataSet);
        db->attach({QStringLiteral("sqlite3"), data->handle()});
        break;
    case ErpEngine::SqliteOdbc: {
        const QString file = dir.path(QStringLiteral("erp.db"));
        data = std::make_unique<erpdb::DataSetBuilder>(file, dataSet);
        const auto outside = OdbcDriver::connect(sqliteOdbcConnectionString(file));
        m_outside = std::make_unique<platform::db::OdbcConnection>(outside.dbc, outside.env);
        m_handles = OdbcDriver::connect(sqliteOdbcConnectionString(file));
        db->attach({QStringLiteral("odbc"), m_handles.dbc});
        break;
    }
    case ErpEngine::Server: {
        EPTA_REQUIRE_SERVER(m_server);
        m_outside = m_server->connect();
        try {
            if (dataSet == erpdb::DataSet::Demo)
                erpdb::createServerDatabase(m_server->connectionStringWithPassword(), erpdb::DataSet::Demo,
                                            dir.path(QStringLiteral(".")), /*replace*/ true);
            else
                install(*m_server, *m_outside);
        } catch (const erpdb::Error& error) {
            GTEST_FAIL() << "the ERP's database could not be installed on the server: "
                         << error.message().toStdString() << " " << error.engineText().toStdString();
        }
        if (dataSet != erpdb::DataSet::Demo)
            empty(*m_outside);
        data = std::make_unique<erpdb::DataSetBuilder>(*m_outside);
        m_handles = OdbcDriver::connect(m_server->connectionStringWithPassword());
        db->attach({QStringLiteral("odbc"), m_handles.dbc});
        break;
    }
    }
    db->setTraceHandler(log.handler());
}

void ErpEngineDatabase::close() {
    // Left on the server, a test's trigger would fail the next suite's writes (the next test of these suites
    // drops it too, should this test have stopped before).
    if (onServer() && m_outside)
        dropTestTriggers(*m_outside);
    // The host's connections outlive the library's hold on them.
    db.reset();
    OdbcDriver::disconnect(m_handles);
    m_handles = {};
    m_committed.reset();
    data.reset();
    m_outside.reset();
}

void ErpEngineDatabase::outside(const std::function<void(platform::db::Connection&)>& use) {
    if (m_outside) {
        use(*m_outside);
        return;
    }
    platform::db::Database embedded(QStringLiteral("Conferencia"));
    embedded.attach({QStringLiteral("sqlite3"), data->handle()});
    use(embedded.connection());
}

void ErpEngineDatabase::execute(const QString& sql, const platform::db::ParamList& params) {
    outside([&](platform::db::Connection& connection) { connection.execute(sql, params); });
}

void ErpEngineDatabase::setCompany(int company) {
    platform::db::ParamList params;
    params.add(QStringLiteral("EMPRESA"), company, platform::db::ParamKind::Number);
    db->connection().execute(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:EMPRESA); END;"), params);
}

QStringList ErpEngineDatabase::committedRows(const QString& sql, const platform::db::ParamList& params) {
    platform::db::ResultSet result;
    if (m_outside) {
        result = m_outside->select(sql, params);
        // Nothing of the reading is kept open: the next read sees what was committed since.
        if (m_outside->inTransaction())
            m_outside->commit();
    } else {
        if (!m_committed)
            m_committed.emplace(erpdb::openDatabase(dir.path(QStringLiteral("erp.db"))));
        platform::db::Database reader(QStringLiteral("ConferenciaConfirmada"));
        reader.attach({QStringLiteral("sqlite3"), m_committed->handle()});
        result = reader.connection().select(sql, params);
    }
    const QStringList lines = linesOf(result);
    return lines;
}

QString ErpEngineDatabase::rows(const QString& sql) {
    platform::db::ResultSet result;
    outside([&](platform::db::Connection& connection) { result = connection.select(sql); });
    const QStringList lines = linesOf(result);
    return lines.join(QLatin1Char('\n'));
}

} // namespace testsupport
