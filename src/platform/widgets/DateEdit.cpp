#include "DateEdit.h"

#include "MaskedEdit.h"

namespace platform::widgets {

namespace {
const QString kFormat = QStringLiteral("dd/MM/yyyy");
} // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    // Every digit optional, as the screens' date boxes always were: an empty box is a valid "no date".
    setInputMask(MaskedEdit::toQtInputMask(QStringLiteral("99/99/9999;1;_")));
    connect(this, &QLineEdit::textChanged, this, [this] { emit dateChanged(date()); });
}

QDate DateEdit::date() const {
    // Qt's text drops the free slots: a complete date is exactly ten characters.
    const QString t = text();
    if (t.size() != kFormat.size())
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
        if (c.isDigit())
            return false;
    return true;
}

void DateEdit::clearDate() {
    clear();
}

} // namespace platform::widgets
