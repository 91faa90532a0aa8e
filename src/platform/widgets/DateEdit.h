#pragma once

#include <QDate>
#include <QLineEdit>

namespace platform::widgets {

// A date (without time) typed as dd/mm/yyyy through the mask "99/99/9999".
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // Invalid when the box is empty, incomplete or not a date.
    QDate date() const;
    void setDate(const QDate& date);
    bool isEmpty() const;
    void clearDate();

signals:
    void dateChanged(const QDate& date);
};

} // namespace platform::widgets
