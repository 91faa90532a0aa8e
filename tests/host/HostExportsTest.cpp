/*
 * Loads the plug-in as a shared library inside the test process and drives it as a host would:
 * DBSync hands over the connection and parameter rows, Ex_F_IntegracaoEPTA opens the screen, and
 * LibExit tears everything down before the library is unloaded. Because plug-in and tests share
 * one Qt application, its windows are found among the application's top-level widgets and operated
 * by object name. Modal windows block the caller, so a ModalDriver is set up before the call that
 * opens them. Later tests run complete host programs as child processes and judge them by exit
 * code, output and the rows left in the database.
 */
#include "PluginLibrary.h"
#include "erpdb/DataSetBuilder.h"
#include "erpdb/ErpDb.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "webservices/UDeDadosParaJSON.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

using testsupport::ModalDriver;

namespace {

// One hour as a fraction of a day, the unit in which the tests shift the database clock: three
// hours come to 3 × 1/24 = 0.125.
constexpr double kHour = 1.0 / 24.0;

// Gives each test a fresh database with company 1 selected and a freshly loaded plug-in. The
// plug-in knows no connection until the test calls dbSync(), so parameter rows can be written
// first.
class HostExportsTest : public ::testing::Test {
protected:
    // The connection is ready and its company chosen before the plug-in is loaded; DBSync later
    // passes on this same connection, with the company already set on it.
    void SetUp() override {
        data = std::make_unique<erpdb::DataSetBuilder>(dir.path(QStringLiteral("erp.db")));
        data->company(1, QStringLiteral("Transportes São João Ltda"));
        data->connection().setCompany(1);
        plugin = std::make_unique<PluginLibrary>(QStringLiteral(EPTA_PLUGIN_PATH));
    }

    void TearDown() override {
        // The order matters: LibExit has to run while the library is still mapped, and the library
        // has to go before the connection it was given. The null check covers a test or set-up
        // that ended without a loaded plug-in.
        if (plugin)
            plugin->LibExit();
        plugin.reset();
        data.reset();
    }

    // Puts rows in the session table that DBSync reads and empties. Name and value are pasted into
    // the SQL text, so neither may contain a single quote. N_VALUE counts 1, 2, 3 within one call
    // and starts again at 1 in the next.
    void writeParameters(const QList<QPair<QString, QString>>& rows) {
        int position = 0;
        for (const auto& [name, value] : rows)
            data->connection().exec(
                QStringLiteral("INSERT INTO \"VELDA.VELDA_SESSION\" (NAME, C_VALUE, N_VALUE) "
                               "VALUES ('%1', '%2', %3)")
                    .arg(name, value)
                    .arg(++position));
    }

    // The EptaDbHandle lives on the stack for the length of this call, while the sqlite3
    // connection it points to stays owned by data. Later plug-in calls work on that connection, so
    // data must outlive them.
    void dbSync() {
        const EptaDbHandle handle{"sqlite3", data->handle()};
        plugin->DBSync(nullptr, &handle, nullptr);
    }

    // The integration screens that are shown, oldest first.
    static QList<QWidget*> openScreens() {
        QList<QWidget*> list;
        // Visibility is part of the test because a closed screen may still exist as a widget;
        // counting it would spoil the loops that close one screen and open the next.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_IntegracaoEPTA") && w->isVisible())
                list << w;
        return list;
    }

    // A missing button yields a placeholder text, so the caller's comparison fails with a readable
    // value instead of dereferencing null.
    static QString exitCaption(QWidget* screen) {
        auto* button = screen->findChild<QToolButton*>(QStringLiteral("B_Sair"));
        return button ? button->text() : QStringLiteral("<sem B_Sair>");
    }

    // Opens the screen modally and answers what showed up: the screen itself, or a box's title and text.
    QString openModal() {
        // Stays empty when no modal window turns up, which then differs from both answers the
        // callers expect.
        QString seen;
        // Must exist before the plug-in is called: the modal call returns only after its window
        // has closed, so the closing has to come from inside that window's own event loop.
        ModalDriver driver([&](QWidget* modal) {
            // A message box stands for a refusal, so its title and text are recorded as "title:
            // text" and its first button dismisses it. Any other modal window is taken as the
            // screen, recorded by object name and closed.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen = box->windowTitle() + QStringLiteral(": ") + box->text();
                box->buttons().first()->click();
            } else {
                seen = modal->objectName();
                modal->close();
            }
        });
        // The second argument chooses the mode: 1 runs the screen modally and blocks here, 0
        // elsewhere in these tests shows it and returns at once.
        plugin->Ex_F_IntegracaoEPTA(nullptr, 1);
        EXPECT_FALSE(driver.timedOut());
        return seen;
    }

