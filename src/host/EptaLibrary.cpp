#include "EptaLibrary.h"

#include "epta/screens/TF_IntegracaoEPTA.h"
#include "framework/Form.h"
#include "framework/PrintedReports.h"
#include "framework/TF_FiltroGlobal2.h"
#include "framework/TF_PesquisaGlobal.h"
#include "framework/TF_PesquisaGlobal2.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "platform/db/JulianDay.h"
#include "platform/i18n/LocalizerFile.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/FontRegistry.h"
#include "platform/widgets/MessageBoxes.h"
#include "shared/GeneralError.h"
#include "shared/HandOver.h"
#include "shared/LibraryContext.h"
#include "shared/LibraryObjects.h"
#include "shared/SharedRoutines.h"
#include "shared/TDataModule_Library.h"
#include "shared/TF_Erro.h"

#include <QCoreApplication>

namespace host {

using platform::widgets::Application;

namespace {

template <class T> shared::LibraryContext::DialogFactory made() {
    return [] { return std::make_unique<T>(); };
}

} // namespace

EptaLibrary::EptaLibrary() = default;

EptaLibrary::~EptaLibrary() {
    // Reached only when a host unloads the library without LibExit: the context's windows cannot be destroyed
    // once the application they belong to may be gone, so they are left, as the process is ending.
    (void)m_context.release();
}

EptaLibrary& EptaLibrary::instance() {
    static EptaLibrary library;
    return library;
}

void EptaLibrary::startUp() {
    if (m_started)
        return;
    if (!m_startUpFailure.isEmpty())
        throw shared::GeneralError(
            QStringLiteral(
                "A integração EPTA não está disponível porque a sua inicialização falhou: %1 Feche "
                "o programa, corrija a causa e abra-o novamente.")
                .arg(m_startUpFailure));
    // Kept when start-up fails: the error is shown with it, and LibExit releases it.
    Application::instance().ensureQtApplication(QByteArrayLiteral("epta"));
    platform::widgets::FontRegistry::registerFonts();
    try {
        createLibraryObjects();
    } catch (const std::exception& error) {
        m_startUpFailure = QString::fromUtf8(error.what());
    } catch (...) {
        m_startUpFailure = QStringLiteral("Erro desconhecido.");
    }
    if (!m_startUpFailure.isEmpty()) {
        // Nothing half made stays behind: the objects already created go, and later calls say why.
        releaseLibraryObjects();
        throw shared::GeneralError(
            QStringLiteral("Não foi possível iniciar a integração EPTA: %1").arg(m_startUpFailure));
    }
    m_started = true;
}

void EptaLibrary::createLibraryObjects() {
    // The grids of this library need no deferred initialisation before the first form is created. The search
    // dialogs come first, then the error dialog and the data module, as the library has always made them.
    m_context = std::make_unique<shared::LibraryContext>(
        QCoreApplication::applicationDirPath(),
        std::vector<shared::LibraryContext::DialogFactory>{made<framework::TF_PesquisaGlobal5>(),
                                                           made<framework::TF_PesquisaGlobal2>(),
                                                           made<framework::TF_PesquisaGlobal>()});
    m_context->makeLibrary();
    m_context->installWorkstationSettings();
    framework::registerPrintedReports();
    framework::TF_FiltroGlobal2::registerForBrowseScreens();
}

void EptaLibrary::releaseLibraryObjects() {
    framework::TF_FiltroGlobal2::unregisterForBrowseScreens();
    framework::unregisterPrintedReports();
    m_context.reset(); // the data module, last, detaches the host's handle without closing it
    platform::i18n::LocalizerFile::install(nullptr);
}

void EptaLibrary::DBSync(const platform::db::NativeHandle& hDBIDb) {
    startUp();
    Application& app = Application::instance();
    app.mainWindow();
    app.setExceptionHandler([](QObject* sender, const std::exception& error) {
        // Without the error dialog (its context is gone) the platform's own box shows the error.
        if (shared::TF_Erro* dialog = shared::F_Erro())
            dialog->Translate(sender, error);
        else
            Application::showDefaultError(QString::fromUtf8(error.what()));
    });
    platform::db::Database& db = m_context->database();
    shared::HandOver::attach(db, hDBIDb);
    bool ok = false;
    int language = db.paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok)
        language = 1;
    m_context->dataModule().siLangDispatcher_Main.setActiveLanguage(language);
}

void EptaLibrary::Ex_F_IntegracaoEPTA(bool Modal) {
    startUp();
    auto* screen = framework::create<epta::TF_IntegracaoEPTA>();
    m_screens.append(screen);
    ExibeFormulario(screen, Modal);
}

void EptaLibrary::ExibeFormulario(QDialog* form, bool Modal) {
    struct DestroyModal {
        QDialog* form;
        bool modal;
        ~DestroyModal() {
            if (modal)
                delete form;
        }
    } destroyModal{form, Modal};
    // Both modes read the server's clock: a broken connection stops either one here.
    const double server = platform::db::toJulianDay(shared::GetDataServidor());
    const double local = platform::db::toJulianDay(QDateTime::currentDateTime());
    if (!Modal) {
        form->show();
        return;
    }
    if (server - 0.125 > local || server + 0.125 < local) {
        platform::widgets::MessageBoxes::warning(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    form->exec();
}

void EptaLibrary::LibExit() {
    // Screens the host left open go first: nothing of the library may outlive it.
    for (const QPointer<epta::TF_IntegracaoEPTA>& screen : std::as_const(m_screens))
        delete screen.data();
    m_screens.clear();
    releaseLibraryObjects();
    Application& app = Application::instance();
    app.clearExceptionHandler();
    app.releaseMainWindow();
    app.releaseQtApplication();
    m_started = false;
    m_startUpFailure.clear();
}

} // namespace host
