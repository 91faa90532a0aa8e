/*
 * Checks the shared data module: how it registers its database with the session, loads the grid
 * texts, and prepares a connection it opens itself. A test builds the module over a temporary
 * folder, then either attaches a host's SQLite handle, which runs no statement, or opens
 * Database1, which runs the role, language and company statements in that order. A trace handler
 * collects the statements for comparison. The session, the installed localizer and the SQLite
 * driver's initializer are shared by the whole process, so the fixtures put them back, and the
 * module has to go before the things it uses.
 */
#include "erpdb/ErpDb.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDriver.h"
#include "shared/GeneralError.h"
#include "shared/SharedRoutines.h"
#include "shared/TDataModule_Library.h"
#include "support/ErpFixture.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>

using platform::db::ParamKind;
using platform::i18n::LocalizerFile;
using shared::TDataModule_Library;
using testsupport::ScopedEnv;
using testsupport::StatementLog;

namespace {

// The statements as the trace must show them. The role's password appears there as three
// asterisks, so a trace with the real one would no longer equal this text.
const QString kRoleStatement = QStringLiteral("SET ROLE VELDA_USER IDENTIFIED BY ***");
const QString kNlsStatement = QStringLiteral("BEGIN VELDA.SET_NLS_PARAMETERS; END;");
const QString kCompanyStatement = QStringLiteral("BEGIN VELDA.PKG_VELDA.SET_EMPRESA(:empresa); END;");
// Shaped like the deployed value (29 upper-case letters and digits), made up for the tests.
const QByteArray kPassword = "TEVYX2JUFN5YYESV9GCUMIBFG4IN";

// A failed ASSERT leaves this helper, not the test that called it; the test is marked as failed
// but goes on.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// ---------------------------------------------------------------------------------------------- components

class DataModuleTest : public ::testing::Test {
protected:
    // The installed localizer is one pointer for the process. Clearing it on both sides keeps one
    // test's texts out of the next.
    void SetUp() override { LocalizerFile::install(nullptr); }
    void TearDown() override { LocalizerFile::install(nullptr); }
    testsupport::TempDir dir;
};

TEST_F(DataModuleTest, HoldsTheSharedConnectionAndTheLanguageDispatcher) {
    TDataModule_Library module(dir.path(QString()));
    EXPECT_EQ(module.objectName(), QStringLiteral("DataModule_Library"));
    EXPECT_EQ(module.Database1.databaseName(), QStringLiteral("Data_Base"));
    EXPECT_EQ(module.Database1.driverName(), QStringLiteral("ORACLE"));
    EXPECT_FALSE(module.Database1.isConnected()) << "nothing is opened at load";
    // Every spelling the screens use reaches it.
    auto& session = platform::db::Session::defaultSession();
    EXPECT_EQ(session.findDatabase(QStringLiteral("data_base")), &module.Database1);
    EXPECT_EQ(session.findDatabase(QStringLiteral("Data_base")), &module.Database1);
    EXPECT_EQ(module.siLangDispatcher_Main.objectName(), QStringLiteral("siLangDispatcher_Main"));
    EXPECT_EQ(
        module.siLangDispatcher_Main.languages(),
        (QStringList{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}));
    EXPECT_EQ(module.siLangDispatcher_Main.activeLanguage(), 1);
    // The handler is in place as soon as the module exists, so the first open already finds it.
    EXPECT_TRUE(static_cast<bool>(module.Database1.afterConnect));
}

// The builder owns the handle and outlives the module in the inner block. The query at the end
// would fail if the module had closed a handle it was only lent.
TEST_F(DataModuleTest, DestroyingTheModuleLeavesTheHostsConnectionOpen) {
    erpdb::DataSetBuilder data(dir.path(QStringLiteral("erp.db")));
    data.company(1, QStringLiteral("Um"));
    {
        TDataModule_Library module(dir.path(QString()));
        module.Database1.attach({QStringLiteral("sqlite3"), data.handle()});
        // The table holds "Um"; the routine answers in upper case.
        EXPECT_EQ(shared::GetNomeEmpresa(1), QStringLiteral("UM"));
    }
    // The module took its database out of the session on destruction, so the lookup finds nothing
    // rather than a pointer to a dead object.
    EXPECT_EQ(platform::db::Session::defaultSession().findDatabase(QStringLiteral("Data_Base")), nullptr);
    // On the embedded database the schema and the table form one quoted name.
    EXPECT_EQ(data.connection().scalar(QStringLiteral("SELECT RAZAO_SOCIAL FROM \"VELDA_FIS.EMPRESA\"")),
              QStringLiteral("Um"));
}

// ---------------------------------------------------------------------------------------------- localizer

TEST_F(DataModuleTest, WithoutALocalizerFileTheGridsKeepTheirTexts) {
    TDataModule_Library module(dir.path(QString()));
    // A missing file is no error: nothing is installed, and gridText gives back the default it was
    // handed.
    EXPECT_FALSE(module.cxLocalizer.isActive());
    EXPECT_EQ(LocalizerFile::installed(), nullptr);
    EXPECT_EQ(LocalizerFile::gridText(QStringLiteral("sdxGridNoDataInfo"), QStringLiteral("<No data>")),
              QStringLiteral("<No data>"));
}

// `selected` is the zero-based index of the language section in use, or -1 when the file has none;
// `shown` is the text a grid then gets.
struct LocalizerCase {
    const char* what;
    const char* content;
    int selected;
    const char* shown;
};
void PrintTo(const LocalizerCase& c, std::ostream* os) {
    *os << c.what;
}

class DataModuleLocalizer : public DataModuleTest, public ::testing::WithParamInterface<LocalizerCase> {};

// The index is the smaller of 1 and the last section's index. One section gives 0, two or three
// give 1, so the three-section file shows "B" and not "C". With no language section it is -1: the
// localizer still counts as active and is installed, but the grid keeps its default text.
TEST_P(DataModuleLocalizer, SelectsTheSecondLanguageOrTheLastOne) {
    // The file must be there before the module is built, because the constructor loads it.
    writeFile(dir.path(QStringLiteral("traducaodevexpress.ini")), GetParam().content);
    {
        TDataModule_Library module(dir.path(QString()));
        EXPECT_TRUE(module.cxLocalizer.isActive()) << GetParam().what;
        EXPECT_EQ(module.cxLocalizer.selectedIndex(), GetParam().selected) << GetParam().what;
        EXPECT_EQ(LocalizerFile::installed(), &module.cxLocalizer);
        EXPECT_EQ(LocalizerFile::gridText(QStringLiteral("sdxGridNoDataInfo"), QStringLiteral("<No data>")),
                  QString::fromUtf8(GetParam().shown));
    }
    EXPECT_EQ(LocalizerFile::installed(), nullptr) << "the grids must not ask a destroyed localizer";
}

INSTANTIATE_TEST_SUITE_P(
    Files, DataModuleLocalizer,
    ::testing::Values(
        LocalizerCase{"one section", "[1046]\nsdxGridNoDataInfo=<Sem dados>\n", 0, "<Sem dados>"},
        LocalizerCase{"two sections",
                      "[1033]\nsdxGridNoDataInfo=<Nothing>\n[1046]\nsdxGridNoDataInfo=<Sem dados>\n", 1,
                      "<Sem dados>"},
        LocalizerCase{
            "three sections",
            "[1033]\nsdxGridNoDataInfo=A\n[1046]\nsdxGridNoDataInfo=B\n[3082]\nsdxGridNoDataInfo=C\n", 1,
            "B"},
        LocalizerCase{"no language section", "[Custom Resource Strings]\nOutro=1\n", -1, "<No data>"}));

TEST_F(DataModuleTest, AnUnreadableLocalizerFileStopsTheModule) {
    // A folder where the file should be: present, but nothing a loader can read.
    ASSERT_TRUE(QDir(dir.path(QString())).mkdir(QStringLiteral("traducaodevexpress.ini")));
    // The error comes out of the constructor, so the module's own destructor does not run. The
    // lookup after the catch checks that the database, already built by then, still left the
    // session.
    try {
        TDataModule_Library module(dir.path(QString()));
        FAIL() << "no error";
    } catch (const shared::GeneralError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Não foi possível ler o arquivo de tradução")))
            << error.what();
    }
    EXPECT_EQ(platform::db::Session::defaultSession().findDatabase(QStringLiteral("Data_Base")), nullptr);
}

// ------------------------------------------------------------------------------------ own connection,
// company

class DataModuleConnection : public DataModuleTest {
protected:
    // The initializer must be set before a test opens Database1, since it gives the new SQLite
    // connection the server-side routines that the role, language and company statements call on.
    // The trace handler is set last and before any open, so the log misses nothing.
    void SetUp() override {
        DataModuleTest::SetUp();
        file = dir.path(QStringLiteral("erp.db"));
        data = std::make_unique<erpdb::DataSetBuilder>(file);
        data->company(1, QStringLiteral("Um")).company(3, QStringLiteral("Três"));
        platform::db::SqliteDriver::instance().setConnectionInitializer(erpdb::installServerSide);
        module = std::make_unique<TDataModule_Library>(dir.path(QString()));
        module->Database1.setTraceHandler(log.handler());
    }
    // The module goes first: its trace handler writes to `log`, and tests may have attached the
    // builder's handle. The initializer is then cleared, as the driver instance is shared with
    // other tests.
    void TearDown() override {
        module.reset();
        platform::db::SqliteDriver::instance().setConnectionInitializer(nullptr);
        data.reset();
        DataModuleTest::TearDown();
    }
    // For the SQLite driver the server name is the path of the database file. Opening also runs
    // the after-connect statements, so their errors come out of this call.
    void openWith(const QStringList& params) {
        module->Database1.setParams(QStringList{QStringLiteral("SERVER NAME=") + file} + params);
        module->Database1.open();
    }

