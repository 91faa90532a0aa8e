// The plug-in loaded by a host whose folder holds a "traducaodevexpress.ini" that cannot be read (a folder
// of that name, set up by the build beside this program): the library's start-up fails half way.
#include "PluginLibrary.h"
#include "erpdb/DataSetBuilder.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <memory>

using testsupport::ModalDriver;

namespace {

// The library-wide objects and screens of the plug-in that exist now, by name.
QStringList libraryWindows() {
    static const QStringList names{QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("F_PesquisaGlobal2"),
                                   QStringLiteral("F_PesquisaGlobal"), QStringLiteral("F_Erro"),
                                   QStringLiteral("F_IntegracaoEPTA")};
    QStringList found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (names.contains(w->objectName()))
            found << w->objectName();
    return found;
}

// Runs `call` and answers the text of the message box it showed (empty when none).
template <class F> QString boxShownBy(F&& call) {
    QString text;
    ModalDriver driver([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            text = box->text();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && !box->buttons().isEmpty())
            box->buttons().first()->click();
        else
            modal->close();
    });
    call();
    return text;
}

TEST(FailedStartUp, ReleasesWhatItMadeAndLaterCallsSaySo) {
    const QString localizer =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
    ASSERT_TRUE(QFileInfo(localizer).isDir()) << "the build puts an unreadable localisation file here";

    testsupport::TempDir dir;
    erpdb::DataSetBuilder data(dir.path(QStringLiteral("erp.db")));
    data.company(1, QStringLiteral("Transportes São João Ltda"));
    data.connection().setCompany(1);
    const QStringList before = libraryWindows();

    auto plugin = std::make_unique<PluginLibrary>(QStringLiteral(EPTA_PLUGIN_PATH));
    const EptaDbHandle handle{"sqlite3", data.handle()};
    const QString cause = QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\".").arg(localizer);

    EXPECT_EQ(boxShownBy([&] { plugin->DBSync(nullptr, &handle, nullptr); }),
              QStringLiteral("Não foi possível iniciar a integração EPTA: ") + cause);
    EXPECT_EQ(libraryWindows(), before) << "the objects created before the failure are gone";

    const QString refused = QStringLiteral("A integração EPTA não está disponível porque a sua inicialização "
                                           "falhou: ") +
                            cause + QStringLiteral(" Feche o programa, corrija a causa e abra-o novamente.");
    EXPECT_EQ(boxShownBy([&] { plugin->Ex_F_IntegracaoEPTA(nullptr, 0); }), refused);
    EXPECT_EQ(boxShownBy([&] { plugin->DBSync(nullptr, &handle, nullptr); }), refused);
    EXPECT_EQ(libraryWindows(), before) << "a later call neither starts again nor opens a screen";

    // The host's connection is untouched and the library still exits and unloads cleanly.
    EXPECT_EQ(data.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA.VELDA_SESSION\"")),
              QStringLiteral("0"));
    EXPECT_EQ(boxShownBy([&] { plugin->LibExit(); }), QString());
    plugin.reset();
    EXPECT_EQ(libraryWindows(), before);
}

} // namespace
