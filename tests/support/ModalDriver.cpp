/*
 * Polls on single-shot timers, which keep firing inside a dialog's own event loop, until the
 * wanted modal window appears or the time budget runs out. Each poll acts, gives up or schedules
 * the next one.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <memory>

namespace testsupport {

namespace {
constexpr int kPollMs = 10;
}

ModalDriver::ModalDriver(std::function<void(QWidget*)> act, const QString& objectName, int timeoutMs)
    : m_act(std::move(act)), m_name(objectName), m_remainingMs(timeoutMs),
      m_token(std::make_shared<bool>(true)) {
    // The timer can fire after the driver is destroyed; the expired token then keeps the lambda
    // from touching this.
    std::weak_ptr<bool> token = m_token;
    QTimer::singleShot(0, [this, token] {
        if (!token.expired())
            poll();
    });
}

ModalDriver::~ModalDriver() {
    m_token.reset();
}

void ModalDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && (m_name.isEmpty() || modal->objectName() == m_name) && !m_acted) {
        m_acted = true;
        m_act(modal);
        return;
    }
    // Time is counted in polls, not by a clock: 5000 ms are used up on the 500th poll without a
    // match.
    m_remainingMs -= kPollMs;
    if (m_remainingMs <= 0) {
        m_timedOut = true;
        while (QWidget* w = QApplication::activeModalWidget()) {
            w->close();
            // A window may refuse to close; hiding it ends its modality, so the loop can move on.
            if (QApplication::activeModalWidget() == w)
                w->hide();
        }
        return;
    }
    std::weak_ptr<bool> token = m_token;
    QTimer::singleShot(kPollMs, [this, token] {
        if (!token.expired())
            poll();
    });
}

QString saveScreenshot(QWidget* widget, const QString& name) {
    // A non-empty environment variable wins over the folder compiled in.
    const QString folder = qEnvironmentVariableIsEmpty("EPTA_SCREENSHOT_DIR")
                               ? QStringLiteral(EPTA_SCREENSHOT_DIR)
                               : qEnvironmentVariable("EPTA_SCREENSHOT_DIR");
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    return path;
}

} // namespace testsupport