    QString file;
    std::unique_ptr<erpdb::DataSetBuilder> data;
    std::unique_ptr<TDataModule_Library> module;
    StatementLog log;
    // Set while the fixture is built, so it is in place before SetUp runs. The file variable is
    // unset alongside it, so that a setting on the machine cannot supply another password.
    ScopedEnv password{"EPTA_ROLE_PASSWORD", kPassword};
    ScopedEnv noFile{"EPTA_ROLE_PASSWORD_FILE", std::nullopt};
};

// Without a value the DEFAULT COMPANY line is left out altogether; an empty value gives the line
// with nothing after the equals sign. `company` is the number expected on the connection.
struct CompanyParam {
    const char* what;
    std::optional<const char*> value;
    double company;
};
void PrintTo(const CompanyParam& c, std::ostream* os) {
    *os << c.what;
}

class Database1AfterConnect : public DataModuleConnection,
                              public ::testing::WithParamInterface<CompanyParam> {};

TEST_P(Database1AfterConnect, RunsRoleLanguageAndCompanyInOrder) {
    QStringList params{QStringLiteral("USER NAME=VELDA")};
    if (GetParam().value)
        params << QStringLiteral("DEFAULT COMPANY=") + QString::fromUtf8(*GetParam().value);
    openWith(params);
    ASSERT_TRUE(module->Database1.isConnected());

    EXPECT_EQ(log.sqls(), (QStringList{kRoleStatement, kNlsStatement, kCompanyStatement})) << GetParam().what;
    for (const auto& s : log.statements)
        if (s.sql == kCompanyStatement) {
            // The company travels as a number, not as text. QString::number writes the double 3.0
            // as "3", so the expected entry reads "empresa=3".
            EXPECT_EQ(s.kinds, QList<ParamKind>{ParamKind::Number});
            EXPECT_EQ(s.params,
                      QStringList{QStringLiteral("empresa=") + QString::number(GetParam().company)});
        }
    for (const auto& sql : log.sqls())
        EXPECT_FALSE(sql.contains(QString::fromLatin1(kPassword))) << "the password is never traced";
    EXPECT_EQ(shared::GetEmpresaAtual().toInt(), int(GetParam().company)) << GetParam().what;
    // The queries used for the statements must be gone from the database once it is open.
    EXPECT_EQ(module->Database1.dataSetCount(), 0);
}

// A missing, empty or unreadable value falls back to company 1. Blanks are trimmed, so " 7 " gives
// 7, and a decimal comma is accepted, so "5,0" gives 5. Companies 5 and 7 are not among the
// fixture's rows, yet they become current: the number is not looked up in EMPRESA.
INSTANTIATE_TEST_SUITE_P(
    DefaultCompany, Database1AfterConnect,
    ::testing::Values(CompanyParam{"three", "3", 3}, CompanyParam{"missing", std::nullopt, 1},
                      CompanyParam{"not a number", "abc", 1}, CompanyParam{"empty", "", 1},
                      CompanyParam{"blanks around", " 7 ", 7}, CompanyParam{"regional decimal", "5,0", 5}));

// If the lower-case name were missed, the company would fall back to 1 and the comparison with 3
// would fail.
TEST_F(DataModuleConnection, DefaultCompanyNameComparesWithoutCase) {
    openWith({QStringLiteral("default company=3")});
    EXPECT_EQ(shared::GetEmpresaAtual().toInt(), 3);
}

TEST_F(DataModuleConnection, AttachingTheHostsHandleRunsNoStatement) {
    module->Database1.attach({QStringLiteral("sqlite3"), data->handle()});
    EXPECT_TRUE(log.statements.isEmpty());
    // An attached connection keeps the company its host set, here none, so the answer is 0 and not
    // the default 1 that an open would set.
    EXPECT_EQ(shared::GetEmpresaAtual().toInt(), 0);
    module->Database1.detach();
}

TEST_F(DataModuleConnection, WithoutThePasswordNoStatementRuns) {
    // This hides the fixture's password for the length of the test. With the file variable unset
    // too, there is no source left.
    ScopedEnv unset{"EPTA_ROLE_PASSWORD", std::nullopt};
    try {
        openWith({QStringLiteral("DEFAULT COMPANY=3")});
        FAIL() << "no error";
    } catch (const shared::GeneralError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("não está configurada"))) << error.what();
    }
    // The password is looked for before the first statement, so not even the role statement is
    // traced.
    EXPECT_TRUE(log.statements.isEmpty());
    EXPECT_FALSE(module->Database1.isConnected());
}

