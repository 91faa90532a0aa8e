#pragma once

#include <QLabel>

namespace platform::db {
class DataSource;
class Field;
} // namespace platform::db

namespace platform::widgets {

class FieldLink;

// A read-only label showing a field of the current record.
class DbText : public QLabel {
    Q_OBJECT
public:
    explicit DbText(QWidget* parent = nullptr);
    ~DbText() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    QString dataField() const;
    db::Field* field() const;
    void refresh();

private:
    FieldLink* m_link;
};

} // namespace platform::widgets
