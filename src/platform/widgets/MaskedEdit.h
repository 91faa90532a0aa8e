#pragma once

#include <QLineEdit>

namespace platform::widgets {

// A line edit with an input mask ("AAA\ 0A00;1; " and the like) and an upper-case option. Qt does not
// refuse a character that does not fit the slot under the cursor: it skips to the next slot that takes it.
class MaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedEdit(QWidget* parent = nullptr);

    void setEditMask(const QString& mask);
    QString editMask() const { return inputMask(); }
    bool upperCase() const { return m_upperCase; }
    void setUpperCase(bool upperCase);

    // Text with the mask's literals, as shown.
    QString maskedText() const { return displayText(); }

private:
    bool m_upperCase = false;
};

} // namespace platform::widgets
