#include "DateEdit.h"

namespace platform::widgets {

namespace {
const QString kFormat = QStringLiteral("dd/MM/yyyy");
} // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    // Blanks are the free slots, so an empty box reads as "  /  /    " and its text() as "//".
    setInputMask(QStringLiteral("99/99/9999;_"));
    connect(this, &QLineEdit::textChanged, this, [this] { emit dateChanged(date()); });
}

QDate DateEdit::date() const {
    if (!hasAcceptableInput())
        return {};
    const QString t = text();
    // "9" slots accept blanks: every slot must hold a digit for a complete date.
    for (QChar c : t)
        if (c != QLatin1Char('/') && !c.isDigit())
            return {};
    return QDate::fromString(t, kFormat);
}

void DateEdit::setDate(const QDate& date) {
    if (!date.isValid()) {
        clearDate();
        return;
    }
    setText(date.toString(kFormat));
}

bool DateEdit::isEmpty() const {
    for (QChar c : text())
        if (c != QLatin1Char('/') && !c.isSpace() && c != QLatin1Char('_'))
            return false;
    return true;
}

void DateEdit::clearDate() {
    clear();
}

} // namespace platform::widgets
