#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace testsupport {

// Drives modal windows from inside their own event loop: `act` runs on the first modal widget that
// appears (optionally the one named `objectName`). A watchdog closes whatever is still modal after
// `timeoutMs`, so a failed expectation inside `act` never leaves a test hanging.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> act, const QString& objectName = {},
                         int timeoutMs = 5000);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    bool acted() const { return m_acted; }
    bool timedOut() const { return m_timedOut; }

private:
    void poll();

    std::function<void(QWidget*)> m_act;
    QString m_name;
    int m_remainingMs;
    bool m_acted = false;
    bool m_timedOut = false;
    bool m_alive = true;
    std::shared_ptr<bool> m_token;
};

// Saves a picture of `widget` as <screenshot folder>/<name>.png and answers the path.
QString saveScreenshot(QWidget* widget, const QString& name);

} // namespace testsupport