TEST_F(DataModuleConnection, AMalformedPasswordNeverReachesTheStatement) {
    // The password becomes part of the statement's text instead of being bound, so a value with
    // blanks and a semicolon has to be refused before the statement runs.
    ScopedEnv injected{"EPTA_ROLE_PASSWORD", QByteArray("X; DROP ROLE VELDA_USER")};
    EXPECT_THROW(openWith({}), shared::GeneralError);
    EXPECT_TRUE(log.statements.isEmpty());
    EXPECT_FALSE(module->Database1.isConnected());
}

TEST_F(DataModuleConnection, AFailingStatementStopsTheRest) {
    // The handler stands in for the server's refusal: it logs the statement first and then throws,
    // so the failing statement is itself in the log and the company statement is not.
    module->Database1.setTraceHandler([this](const QString& sql, const platform::db::ParamList& params) {
        log.handler()(sql, params);
        if (sql == kNlsStatement)
            throw platform::db::DatabaseError(QStringLiteral(
                "ORA-06550: PLS-00201: identifier 'VELDA.SET_NLS_PARAMETERS' must be declared"));
    });
    EXPECT_THROW(openWith({QStringLiteral("DEFAULT COMPANY=3")}), platform::db::DatabaseError);
    EXPECT_EQ(log.sqls(), (QStringList{kRoleStatement, kNlsStatement}));
    // A connection left half prepared must not stay open.
    EXPECT_FALSE(module->Database1.isConnected());
}

