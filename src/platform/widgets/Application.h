#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

class QApplication;
class QObject;

namespace platform::widgets {

// The library's application object: the Qt application it runs on (the host's, or one it created for a
// host without one), the hidden window that owns its modal screens and message boxes, and the handler of
// errors that escape an event handler.
class Application {
public:
    using ExceptionHandler = std::function<void(QObject* sender, const std::exception& error)>;

    static Application& instance();

    // Uses the host's QApplication when there is one and creates one named `programName` otherwise.
    void ensureQtApplication(const QByteArray& programName = QByteArrayLiteral("application"));
    bool ownsQtApplication() const { return m_ownApp != nullptr; }
    // Destroys the application this library created, if any (at unload, after every window of it).
    void releaseQtApplication();

    // The hidden owner of modal screens and message boxes; created on first use.
    QWidget* mainWindow();
    void releaseMainWindow();

    void setExceptionHandler(ExceptionHandler handler) { m_handler = std::move(handler); }
    void clearExceptionHandler() { m_handler = nullptr; }
    bool hasExceptionHandler() const { return bool(m_handler); }

    // Shows an error that escaped an event handler: through the installed handler, or the platform's
    // default error box before one is installed. A silent abort is dropped. Never throws.
    void handleException(QObject* sender, std::exception_ptr error) noexcept;
    // The platform's default error box.
    static void showDefaultError(const QString& message) noexcept;

private:
    Application() = default;
    std::unique_ptr<QApplication> m_ownApp;
    QPointer<QWidget> m_mainWindow;
    ExceptionHandler m_handler;
    bool m_handling = false;
};

// Runs an event handler so that nothing escapes into Qt: what it throws goes to the application's handler.
template <class F> void guarded(QObject* sender, F&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        Application::instance().handleException(sender, std::current_exception());
    }
}

} // namespace platform::widgets
