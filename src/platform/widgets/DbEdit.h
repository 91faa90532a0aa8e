#pragma once

#include <QLineEdit>
#include <QPointer>
#include <functional>

namespace platform::db {
class DataSource;
class Field;
} // namespace platform::db

namespace platform::widgets {

class FieldLink;

// A line edit bound to a field: shows the current record's value, writes the typed text into the field
// when the dataset posts and when the edit loses focus.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    ~DbEdit() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    QString dataField() const;
    db::Field* field() const;

    // Re-reads the field; writes the text into the field when it was changed.
    void refresh();
    void updateRecord();

    // Run when the edit loses focus, after the text is written.
    std::function<void()> onExit;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    FieldLink* m_link;
    bool m_refreshing = false;
    bool m_modified = false;
};

} // namespace platform::widgets
