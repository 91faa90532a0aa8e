#pragma once

#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace platform::db {
class DataSource;
class Field;
} // namespace platform::db

namespace platform::widgets {

class FieldLink;

// A drop-down list of the records of a list DataSource, showing `listField` and keeping `keyField`.
// Bound to a data field it writes the chosen key there; unbound it only keeps the chosen key.
class DbLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);
    ~DbLookupCombo() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    QString dataField() const;
    db::Field* field() const;

    void setListSource(db::DataSource* source);
    db::DataSource* listSource() const;
    void setKeyField(const QString& fieldName);
    QString keyField() const { return m_keyField; }
    void setListField(const QString& fieldName);
    QString listField() const { return m_listField; }

    QVariant keyValue() const;
    void setKeyValue(const QVariant& key);

    // Reloads the items from the list dataset.
    void reloadList();
    void refresh();
    void updateRecord();

signals:
    void keyValueChanged(const QVariant& key);

private:
    int indexOfKey(const QVariant& key) const;

    FieldLink* m_link;
    QPointer<db::DataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    QVariant m_key;
    bool m_refreshing = false;
    QList<QMetaObject::Connection> m_listConnections;
};

} // namespace platform::widgets
