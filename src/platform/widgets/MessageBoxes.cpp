/*
 * Shows message boxes and returns the modal result of the chosen button. The static helpers build
 * a Request with a translated title and captions, then pass it to ask() on the current object: the
 * Qt boxes, or whichever replacement is installed. A Request holds its buttons and captions as
 * parallel lists, and the Qt version maps the clicked button back to a result by that same index.
 * Scripted boxes save the previous object in g_current and restore it, so nested ones must end in
 * reverse order.
 */
#include "MessageBoxes.h"

#include "Application.h"
#include "platform/i18n/MessageBoxTexts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform::widgets {

using platform::i18n::MessageBoxTexts;

namespace {

// Null means that no replacement is installed and current() uses the Qt boxes.
MessageBoxes* g_current = nullptr;

MessageBoxes& realBoxes() {
    static QtMessageBoxes boxes;
    return boxes;
}

QString buttonText(int result) {
    using B = MessageBoxTexts::Button;
    switch (result) {
    case mrOk:
        return MessageBoxTexts::button(B::Ok);
    case mrCancel:
        return MessageBoxTexts::button(B::Cancel);
    case mrAbort:
        return MessageBoxTexts::button(B::Abort);
    case mrRetry:
        return MessageBoxTexts::button(B::Retry);
    case mrIgnore:
        return MessageBoxTexts::button(B::Ignore);
    case mrYes:
        return MessageBoxTexts::button(B::Yes);
    case mrNo:
        return MessageBoxTexts::button(B::No);
    case mrAll:
        return MessageBoxTexts::button(B::All);
    case mrNoToAll:
        return MessageBoxTexts::button(B::NoToAll);
    case mrYesToAll:
        return MessageBoxTexts::button(B::YesToAll);
    // A result without a caption of its own shows its number, so 12 reads "12".
    default:
        return QString::number(result);
    }
}

} // namespace

MessageBoxes& MessageBoxes::current() {
    return g_current ? *g_current : realBoxes();
}

void MessageBoxes::install(MessageBoxes* boxes) {
    g_current = boxes;
}

MessageBoxes::Request MessageBoxes::request(BoxKind kind, const QString& text, const QList<int>& buttons) {
    using T = MessageBoxTexts::Title;
    Request r;
    r.kind = kind;
    r.text = text;
    r.buttons = buttons;
    switch (kind) {
    case BoxKind::Warning:
        r.title = MessageBoxTexts::title(T::Warning);
        break;
    case BoxKind::Error:
        r.title = MessageBoxTexts::title(T::Error);
        break;
    case BoxKind::Information:
        r.title = MessageBoxTexts::title(T::Information);
        break;
    case BoxKind::Confirmation:
        r.title = MessageBoxTexts::title(T::Confirmation);
        break;
    }
    // One caption for each button, in the same order: QtMessageBoxes::ask() pairs them by index.
    for (int b : buttons)
        r.buttonTexts << buttonText(b);
    return r;
}

void MessageBoxes::warning(const QString& text) {
    current().ask(request(BoxKind::Warning, text, {mrOk}));
}

void MessageBoxes::error(const QString& text, const QString& details) {
    Request r = request(BoxKind::Error, text, {mrOk});
    r.details = details;
    current().ask(r);
}

void MessageBoxes::information(const QString& text) {
    current().ask(request(BoxKind::Information, text, {mrOk}));
}

int MessageBoxes::confirm(const QString& text, const QList<int>& buttons) {
    return current().ask(request(BoxKind::Confirmation, text, buttons));
}

int QtMessageBoxes::ask(const Request& request) {
    // The active window becomes the parent, so the box stays over it; with no active window the
    // box has no parent.
    QMessageBox box(QApplication::activeWindow());
    switch (request.kind) {
    case BoxKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case BoxKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case BoxKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case BoxKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    box.setWindowTitle(request.title);
    box.setText(request.text);
    // Offered behind Qt's own "Show Details..." button, in the active language like the others.
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    QList<QPushButton*> pushes;
    for (int i = 0; i < request.buttons.size(); ++i) {
        const int result = request.buttons[i];
        // The role guides where Qt places the button; the answer comes from the button's index,
        // not from its role.
        const QMessageBox::ButtonRole role = result == mrYes || result == mrOk ? QMessageBox::AcceptRole
                                             : result == mrNo                  ? QMessageBox::NoRole
                                             : result == mrCancel              ? QMessageBox::RejectRole
                                                                               : QMessageBox::ActionRole;
        QPushButton* b = box.addButton(request.buttonTexts.value(i), role);
        pushes << b;
        // Chooses what Escape or closing the window answers: Cancel if offered, otherwise No, or a
        // lone OK. {mrYes, mrNo} gives mrNo, while {mrYes, mrNo, mrCancel} gives mrCancel.
        if (result == mrCancel || (result == mrNo && !request.buttons.contains(mrCancel)) ||
            (result == mrOk && request.buttons.size() == 1))
            box.setEscapeButton(b);
    }
    // Enter answers the first button, which is Yes for the default buttons of confirm(), so the
    // order of the list matters.
    if (!pushes.isEmpty())
        box.setDefaultButton(pushes.first());
    box.exec();
    const int index = int(pushes.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    // None of the request's buttons was clicked. Cancel is preferred, then the last button; an
    // empty list looks up index -1, which is out of range and yields mrOk.
    if (index < 0)
        return request.buttons.contains(mrCancel) ? mrCancel
                                                  : request.buttons.value(request.buttons.size() - 1, mrOk);
    return request.buttons.at(index);
}

// The previous boxes are saved before install() replaces them.
ScriptedMessageBoxes::ScriptedMessageBoxes() : m_previous(g_current) {
    install(this);
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    install(m_previous);
}

int ScriptedMessageBoxes::ask(const Request& request) {
    m_shown.append(request);
    // A queued answer is returned as it stands, without checking that the box offered that button.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    // With the queue empty, {mrYes, mrNo} answers mrNo, and a request without buttons answers
    // mrOk.
    return request.buttons.isEmpty() ? mrOk : request.buttons.last();
}

QStringList ScriptedMessageBoxes::texts() const {
    QStringList list;
    for (const Request& r : m_shown)
        list << r.text;
    return list;
}

} // namespace platform::widgets
