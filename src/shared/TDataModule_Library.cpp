#include "TDataModule_Library.h"

#include "GeneralError.h"
#include "RolePassword.h"
#include "WorkstationSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Param.h"
#include "platform/db/RegionalSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace shared {

namespace {

const QString kDataBase = WorkstationSettings::databaseName();
const QString kSetEmpresa = QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;");
const QString kMaskedRoleStatement = QStringLiteral("SET ROLE VELDA_USER IDENTIFIED BY ***");

void setCompany(platform::db::Connection& connection, double company) {
    platform::db::ParamList params;
    params.add(QStringLiteral("empresa"), company, platform::db::ParamKind::Number);
    connection.execute(kSetEmpresa, params);
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject* parent)
    : TDataModule_Library(QCoreApplication::applicationDirPath(), parent) {}

TDataModule_Library::TDataModule_Library(const QString& localizerFolder, QObject* parent)
    : QObject(parent), Database1(kDataBase), m_localizerFolder(localizerFolder) {
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main.setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main.setLanguages(
        {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")});
    siLangDispatcher_Main.setActiveLanguage(1);
    Database1.setDriverName(QStringLiteral("ORACLE"));
    Database1.afterConnect = [this](platform::db::Database& database) { Database1AfterConnect(&database); };
    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library() {
    // The grids must not ask a localizer that is gone.
    if (platform::i18n::LocalizerFile::installed() == &cxLocalizer)
        platform::i18n::LocalizerFile::install(nullptr);
    // Database1's own destructor closes its datasets and only detaches a host's handle.
}

void TDataModule_Library::DataModuleCreate(QObject*) {
    const QString path = QDir(m_localizerFolder).filePath(QString::fromLatin1(kLocalizerFileName));
    // Without the file the grids keep their built-in texts; that is a normal installation.
    if (!QFileInfo::exists(path))
        return;
    if (!cxLocalizer.load(path))
        throw GeneralError(QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\".").arg(path));
    // The file's second language section is the one the deployment ships for the library's users.
    cxLocalizer.selectLanguage(1);
    cxLocalizer.setActive(true);
    platform::i18n::LocalizerFile::install(&cxLocalizer);
}

void TDataModule_Library::Database1AfterConnect(platform::db::Database* Sender) {
    const platform::db::Database& database = Sender ? *Sender : Database1;
    // Read before any statement runs: without the role the other statements would fail less clearly.
    const QString password = RolePassword::load();

    const QString companyText = database.paramValue(QStringLiteral("DEFAULT COMPANY"));
    const auto company = platform::db::RegionalSettings::current().parseNumber(companyText);

    // On the connection that was opened, not on whichever one the process's session finds under "Data_Base":
    // another module's (another context's) may be registered under that name too.
    platform::db::Connection& connection = database.connection();
    try {
        connection.execute(QStringLiteral("SET ROLE VELDA_USER IDENTIFIED BY ") + password);
    } catch (const platform::db::DatabaseError& error) {
        // The error dialog offers the statement as technical detail; the password must not go with it.
        throw platform::db::DatabaseError(error.message(), error.engineCode(), kMaskedRoleStatement);
    }
    connection.execute(QStringLiteral("BEGIN VELDA.SET_NLS_PARAMETERS; END;"));
    // A missing or unreadable entry falls back to the first company.
    setCompany(connection, company.value_or(1.0));
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    setCompany(Database1.connection(), codigo_empresa);
}

} // namespace shared