TEST_F(DataModuleConnection, AFailingRoleStatementDoesNotCarryThePasswordAway) {
    // A driver that reports the statement it ran, as a server's client library does.
    module->Database1.setTraceHandler([this](const QString& sql, const platform::db::ParamList& params) {
        log.handler()(sql, params);
        if (sql.startsWith(QLatin1String("SET ROLE")))
            throw platform::db::DatabaseError(
                QStringLiteral("ORA-01979: missing or invalid password for role"), 1979,
                QStringLiteral("SET ROLE VELDA_USER IDENTIFIED BY ") + QString::fromLatin1(kPassword));
    });
    try {
        openWith({});
        FAIL() << "no error";
    } catch (const platform::db::DatabaseError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("ORA-01979: missing or invalid password for role"));
        EXPECT_EQ(error.engineCode(), 1979);
        // The error thrown above carries the real password in its statement. What reaches the
        // caller has the masked text, while the message and the code 1979 stay as they were.
        EXPECT_EQ(error.statement(), kRoleStatement);
    }
    EXPECT_EQ(log.sqls(), QStringList{kRoleStatement}) << "nothing runs after the failure";
    EXPECT_FALSE(module->Database1.isConnected());
}

TEST_F(DataModuleConnection, SetEmpresaMakesTheCompanyCurrentOnTheConnection) {
    module->Database1.attach({QStringLiteral("sqlite3"), data->handle()});
    module->SetEmpresa(3);
    // Attaching ran nothing, so the one statement in the log is SetEmpresa's own.
    ASSERT_EQ(log.statements.size(), 1);
    EXPECT_EQ(log.statements[0].sql, kCompanyStatement);
    EXPECT_EQ(log.statements[0].kinds, QList<ParamKind>{ParamKind::Number});
    EXPECT_EQ(log.statements[0].params, QStringList{QStringLiteral("empresa=3")});
    // The package state is the connection's: the host sees it too.
    EXPECT_EQ(data->connection().scalar(QStringLiteral("SELECT \"VELDA.PKG_VELDA.GET_EMPRESA\"()")),
              QStringLiteral("3"));
    EXPECT_EQ(shared::GetEmpresaAtual().toInt(), 3);
    EXPECT_EQ(module->Database1.dataSetCount(), 0);
    module->Database1.detach();
}

TEST_F(DataModuleConnection, SetEmpresaPassesItsFailureOn) {
    EXPECT_THROW(module->SetEmpresa(3), platform::db::DataSetError) << "not connected";
    // The query that SetEmpresa uses must leave the database on the failing path as well.
    EXPECT_EQ(module->Database1.dataSetCount(), 0);
}

} // namespace
