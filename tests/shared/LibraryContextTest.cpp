/*
 * Exercises how a LibraryContext is built, published under the process-wide names and taken down.
 * At any moment at most one context is reached through LibraryContext::library(), shared::F_Erro()
 * and shared::DataModule_Library; makeLibrary() puts it there, and a context without that call is
 * used through its own accessors. The tests run contexts side by side, each with its own dialogs,
 * data module, database and settings, and check that objects, names and connections stay apart.
 * They also make the constructor throw halfway. The regional settings belong to the process, so
 * the fixture restores them after each test.
 */
#include "shared/LibraryContext.h"

#include "erpdb/ErpDb.h"
#include "platform/db/Connection.h"
#include "platform/db/RegionalSettings.h"
#include "platform/db/SqliteDriver.h"
#include "shared/GeneralError.h"
#include "shared/HandOver.h"
#include "shared/LibraryObjects.h"
#include "shared/TDataModule_Library.h"
#include "shared/TF_Erro.h"
#include "support/ErpFixture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QProgressDialog>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using shared::LibraryContext;
using testsupport::ScopedEnv;

namespace {

// Gives a factory that makes a T, names it and hands it over as a QWidget. The object name lets a
// test recognise the dialog later, among the top-level windows or in a destroyed handler. With
// made given, the factory also leaves a guarded pointer there, which turns null when the dialog
// goes; the variable behind made must still exist when the factory runs.
template <class T> LibraryContext::DialogFactory named(const char* name, QPointer<QWidget>* made = nullptr) {
    return [name, made] {
        auto dialog = std::make_unique<T>();
        dialog->setObjectName(QString::fromLatin1(name));
        if (made)
            *made = dialog.get();
        return std::unique_ptr<QWidget>(std::move(dialog));
    };
}

// Lists a name once for each top-level widget that carries it, so comparing two calls shows an
// extra window even when another of the same name was open before.
QStringList windowsNamed(const QStringList& names) {
    QStringList found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (names.contains(w->objectName()))
            found << w->objectName();
    return found;
}

class LibraryContextTest : public ::testing::Test {
protected:
    // installWorkstationSettings() overwrites the current settings of the whole process. The copy
    // taken here goes back in TearDown, so no test inherits another's code page.
    void SetUp() override { saved = platform::db::RegionalSettings::current(); }
    void TearDown() override { platform::db::RegionalSettings::current() = saved; }

    // A path in the temporary folder where nothing is created, for contexts that start without a
    // localisation file.
    QString noLocalizer() const { return dir.path(QStringLiteral("sem-ini")); }

