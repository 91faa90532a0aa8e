#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform::widgets {

// Results of modal windows and message boxes, with the platform's numbers (Yes is 6).
enum ModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

enum class BoxKind { Warning, Error, Information, Confirmation };

// The seam of the standard message boxes: the real one shows QMessageBox, a scripted one answers from a
// list in tests. Titles and button captions follow the active language.
class MessageBoxes {
public:
    struct Request {
        BoxKind kind = BoxKind::Information;
        QString title;
        QString text;
        QList<int> buttons;      // modal results, in the order shown
        QStringList buttonTexts; // their captions
        QString details;         // technical text offered apart from the message, on request; empty: none
    };

    virtual ~MessageBoxes() = default;
    // Shows the box and answers the modal result of the button chosen.
    virtual int ask(const Request& request) = 0;

    static MessageBoxes& current();
    // Installs `boxes` (not owned); nullptr restores the real boxes.
    static void install(MessageBoxes* boxes);

    static Request request(BoxKind kind, const QString& text, const QList<int>& buttons);
    static void warning(const QString& text);
    // An error box; `details`, when given, is what the system said, kept out of the message itself.
    static void error(const QString& text, const QString& details = {});
    static void information(const QString& text);
    // A confirmation; answers mrYes, mrNo (or mrCancel when asked with it).
    static int confirm(const QString& text, const QList<int>& buttons = {mrYes, mrNo});
};

class QtMessageBoxes : public MessageBoxes {
public:
    int ask(const Request& request) override;
};

// Answers boxes from a list, in order, and remembers every box asked. Installs itself while it lives.
// A box with no answer left gets its last button (No, Cancel or OK), the answer that changes nothing.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;

    void answer(int result) { m_answers.append(result); }
    int ask(const Request& request) override;

    const QList<Request>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QList<int> m_answers;
    QList<Request> m_shown;
    MessageBoxes* m_previous;
};

} // namespace platform::widgets
