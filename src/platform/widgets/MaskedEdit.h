#pragma once

#include <QLineEdit>

namespace platform::widgets {

// A line edit with an edit mask in the system's own format, "mask;save literals;blank" (as in
// "AAA\ 0A00;1; ": A a letter or digit, 0 a digit, L a letter, C any character, their lower-case forms
// optional, 9 an optional digit, > and < upper and lower case, \ a literal next), turned into Qt's input
// mask. An upper-case option applies with or without a mask. Qt does not refuse a character that does not
// fit the slot under the cursor: it puts it into the next slot that takes it, so hasAcceptableInput() is
// what tells a complete value.
class MaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedEdit(QWidget* parent = nullptr);

    void setEditMask(const QString& mask);
    QString editMask() const { return m_editMask; }
    bool upperCase() const { return m_upperCase; }
    void setUpperCase(bool upperCase);

    // Whether the value keeps the mask's literals (the second part of the mask; kept when absent).
    bool saveLiterals() const { return m_saveLiterals; }
    // The value to store: the text as shown, blanks as blanks, with or without the literals.
    QString value() const;
    // Text with the mask's literals and blanks, as shown.
    QString maskedText() const { return displayText(); }

    // The Qt input mask of an edit mask in the system's format ("" for no mask); `saveLiterals` and
    // `literals` (one flag per position of the text) describe it further when asked.
    static QString toQtInputMask(const QString& editMask, bool* saveLiterals = nullptr,
                                 QList<bool>* literals = nullptr);

private:
    void applyMask();

    QString m_editMask;
    bool m_upperCase = false;
    bool m_saveLiterals = true;
    QList<bool> m_literals;
};

} // namespace platform::widgets