    testsupport::TempDir dir;
    platform::db::RegionalSettings saved;
};

// Handlers on four objects look at the global names while the context is being destroyed. The
// expected order is the dialogs as registered, then the error dialog, then the data module. That
// is the order of creation, the opposite of what C++ does with members by default, so the
// destructor has to arrange it.
TEST_F(LibraryContextTest, ExitClearsEveryNameBeforeItsObjectGoesAndDestroysInCreationOrder) {
    auto context = std::make_unique<LibraryContext>(
        noLocalizer(), std::vector<LibraryContext::DialogFactory>{named<QDialog>("primeiro"),
                                                                  named<QProgressDialog>("segundo")});
    context->makeLibrary();
    ASSERT_EQ(LibraryContext::library(), context.get());
    ASSERT_EQ(shared::F_Erro(), &context->errorDialog());
    ASSERT_EQ(shared::DataModule_Library, &context->dataModule());
    ASSERT_NE(context->dialog<QProgressDialog>(), nullptr);
    EXPECT_EQ(context->dialog<QProgressDialog>()->objectName(), QStringLiteral("segundo"));

    QStringList destroyed;
    QStringList reachable; // names that still led into the context while one of its objects was going
    const auto watch = [&](QObject* object) {
        const QString name = object->objectName();
        // The name is captured by value because the local copy is gone when the signal arrives.
        // The two lists are captured by reference and outlive the context, which is reset inside
        // this test.
        QObject::connect(object, &QObject::destroyed, [&, name] {
            destroyed << name;
            if (LibraryContext::library() || shared::F_Erro() || shared::DataModule_Library)
                reachable << name;
        });
    };
    watch(context->dialog<QDialog>());
    watch(context->dialog<QProgressDialog>());
    watch(&context->errorDialog());
    watch(&context->dataModule());

    context.reset();
    EXPECT_EQ(destroyed, (QStringList{QStringLiteral("primeiro"), QStringLiteral("segundo"),
                                      QStringLiteral("F_Erro"), QStringLiteral("DataModule_Library")}));
    EXPECT_TRUE(reachable.isEmpty()) << reachable.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(LibraryContext::library(), nullptr);
    EXPECT_EQ(shared::F_Erro(), nullptr);
    EXPECT_EQ(shared::DataModule_Library, nullptr);
}

// The context called first is the library at the start, while second and third come and go beside
// it. Only third calls makeLibrary() and takes the names over.
TEST_F(LibraryContextTest, TwoContextsInOneProcessShareNothing) {
    std::optional<LibraryContext> first;
    {
        // The variable is set only while first is constructed. That first still reports IBM850
        // further down, with the variable removed, shows that the settings are taken at
        // construction and kept.
        ScopedEnv codePage("EPTA_CODE_PAGE", QByteArray("IBM850"));
        first.emplace(noLocalizer());
    }
    first->makeLibrary();
    QPointer<QWidget> firstError = &first->errorDialog();

    {
        ScopedEnv codePage("EPTA_CODE_PAGE", std::nullopt);
        LibraryContext second(noLocalizer(), {named<QProgressDialog>("pesquisa")});
        EXPECT_NE(&second.dataModule(), &first->dataModule());
        EXPECT_NE(&second.errorDialog(), &first->errorDialog());
        EXPECT_NE(&second.database(), &first->database());
        EXPECT_NE(second.dialog<QProgressDialog>(), nullptr);
        // Asking for a type that was never registered gives null; first was built without
        // factories.
        EXPECT_EQ(first->dialog<QProgressDialog>(), nullptr)
            << "a dialog registered with one is not the other's";
        EXPECT_EQ(first->workstationSettings().codePage, QByteArray("IBM850"));
        EXPECT_EQ(second.workstationSettings().codePage, QByteArray("Windows-1252"));
        // Only the context made the library's is reached by the names.
        EXPECT_EQ(shared::F_Erro(), &first->errorDialog());
        EXPECT_EQ(shared::DataModule_Library, &first->dataModule());
    }
    // The other context going leaves the library's names and objects alone.
    EXPECT_EQ(LibraryContext::library(), &*first);
    EXPECT_EQ(shared::F_Erro(), &first->errorDialog());
    EXPECT_EQ(shared::DataModule_Library, &first->dataModule());

    {
        LibraryContext third(noLocalizer());
        third.makeLibrary();
        EXPECT_EQ(shared::F_Erro(), &third.errorDialog());
        EXPECT_EQ(shared::DataModule_Library, &third.dataModule());
    }
    // The library's context went: the names are cleared, not pointed back, and the first one is untouched.
    EXPECT_EQ(shared::F_Erro(), nullptr);
    EXPECT_EQ(shared::DataModule_Library, nullptr);
    // The guarded pointer is asked instead of the context, so an error dialog destroyed along with
    // third would show up as null.
    EXPECT_FALSE(firstError.isNull());

    // At this point first is no longer the library, and it can still install its settings.
    first->installWorkstationSettings();
    EXPECT_EQ(platform::db::RegionalSettings::current().codePage, QByteArray("IBM850"));
    first.reset();
    EXPECT_TRUE(firstError.isNull());
}

// The two connections must end up with different companies. The host starts at 1, and the second
// context opens with DEFAULT COMPANY=3, so the readings are 3 and 1. SetEmpresa(1) on the second
// then changes only its own, and SetEmpresa(3) on the library moves the host to 3 while the other
// stays at 1.
TEST_F(LibraryContextTest, AContextsOwnConnectionIsPreparedAndSetItselfNotTheLibrarys) {
    ScopedEnv password("EPTA_ROLE_PASSWORD", QByteArray("TEVYX2JUFN5YYESV9GCUMIBFG4IN"));
    // Both variables together are refused as configured twice, so a file variable inherited from
    // the shell is removed.
    ScopedEnv noFile("EPTA_ROLE_PASSWORD_FILE", std::nullopt);
    erpdb::DataSetBuilder hosts(dir.path(QStringLiteral("host.db")));
    hosts.company(1, QStringLiteral("Um")).company(3, QStringLiteral("Três"));
    hosts.connection().setCompany(1);
    const QString ownFile = dir.path(QStringLiteral("propria.db"));
    erpdb::DataSetBuilder own(ownFile);
    own.company(1, QStringLiteral("Um")).company(3, QStringLiteral("Três"));
    // The driver is one instance for the process. The guard below resets the initializer even when
    // a failed assertion or an exception ends the test early.
    platform::db::SqliteDriver::instance().setConnectionInitializer(erpdb::installServerSide);
    struct ResetInitializer {
        ~ResetInitializer() { platform::db::SqliteDriver::instance().setConnectionInitializer(nullptr); }
    } resetInitializer;

    LibraryContext library(noLocalizer());
    library.makeLibrary();
    // The handle is borrowed from hosts, which is declared before both contexts and so outlives
    // them.
    library.database().attach({QStringLiteral("sqlite3"), hosts.handle()});
    const auto hostsCompany = [&] {
        return hosts.connection().scalar(QStringLiteral("SELECT \"VELDA.PKG_VELDA.GET_EMPRESA\"()"));
    };

    // A second context whose connection opens by itself: its after-connect statements and its company go to
    // that connection, although the library's is registered under the same name first.
    LibraryContext other(noLocalizer());
    other.database().setParams(
        {QStringLiteral("SERVER NAME=") + ownFile, QStringLiteral("DEFAULT COMPANY=3")});
    other.database().open();
    const auto ownCompany = [&] {
        // Reads through the context's own connection and not through own, which is another
        // connection to the same file with a company of its own.
        return other.database()
            .connection()
            .select(QStringLiteral("SELECT \"VELDA.PKG_VELDA.GET_EMPRESA\"()"))
            .rows.at(0)
            .at(0)
            .toInt();
    };
    EXPECT_EQ(ownCompany(), 3);
    EXPECT_EQ(hostsCompany(), QStringLiteral("1"));

    other.dataModule().SetEmpresa(1);
    EXPECT_EQ(ownCompany(), 1);
    library.dataModule().SetEmpresa(3);
    EXPECT_EQ(hostsCompany(), QStringLiteral("3"));
    EXPECT_EQ(ownCompany(), 1);
    library.database().detach();
}

// The host's row says language 3 and the other's says 2, so a hand-over that read the library's
// connection would answer 3.
TEST_F(LibraryContextTest, AHandOverReadsTheParametersOfTheConnectionHandedOverNotTheLibrarys) {
    erpdb::DataSetBuilder hosts(dir.path(QStringLiteral("host.db")));
    erpdb::DataSetBuilder other(dir.path(QStringLiteral("outro.db")));
    const auto write = [](erpdb::DataSetBuilder& data, const char* language) {
        data.connection().exec(QStringLiteral("INSERT INTO \"VELDA.VELDA_SESSION\" (NAME, C_VALUE, N_VALUE) "
                                              "VALUES ('*BDE*LANGUAGE', '%1', 1)")
                                   .arg(QLatin1String(language)));
    };
    const auto rows = [](erpdb::DataSetBuilder& data) {
        return data.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA.VELDA_SESSION\""));
    };
    write(hosts, "3");
    write(other, "2");

    LibraryContext library(noLocalizer());
    library.makeLibrary();
    library.database().attach({QStringLiteral("sqlite3"), hosts.handle()});
    LibraryContext second(noLocalizer());
    shared::HandOver::attach(second.database(), {QStringLiteral("sqlite3"), other.handle()});

    EXPECT_EQ(second.database().paramValue(QStringLiteral("LANGUAGE")), QStringLiteral("2"));
    EXPECT_EQ(rows(other), QStringLiteral("0")) << "the rows handed over are read once";
    EXPECT_EQ(rows(hosts), QStringLiteral("1")) << "the library's connection keeps its rows";
    second.database().detach();
    library.database().detach();
}

