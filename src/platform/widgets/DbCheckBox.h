#pragma once

#include <QCheckBox>
#include <QVariant>

namespace platform::db {
class DataSource;
class Field;
} // namespace platform::db

namespace platform::widgets {

class FieldLink;

// A check box bound to a field holding one of two values (by default "S" and "N").
class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);
    ~DbCheckBox() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    QString dataField() const;
    db::Field* field() const;

    QString valueChecked() const { return m_valueChecked; }
    void setValueChecked(const QString& value) { m_valueChecked = value; }
    QString valueUnchecked() const { return m_valueUnchecked; }
    void setValueUnchecked(const QString& value) { m_valueUnchecked = value; }

    void refresh();
    void updateRecord();

private:
    FieldLink* m_link;
    QString m_valueChecked = QStringLiteral("S");
    QString m_valueUnchecked = QStringLiteral("N");
    bool m_refreshing = false;
    bool m_modified = false;
};

} // namespace platform::widgets