    // Members are destroyed in reverse order, so the directory holding the database file is
    // declared first and goes last, after the connection and the plug-in.
    testsupport::TempDir dir;
    std::unique_ptr<erpdb::DataSetBuilder> data;
    std::unique_ptr<PluginLibrary> plugin;
};

// Compares sets, so a symbol exported by accident fails the test just as a missing routine does.
TEST_F(HostExportsTest, ExportsExactlyTheThreeRoutines) {
    QProcess nm;
    // nm prints one dynamic symbol per line with the name as the last field, so a line such as
    // "0000000000001139 T DBSync" is cut down to "DBSync" by taking the section after the last
    // space.
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(EPTA_PLUGIN_PATH)});
    ASSERT_TRUE(nm.waitForFinished(10000));
    QSet<QString> names;
    for (const QString& line :
         QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names.insert(line.section(QLatin1Char(' '), -1));
    EXPECT_EQ(names, (QSet<QString>{QStringLiteral("DBSync"), QStringLiteral("Ex_F_IntegracaoEPTA"),
                                    QStringLiteral("LibExit")}));
}

// All cases run against one loaded plug-in, so each DBSync also has to replace the language left
// by the case before: "x" follows "3" and must give the Portuguese caption, not keep the English
// one. An unknown or empty value falls back to Portuguese.
TEST_F(HostExportsTest, TheLanguageRowChoosesTheScreensTexts) {
    struct Case {
        const char* name;
        const char* value;
        const char* caption;
    } cases[] = {
        {"*BDE*LANGUAGE", "2", "&Salir"},      {"*BDE*LANGUAGE", "3", "E&xit"},
        {"*BDE*LANGUAGE", "x", "&Sair"},       {"*BDE*LANGUAGE", "", "&Sair"},
        {"*BDE*LANG*BDE*UAGE", "2", "&Salir"}, // every "*BDE*" goes
    };
    for (const Case& c : cases) {
        writeParameters({{QString::fromLatin1(c.name), QString::fromLatin1(c.value)}});
        dbSync();
        // DBSync consumes the rows it reads. Were they left behind, the next case would find two
        // language rows and its outcome would depend on which one won.
        EXPECT_EQ(data->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA.VELDA_SESSION\"")),
                  QStringLiteral("0"));
        plugin->Ex_F_IntegracaoEPTA(nullptr, 0);
        const QList<QWidget*> screens = openScreens();
        ASSERT_EQ(screens.size(), 1) << c.name << "=" << c.value;
        EXPECT_EQ(exitCaption(screens.first()), QString::fromUtf8(c.caption)) << c.name << "=" << c.value;
        // Closing hides the screen, so the next round again finds exactly one in openScreens().
        screens.first()->close();
    }
}

// Only the title is expected to change with the language; the body is the same Portuguese sentence
// for both codes.
TEST_F(HostExportsTest, MessageBoxesFollowTheLanguageToo) {
    // Five hours lies beyond the three that the modal call tolerates, so openModal() meets the
    // warning box and not the screen.
    data->connection().setClockOffset(5 * kHour);
    for (const auto& [language, title] : {std::pair{"1", "Advertência"}, std::pair{"2", "Warning"}}) {
        writeParameters({{QStringLiteral("*BDE*LANGUAGE"), QString::fromLatin1(language)}});
        dbSync();
        EXPECT_EQ(openModal(),
                  QString::fromUtf8(title) +
                      QStringLiteral(": Data/hora do servidor é muito diferente do computador local."));
    }
}

