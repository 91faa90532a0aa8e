#include "HostDatabase.h"

#include "HostOptions.h"
#include "platform/db/DbError.h"
#include "platform/db/OdbcDriver.h"
#include "platform/db/OdbcPassword.h"
#include "platform/db/SqliteDriver.h"
#include "shared/ServerErrorWording.h"

#include <QFileInfo>
#include <QList>
#include <QPair>
#include <stdexcept>

namespace {

// One row per parameter, as the host's database layer hands them over.
void writeParameters(platform::db::Connection& db, const QList<QPair<QString, QString>>& parameters) {
    int position = 0;
    for (const auto& [name, value] : parameters) {
        platform::db::ParamList params;
        params.add(QStringLiteral("NOME"), QStringLiteral("*BDE*") + name, platform::db::ParamKind::Text);
        params.add(QStringLiteral("VALOR"), value, platform::db::ParamKind::Text);
        params.add(QStringLiteral("POSICAO"), ++position, platform::db::ParamKind::Number);
        db.execute(QStringLiteral("INSERT INTO VELDA.VELDA_SESSION (NAME, C_VALUE, N_VALUE) "
                                  "VALUES (:NOME, :VALOR, :POSICAO)"),
                   params);
    }
}

} // namespace

// The host's ODBC connection: connected through the driver manager here, disconnected when the host ends
// (the library leaves it connected).
class HostDatabase::OdbcSession {
public:
    explicit OdbcSession(const QString& connectionString) {
        try {
            m_handles = platform::db::OdbcDriver::connect(connectionString);
        } catch (const platform::db::DatabaseError& e) {
            // The server's reason in the clerk's words, when it is one a clerk can act on; the driver's own
            // text after it, for whoever sets the connection up.
            const std::optional<QString> reason =
                shared::ServerErrorWording::wordRefusedConnection(e.message());
            throw std::runtime_error(
                (QStringLiteral("Não foi possível conectar ao banco de dados pela conexão ODBC: ") +
                 (reason ? *reason + QStringLiteral("\nMensagem técnica: ") + e.message() : e.message()))
                    .toStdString());
        }
    }
    ~OdbcSession() { platform::db::OdbcDriver::disconnect(m_handles); }
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;
    void* handle() const { return m_handles.dbc; }

private:
    platform::db::OdbcDriver::Handles m_handles;
};

HostDatabase::HostDatabase(const HostOptions& options) {
    std::unique_ptr<platform::db::Connection> connection;
    QString serverName;
    if (options.odbc.isEmpty()) {
        serverName = QFileInfo(options.database).absoluteFilePath();
        m_file.emplace(erpdb::openDatabase(serverName));
        m_file->setCompany(options.company);
        m_file->setUser(options.user);
        connection = platform::db::SqliteDriver::instance().attach(m_file->handle());
    } else {
        // The session's user is the data source's login; the company is set through the ERP's package.
        serverName = options.odbc;
        m_odbc = std::make_unique<OdbcSession>(OdbcPassword::addTo(
            options.odbc, OdbcPassword::fromEnvironment(QProcessEnvironment::systemEnvironment())));
        connection = platform::db::OdbcDriver::instance().attach(m_odbc->handle());
        platform::db::ParamList company;
        company.add(QStringLiteral("EMPRESA"), options.company, platform::db::ParamKind::Number);
        connection->execute(QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:EMPRESA); END;"), company);
    }
    writeParameters(*connection, {{QStringLiteral("LANGUAGE"), options.language},
                                  {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)},
                                  {QStringLiteral("SERVER NAME"), serverName},
                                  {QStringLiteral("USER NAME"), options.user}});
}

HostDatabase::~HostDatabase() = default;

platform::db::NativeHandle HostDatabase::handle() const {
    return {QString::fromLatin1(clientApi()), nativeHandle()};
}

void* HostDatabase::nativeHandle() const {
    return m_odbc ? m_odbc->handle() : static_cast<void*>(m_file->handle());
}
