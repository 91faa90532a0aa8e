#include "Application.h"

#include "MessageBoxes.h"
#include "SilentAbort.h"

#include <QApplication>

namespace platform::widgets {

namespace {
// A host without a Qt application gives us no command line; Qt only needs a name that outlives the app.
int g_argc = 1;
QByteArray g_arg0;
char* g_argv[] = {nullptr, nullptr};
} // namespace

Application& Application::instance() {
    static Application app;
    return app;
}

void Application::ensureQtApplication(const QByteArray& programName) {
    if (QCoreApplication::instance())
        return;
    g_arg0 = programName;
    g_argv[0] = g_arg0.data();
    m_ownApp = std::make_unique<QApplication>(g_argc, g_argv);
}

void Application::releaseQtApplication() {
    releaseMainWindow();
    m_ownApp.reset();
}

QWidget* Application::mainWindow() {
    if (!m_mainWindow) {
        m_mainWindow = new QWidget(nullptr, Qt::Window);
        m_mainWindow->setObjectName(QStringLiteral("Application_MainWindow"));
        m_mainWindow->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return m_mainWindow;
}

void Application::releaseMainWindow() {
    delete m_mainWindow.data();
}

void Application::showDefaultError(const QString& message) noexcept {
    try {
        MessageBoxes::error(message);
    } catch (...) {
        // Nothing is left to show an error with.
    }
}

void Application::handleException(QObject* sender, std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort&) {
        return;
    } catch (const std::exception& e) {
        if (m_handler && !m_handling) {
            m_handling = true;
            try {
                m_handler(sender, e);
            } catch (const SilentAbort&) {
            } catch (const std::exception& inner) {
                // The handler itself failed (the database could not word the error): show what it met.
                showDefaultError(QString::fromUtf8(inner.what()));
            } catch (...) {
                showDefaultError(QString::fromUtf8(e.what()));
            }
            m_handling = false;
            return;
        }
        showDefaultError(QString::fromUtf8(e.what()));
    } catch (...) {
        showDefaultError(QStringLiteral("Erro desconhecido."));
    }
}

} // namespace platform::widgets