// The first DBSync empties the table, so the second finds no language row. It must drop the
// Spanish texts chosen earlier, yet leave a connection good enough for the screen to open.
TEST_F(HostExportsTest, ASecondDbSyncWithoutRowsKeepsTheConnectionAndReturnsToPortuguese) {
    writeParameters({{QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2")}});
    dbSync();
    dbSync();                                // no fresh rows this time
    plugin->Ex_F_IntegracaoEPTA(nullptr, 0); // reads the server's clock through the handle
    const QList<QWidget*> screens = openScreens();
    ASSERT_EQ(screens.size(), 1);
    EXPECT_EQ(exitCaption(screens.first()), QStringLiteral("&Sair"));
}

// A modeless call creates a new screen even when one is already open; it doesn't bring the
// existing one forward.
TEST_F(HostExportsTest, TwoModelessCallsLeaveTwoScreens) {
    dbSync();
    plugin->Ex_F_IntegracaoEPTA(nullptr, 0);
    plugin->Ex_F_IntegracaoEPTA(nullptr, 0);
    EXPECT_EQ(openScreens().size(), 2);
    testsupport::saveScreenshot(openScreens().last(), QStringLiteral("F_IntegracaoEPTA"));
}

// The difference is judged in both directions and three hours exactly still passes: 2 h 59 min
// either way opens the screen, 3 h 01 min either way brings the warning.
TEST_F(HostExportsTest, TheClockCheckAllowsUpToThreeHours) {
    dbSync();
    // Holds title and text joined by a colon, the form in which openModal() reports a message box.
    const QString warning =
        QStringLiteral("Advertência: Data/hora do servidor é muito diferente do computador local.");
    struct Case {
        double offsetHours;
        bool screenShown;
    } cases[] = {{2 + 59.0 / 60, true},
                 {3, true},
                 {-(2 + 59.0 / 60), true},
                 {-(3 + 1.0 / 60), false},
                 {3 + 1.0 / 60, false}};
    for (const Case& c : cases) {
        // The table gives hours and the clock wants days, so 3 becomes 0.125 and one minute more
        // about 0.1257.
        data->connection().setClockOffset(c.offsetHours * kHour);
        EXPECT_EQ(openModal(), c.screenShown ? QStringLiteral("F_IntegracaoEPTA") : warning) << c.offsetHours;
    }
    EXPECT_TRUE(openScreens().isEmpty()) << "a modal screen is destroyed afterwards";

    data->connection().setClockOffset(5 * kHour);
    plugin->Ex_F_IntegracaoEPTA(nullptr, 0); // modeless: no comparison
    EXPECT_EQ(openScreens().size(), 1);
}

// Checks three things in turn: the order in which LibExit destroys the plug-in's windows, that the
// host's connection survives both LibExit and the unload, and that a second load works.
TEST_F(HostExportsTest, LibExitDestroysInOrderAndLeavesTheHostsConnection) {
    dbSync();
    plugin->Ex_F_IntegracaoEPTA(nullptr, 0);
    QStringList destroyed;
    // Serves both as the filter for the widgets to watch and as the expected order of destruction:
    // the integration screen first, the three search windows next and the error window last. The
    // final comparison also fails if a window is missing or is reported twice.
    const QStringList names{QStringLiteral("F_IntegracaoEPTA"), QStringLiteral("F_PesquisaGlobal5"),
                            QStringLiteral("F_PesquisaGlobal2"), QStringLiteral("F_PesquisaGlobal"),
                            QStringLiteral("F_Erro")};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (names.contains(w->objectName())) {
            // A deep copy: the name's text lives in the library, which is unloaded below.
            const QString name = QString::fromUtf8(w->objectName().toUtf8());
            // The handler writes into a local list of the test, which is valid because the windows
            // are destroyed by the LibExit call below, within this function.
            QObject::connect(w, &QObject::destroyed,
                             [&destroyed, name] { destroyed << QString::fromUtf8(name.toUtf8()); });
        }
    plugin->LibExit();
    plugin.reset();
    EXPECT_EQ(destroyed, names);
    // Asks for the company set on this connection in SetUp. The answer 1 shows that the connection
    // is still open and has kept its session state, which a reopened one would not have by itself.
    EXPECT_EQ(data->connection().scalar(QStringLiteral("SELECT \"VELDA.PKG_VELDA.GET_EMPRESA\"()")),
              QStringLiteral("1"));

    // Loaded again, the library starts afresh.
    plugin = std::make_unique<PluginLibrary>(QStringLiteral(EPTA_PLUGIN_PATH));
    // What the first DBSync handed over went with the old image, so the reloaded plug-in needs the
    // handle again before it can open a screen.
    dbSync();
    plugin->Ex_F_IntegracaoEPTA(nullptr, 0);
    EXPECT_EQ(openScreens().size(), 1);
}

// Qt keeps every type it has been asked about in a registry of its own that outlives the library. A type of
// the library's left there points into an unloaded image, and the next load that asks for the same name reads
// it.
TEST_F(HostExportsTest, UnloadingTheLibraryLeavesNoTypeOfItsOwnInQtsRegistry) {
    data->importHeader({.company = 1});
    dbSync();
    plugin->Ex_F_IntegracaoEPTA(nullptr, 0);
    Dl_info library{};
    // dladdr tells which loaded image an address belongs to. An exported routine of the plug-in
    // therefore yields the library's base address, against which the type records are compared
    // below.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(plugin->LibExit), &library), 0);
    QList<QPair<int, const void*>> ownTypes;
    // Types registered at run time get consecutive ids above QMetaType::User, so the walk stops at
    // the first id that isn't registered.
    for (int id = QMetaType::User + 1; QMetaType::isRegistered(id); ++id) {
        QMetaType type(id);
        Dl_info where{};
        // The interface record is static data of the image that registered the type. If its
        // address falls in the plug-in's image, the record disappears with the unload.
        if (dladdr(type.iface(), &where) != 0 && where.dli_fbase == library.dli_fbase)
            ownTypes.append({id, type.iface()});
    }
    // Without this check an empty list would let the loop after the unload pass having compared
    // nothing.
    ASSERT_FALSE(ownTypes.isEmpty()) << "the screen has asked for none of the library's types";

    plugin->LibExit();
    plugin.reset();
    // The saved pointers now refer to unmapped memory and are only compared, not followed. An id
    // may be free or reused for another type; what must not happen is that it still leads to the
    // old record.
    for (const auto& [id, iface] : ownTypes)
        EXPECT_NE(QMetaType(id).iface(), iface) << "type " << id << " still registered";

    // Loaded again, the same types are asked for by name and found afresh.
    plugin = std::make_unique<PluginLibrary>(QStringLiteral(EPTA_PLUGIN_PATH));
    dbSync();
    plugin->Ex_F_IntegracaoEPTA(nullptr, 0);
    EXPECT_EQ(openScreens().size(), 1);
}

TEST_F(HostExportsTest, CtrlPOnTheImportListOpensThePreviewOfTheListing) {
    data->importHeader({.company = 1});
    dbSync();
    plugin->Ex_F_IntegracaoEPTA(nullptr, 0);
    const QList<QWidget*> screens = openScreens();
    ASSERT_EQ(screens.size(), 1);
    QWidget* screen = screens.first();
    auto* grid = screen->findChild<QAbstractItemView*>(QStringLiteral("cxGridImportacoesDBBandedTableView1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Key events and shortcuts depend on the active window and the focused widget, so both are set
    // by hand before Ctrl+P is sent to the grid.
    QApplication::setActiveWindow(screen);
    grid->setFocus();
    // The preview is gone once keyClick returns, so the callback copies out what is to be checked
    // and the expectations follow afterwards.
    QString className, title, firstAction;
    bool maximised = false;
    ModalDriver driver([&](QWidget* modal) {
        className = QString::fromLatin1(modal->metaObject()->className());
        title = modal->windowTitle();
        // Read before the resize below, which gives the window a fixed size for the screenshot and
        // could change its state.
        maximised = modal->windowState().testFlag(Qt::WindowMaximized);
        // With no tool bar, or an empty one, firstAction stays empty and the comparison at the end
        // fails instead of the callback crashing.
        if (auto* toolBar = modal->findChild<QToolBar*>(); toolBar && !toolBar->actions().isEmpty())
            firstAction = toolBar->actions().first()->objectName();
        modal->resize(1000, 700);
        QApplication::processEvents();
        testsupport::saveScreenshot(modal, QStringLiteral("Visualizacao_atalho_ctrl_p"));
        modal->close();
    });
    QTest::keyClick(grid, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(driver.acted()) << "Ctrl+P opened nothing";
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(className, QStringLiteral("QPrintPreviewDialog"));
    EXPECT_EQ(title, QStringLiteral("Visualização"));
    EXPECT_TRUE(maximised);
    EXPECT_EQ(firstAction, QStringLiteral("SalvarPDF")) << "saving as PDF comes first";
}

TEST_F(HostExportsTest, CtrlFOnTheImportListNarrowsItAndKeepsTheCriteriaForTheNextTime) {
    data->importHeader({.company = 1, .situacao = QStringLiteral("P")});
    data->importHeader({.company = 1, .situacao = QStringLiteral("I")});
    data->importHeader({.company = 1, .situacao = QStringLiteral("P")});
    dbSync();
    plugin->Ex_F_IntegracaoEPTA(nullptr, 0);
    const QList<QWidget*> screens = openScreens();
    ASSERT_EQ(screens.size(), 1);
    QWidget* screen = screens.first();
    auto* grid = screen->findChild<QAbstractItemView*>(QStringLiteral("cxGridImportacoesDBBandedTableView1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 3);

    QString keptField, keptOperator, keptValue;
    // Runs one visit to the filter dialog: act operates the dialog while keyClick is blocked in
    // it, and must close it, or the call ends only through the driver's time limit.
    const auto ctrlF = [&](const std::function<void(QWidget*)>& act) {
        QApplication::setActiveWindow(screen);
        grid->setFocus();
        ModalDriver driver(act, QStringLiteral("F_FiltroGlobal2"));
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(driver.acted()) << "Ctrl+F opened nothing";
        EXPECT_FALSE(driver.timedOut());
    };
    ctrlF([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Filtro"));
        // The insert button adds a criterion line, whose editors are then found under names ending
        // in _1.
        dialog->findChild<QToolButton*>(QStringLiteral("DBNavigatorInsert"))->click();
        auto* field = dialog->findChild<QComboBox*>(QStringLiteral("DBComboBox1_1"));
        ASSERT_NE(field, nullptr);
        const int situacao = field->findText(QStringLiteral("SITUACAO"));
        ASSERT_GE(situacao, 0);
        field->setCurrentIndex(situacao);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand for the dialog to take the field.
        emit field->activated(situacao);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("DBEdit1_1")), QStringLiteral("P"));
        dialog->findChild<QToolButton*>(QStringLiteral("B_OK"))->click();
    });
    EXPECT_EQ(grid->model()->rowCount(), 2) << "only the pending imports of the company and the day";

    // Reads the editors without changing them and cancels. The operator was not touched on the
    // first visit, so IGUAL is what the dialog filled in for a new criterion.
    ctrlF([&](QWidget* dialog) {
        keptField = dialog->findChild<QComboBox*>(QStringLiteral("DBComboBox1_1"))->currentText();
        keptOperator = dialog->findChild<QComboBox*>(QStringLiteral("DBComboBox2_1"))->currentText();
        keptValue = dialog->findChild<QLineEdit*>(QStringLiteral("DBEdit1_1"))->text();
        dialog->findChild<QToolButton*>(QStringLiteral("B_Cancela"))->click();
    });
    EXPECT_EQ(keptField, QStringLiteral("SITUACAO"));
    EXPECT_EQ(keptOperator, QStringLiteral("IGUAL"));
    EXPECT_EQ(keptValue, QStringLiteral("P"));
    EXPECT_EQ(grid->model()->rowCount(), 2);
}

// Runs in a process of its own, because the point is a host that brings no Qt application; in this
// test program one exists already. The offscreen platform lets the plug-in create windows without
// a display.
TEST(HostPrograms, ACHostWithoutQtRunsThePlugin) {
    testsupport::TempDir dir;
    const QString db = dir.path(QStringLiteral("demo.db"));
    erpdb::createDatabase(db, erpdb::DataSet::Demo);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(C_HOST_PATH),
               {db, QStringLiteral(ERPDB_EXTENSION_PATH), QStringLiteral(EPTA_PLUGIN_PATH)});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QByteArray out = host.readAllStandardOutput();
    EXPECT_TRUE(out.contains("parameter rows left: 0"));
    // Registered while loading, kept through LibExit, gone with the unload.
    EXPECT_TRUE(out.contains("soap interfaces: load 11, LibExit 11, unload 0")) << out.toStdString();
}

// The test reads the same process-wide registries that the plug-in fills, so loading and unloading
// show directly in their counts. Two rounds prove that the first unload left nothing to collide
// with the second load.
TEST(HostLoading, SoapClientsAndFieldListsLiveFromLoadToUnload) {
    using platform::soap::InvokableRegistry;
    using platform::soap::RemotableTypeRegistry;
    namespace fieldLists = webservices::UDeDadosParaJSON;
    InvokableRegistry& interfaces = InvokableRegistry::global();
    RemotableTypeRegistry& types = RemotableTypeRegistry::global();
    // Needs a process in which no other copy of the plug-in is still loaded; a leftover would make
    // the counts below meaningless.
    ASSERT_EQ(interfaces.count(), 0);
    ASSERT_EQ(fieldLists::ListaCamposTitulo(), nullptr);
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        {
            // Lives in an inner block so that its destructor unloads the library at the closing
            // brace, before the checks for empty registries.
            PluginLibrary plugin(QStringLiteral(EPTA_PLUGIN_PATH));
            // Loading alone did it: none of the three routines has run.
            EXPECT_EQ(interfaces.count(), 11);
            EXPECT_EQ(interfaces.interfaceNamesOf(QStringLiteral("WSIntegracaoRavex")),
                      (QStringList{QStringLiteral("SiviraFullWebServiceSoap"),
                                   QStringLiteral("SiviraFullWebServiceHttpGet"),
                                   QStringLiteral("SiviraFullWebServiceHttpPost")}));
            const auto* consultaCep =
                interfaces.operation(QStringLiteral("ISDMCep"), QStringLiteral("ConsultaCep"));
            ASSERT_NE(consultaCep, nullptr);
            EXPECT_EQ(consultaCep->parameters.size(), 3);
            // Takes the namespace from the class itself and searches by XML name within it: two
            // entries are expected under that one name, so the lookup has to return a list and not
            // a single type.
            EXPECT_EQ(types
                          .typesByXml(QStringLiteral("SMPModeloIntegracao"),
                                      types.typeByClass(QStringLiteral("SMPModeloIntegracao"))->xmlNamespace)
                          .size(),
                      2);
            ASSERT_NE(fieldLists::ListaCamposTitulo(), nullptr);
            EXPECT_EQ(fieldLists::ListaCamposTitulo()->Count(), 59);
            EXPECT_EQ(fieldLists::ListaCamposConvenio()->Count(), 15);

            plugin.LibExit();
            EXPECT_EQ(interfaces.count(), 11) << "the entries stay until the library is unloaded";
            EXPECT_NE(fieldLists::ListaCamposTitulo(), nullptr);
        }
        EXPECT_EQ(interfaces.count(), 0);
        EXPECT_EQ(types.count(), 0);
        EXPECT_EQ(fieldLists::ListaCamposTitulo(), nullptr);
        EXPECT_EQ(fieldLists::ListaCamposConvenio(), nullptr);
    }
}

// The same program is run twice: with --headless it has to finish with the screen's title in its
// output, without it and without a display it has to stop with code 3 and name the option on
// standard error.
TEST(HostPrograms, EptaHostRunsHeadlessAndSaysWhenThereIsNoDisplay) {
    testsupport::TempDir dir;
    const QString db = dir.path(QStringLiteral("demo.db"));
    erpdb::createDatabase(db, erpdb::DataSet::Demo);
    QProcess host;
    host.start(QStringLiteral(EPTA_HOST_PATH), {QStringLiteral("--db"), db, QStringLiteral("--headless")});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_TRUE(
        QString::fromUtf8(host.readAllStandardOutput()).contains(QStringLiteral("\"Integração EPTA-VDA\"")));

    QProcess noDisplay;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three go, since any of them could still let Qt find a platform to draw on.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    noDisplay.setProcessEnvironment(env);
    noDisplay.start(QStringLiteral(EPTA_HOST_PATH), {QStringLiteral("--db"), db});
    ASSERT_TRUE(noDisplay.waitForFinished(60000));
    EXPECT_EQ(noDisplay.exitCode(), 3);
    const QString said = QString::fromUtf8(noDisplay.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("--headless"))) << said.toStdString();
}

// Follows one database through its states: the clean sample becomes 14 requisitions, a second file
// with errors stays pending, and undoing the first import through the screens removes the
// requisitions again. The closing "C,P" lists both imports in id order.
TEST(HostPrograms, BatchImportTakesTheCleanSampleToRequisitionsAndBack) {
    testsupport::TempDir dir;
    const QString db = dir.path(QStringLiteral("demo.db"));
    erpdb::createDatabase(db, erpdb::DataSet::Demo);
    const QString sample = dir.path(QStringLiteral("epta/abast_demo.txt"));

    // The commands run without a display of any kind: a window they tried to open would end them.
    QProcessEnvironment withoutDisplay = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        withoutDisplay.remove(QString::fromLatin1(name));
    QProcess batch;
    batch.setProcessEnvironment(withoutDisplay);
    batch.start(QStringLiteral(EPTA_HOST_PATH),
                {QStringLiteral("import"), sample, QStringLiteral("--db"), db, QStringLiteral("--process")});
    ASSERT_TRUE(batch.waitForFinished(120000));
    const QString out = QString::fromUtf8(batch.readAllStandardOutput());
    EXPECT_EQ(batch.exitCode(), 0) << out.toStdString() << batch.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("situação R, linhas 14, com erro 0, processadas 14")))
        << out.toStdString();
    // Opened after the batch program has ended. The same connection later serves the plug-in as
    // the host's handle and reads the result once LibExit has run.
    erpdb::Connection connection = erpdb::openDatabase(db);
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")),
              QStringLiteral("14"));

    // Imported without --process, so it stops at situation P and adds a second import to the list
    // that the screen shows below.
    QProcess failing;
    failing.setProcessEnvironment(withoutDisplay);
    failing.start(QStringLiteral(EPTA_HOST_PATH),
                  {QStringLiteral("import"), dir.path(QStringLiteral("epta/abast_erros.txt")),
                   QStringLiteral("--db"), db});
    ASSERT_TRUE(failing.waitForFinished(120000));
    EXPECT_NE(failing.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(failing.readAllStandardOutput()).contains(QStringLiteral("situação P")));

    // Undo through the screens, with the plug-in loaded here as a host would load it.
    connection.setCompany(1);
    PluginLibrary plugin(QStringLiteral(EPTA_PLUGIN_PATH));
    const EptaDbHandle handle{"sqlite3", connection.handle()};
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
    // The processed import is the older of the two: the list shows the newest first.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QString caption;
    QString answered;
    // Two modal windows are nested here: the detail window opens first, and its process button
    // opens a confirmation. Each blocks its caller, so the inner driver is created inside the
    // outer one's callback, just before the click that needs it.
    ModalDriver detailDriver(
        [&](QWidget* detail) {
            auto* process = detail->findChild<QAbstractButton*>(QStringLiteral("B_Processar"));
            // Read before the click, because undoing changes the import's state and with it
            // possibly the caption.
            caption = process->text();
            ModalDriver confirm([&](QWidget* box) {
                auto* message = qobject_cast<QMessageBox*>(box);
                ASSERT_NE(message, nullptr);
                answered = message->text();
                // The button is picked by its role, so the test doesn't depend on the label or its
                // language.
                for (QAbstractButton* b : message->buttons())
                    if (message->buttonRole(b) == QMessageBox::AcceptRole)
                        b->click();
            });
            process->click();
            detail->findChild<QAbstractButton*>(QStringLiteral("B_Sair"))->click();
        },
        QStringLiteral("F_IntegracaoEPTADetalhe"), 60000);
    // Blocks until the detail window has closed; by the next line caption and answered are filled
    // in.
    main->findChild<QAbstractButton*>(QStringLiteral("B_Alterar"))->click();
    EXPECT_TRUE(detailDriver.acted());
    EXPECT_EQ(caption, QStringLiteral("&Desfazer"));
    EXPECT_EQ(answered, QStringLiteral("Deseja Cancelar os Registros Processados?"));
    plugin.LibExit();
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_MAT.REQUISICAO\"")),
              QStringLiteral("0"));
    // The inner query sorts by id so that GROUP_CONCAT joins the states in order: the undone
    // import is back at C, while the failed one remains at P.
    EXPECT_EQ(connection.scalar(
                  QStringLiteral("SELECT GROUP_CONCAT(SITUACAO) FROM (SELECT SITUACAO FROM "
                                 "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" ORDER BY ID_IMPORTACAO_DADOS_EPTA)")),
              QStringLiteral("C,P"));
}

} // namespace