TEST_F(LibraryContextTest, AFailedStartLeavesNothingItMadeBehind) {
    const QString unreadable = dir.path(QStringLiteral("ini-ilegivel"));
    // A folder where the localisation file should be: the data module, made last, cannot read it.
    ASSERT_TRUE(QDir().mkpath(
        QDir(unreadable).filePath(QString::fromLatin1(shared::TDataModule_Library::kLocalizerFileName))));
    const QStringList names{QStringLiteral("primeiro"), QStringLiteral("F_Erro"),
                            QStringLiteral("DataModule_Library")};
    // Windows already open under these names are noted first, so the later comparison finds only
    // what a failed constructor left.
    const QStringList before = windowsNamed(names);

    struct Case {
        const char* what;
        bool dialogFails;
        QString folder;
        QString message;
    } cases[] = {
        {"the second dialog fails", true, noLocalizer(), QStringLiteral("falhou")},
        {"the data module fails", false, unreadable,
         QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\".")
             .arg(QDir(unreadable)
                      .filePath(QString::fromLatin1(shared::TDataModule_Library::kLocalizerFileName)))},
    };
    for (const Case& c : cases) {
        QPointer<QWidget> firstDialog;
        std::vector<LibraryContext::DialogFactory> dialogs{named<QDialog>("primeiro", &firstDialog)};
        // Only the first case adds a factory that throws, after the first dialog exists. In the
        // second case the dialogs succeed and the folder in the file's place stops the data
        // module.
        if (c.dialogFails)
            dialogs.push_back(
                []() -> std::unique_ptr<QWidget> { throw shared::GeneralError(QStringLiteral("falhou")); });
        QString message;
        try {
            LibraryContext context(c.folder, dialogs);
            // ADD_FAILURE records the failure and goes on, so the checks below and the next case
            // still run; FAIL would leave the test.
            ADD_FAILURE() << c.what << ": the context was made";
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
        }
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_TRUE(firstDialog.isNull()) << c.what << ": the dialog made before the failure is gone";
        EXPECT_EQ(windowsNamed(names), before) << c.what;
        EXPECT_EQ(LibraryContext::library(), nullptr) << c.what;
    }
}

} // namespace
