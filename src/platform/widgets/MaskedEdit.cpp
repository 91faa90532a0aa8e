/*
 * Translates a three-part edit mask into Qt's input mask and reads the stored value back out of
 * the masked text. setEditMask() and setUpperCase() both end in applyMask(), which rebuilds the Qt
 * mask together with m_saveLiterals and m_literals. value() then relies on those two to turn
 * blanks into spaces and to drop literals. m_literals runs parallel to the displayed text, so code
 * that adds a position to the Qt mask must add a flag too; the case marks take up no position.
 */
#include "MaskedEdit.h"

namespace platform::widgets {

namespace {

// Splits at the semicolons that are not escaped.
QStringList maskParts(const QString& mask) {
    QStringList parts;
    QString current;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        // The backslash is kept with its character, so an escaped semicolon does not split here
        // and toQtInputMask() can still resolve the escape.
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            current += c;
            current += mask[++i];
        } else if (c == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part is added even when empty, so the list has at least one element and parts[0] is
    // valid.
    parts << current;
    return parts;
}

bool isQtMaskCharacter(QChar c) {
    return QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}").contains(c);
}

} // namespace

QString MaskedEdit::toQtInputMask(const QString& editMask, bool* saveLiterals, QList<bool>* literals) {
    if (saveLiterals)
        *saveLiterals = true;
    if (literals)
        literals->clear();
    if (editMask.isEmpty())
        return {};
    const QStringList parts = maskParts(editMask);
    const QString& mask = parts[0];
    // Only "0" drops the literals; a missing part or another text keeps them.
    if (saveLiterals && parts.size() > 1)
        *saveLiterals = parts[1].trimmed() != QLatin1String("0");
    const QChar blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2][0] : QLatin1Char('_');

    QString qt;
    auto slot = [&](const char* qtChar) {
        qt += QLatin1String(qtChar);
        if (literals)
            *literals << false;
    };
    auto literal = [&](QChar c) {
        // A literal that Qt would read as a mask character, or as the separator before the blank,
        // has to be escaped.
        if (isQtMaskCharacter(c) || c == QLatin1Char(';'))
            qt += QLatin1Char('\\');
        qt += c;
        if (literals)
            *literals << true;
    };
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        case '\\':
            if (i + 1 < mask.size())
                literal(mask[++i]);
            break;
        case 'L':
            slot("A");
            break;
        case 'l':
            slot("a");
            break;
        case 'A':
            slot("N");
            break;
        case 'a':
            slot("n");
            break;
        case 'C':
            slot("X");
            break;
        case 'c':
            slot("x");
            break;
        // The digits swap meaning: 0 is required here but optional in Qt, and 9 the reverse.
        // "00/00" therefore becomes "99/99;_", with only the slash flagged as a literal.
        case '0':
            slot("9");
            break;
        case '9':
            slot("0");
            break;
        case '#':
            slot("#");
            break;
        case '>':
            qt += QLatin1Char('>');
            break;
        case '<':
            // Checked as a pair first, or the second character would switch to upper case on the
            // next turn.
            if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
                qt += QLatin1Char('!'); // "<>": case as typed again
                ++i;
            } else {
                qt += QLatin1Char('<');
            }
            break;
        case '!':
            break; // where blanks are trimmed: no meaning for a Qt edit
        case '_':
            literal(QLatin1Char(' '));
            break;
        default:
            literal(c);
            break;
        }
    }
    qt += QLatin1Char(';');
    qt += blank;
    return qt;
}

MaskedEdit::MaskedEdit(QWidget* parent) : QLineEdit(parent) {
    // Without a mask, upper case applies to what is typed, pasted or set; with one, the mask does it.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_upperCase || !inputMask().isEmpty())
            return;
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = cursorPosition();
        // This emits textChanged again; the nested call finds the text already in upper case and
        // stops. It also moves the cursor to the end, hence the saved position.
        setText(upper);
        setCursorPosition(cursor);
    });
}

void MaskedEdit::setEditMask(const QString& mask) {
    m_editMask = mask;
    applyMask();
}

void MaskedEdit::setUpperCase(bool upperCase) {
    m_upperCase = upperCase;
    applyMask();
}

void MaskedEdit::applyMask() {
    // Read before setInputMask(), which can change the text.
    const QString previous = text();
    QString qt = toQtInputMask(m_editMask, &m_saveLiterals, &m_literals);
    // Put in front so it covers the whole mask, until a case mark inside the mask overrides it.
    if (!qt.isEmpty() && m_upperCase)
        qt.prepend(QLatin1Char('>'));
    setInputMask(qt);
    if (m_upperCase && qt.isEmpty())
        setText(previous.toUpper());
}

QString MaskedEdit::value() const {
    if (inputMask().isEmpty())
        return text();
    // Qt's own text drops the blanks; the system stores the value as shown, blanks as spaces.
    QString shown = displayText();
    const QStringList parts = maskParts(m_editMask);
    // Must choose the same blank as toQtInputMask(), or unfilled slots would not be recognised.
    const QChar blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2][0] : QLatin1Char('_');
    if (blank != QLatin1Char(' '))
        for (int i = 0; i < shown.size() && i < m_literals.size(); ++i)
            if (!m_literals[i] && shown[i] == blank)
                shown[i] = QLatin1Char(' ');
    if (m_saveLiterals)
        return shown;
    QString bare;
    // With literals dropped, "12/34" is stored as "1234".
    for (int i = 0; i < shown.size(); ++i)
        if (i >= m_literals.size() || !m_literals[i])
            bare += shown[i];
    return bare;
}

} // namespace platform::widgets
