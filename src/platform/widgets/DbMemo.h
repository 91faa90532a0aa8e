/*
 * Declares a multi-line editor that shows a field and writes typed text back when it loses focus
 * or before a post.
 */
#pragma once

#include <QPlainTextEdit>

namespace platform::db {
class DataSource;
class Field;
} // namespace platform::db

namespace platform::widgets {

class FieldLink;

// A multi-line text box bound to a (large) text field.
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    ~DbMemo() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    QString dataField() const;
    db::Field* field() const;

    void refresh();
    void updateRecord();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    FieldLink* m_link;
    bool m_refreshing = false;
    // Set by typing and cleared by refresh; updateRecord writes only while it is true.
    bool m_modified = false;
};

} // namespace platform::widgets
