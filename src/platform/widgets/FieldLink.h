#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace platform::db {
class DataSource;
class Field;
} // namespace platform::db

namespace platform::widgets {

// What a data control shares: the DataSource and field name it is bound to, and the calls it needs when
// the dataset moves, changes or is about to post.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);
    ~FieldLink() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setFieldName(const QString& fieldName);
    const QString& fieldName() const { return m_fieldName; }
    // The bound field of an open dataset, or nullptr.
    db::Field* field() const;
    // Whether the dataset can take a value now: open, bound field present.
    bool canModify() const;
    // Puts the dataset into edit when it browses (a control about to write).
    void edit();

    // Called to show the field's value (the record moved or changed, the dataset opened or closed).
    std::function<void()> onRefresh;
    // Called before the dataset posts: write pending text.
    std::function<void()> onUpdateData;

private:
    void connectSource();

    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace platform::widgets
