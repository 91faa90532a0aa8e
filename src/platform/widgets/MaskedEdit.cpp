#include "MaskedEdit.h"

namespace platform::widgets {

MaskedEdit::MaskedEdit(QWidget* parent) : QLineEdit(parent) {
    // Upper case applies to what is typed, pasted or set; the mask's own slots keep their rules.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_upperCase)
            return;
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = cursorPosition();
        setText(upper);
        setCursorPosition(cursor);
    });
}

void MaskedEdit::setEditMask(const QString& mask) {
    setInputMask(mask);
}

void MaskedEdit::setUpperCase(bool upperCase) {
    m_upperCase = upperCase;
    if (upperCase)
        setText(text().toUpper());
}

} // namespace platform::widgets
