#pragma once

#include "Query.h"
#include "SqlLines.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

namespace platform::db {

// The insert, modify and delete statements that write a dataset's changes. In them `:FIELD` is the
// row's new value of FIELD and `:OLD_FIELD` the value it had when read, so a row is found by its key's
// old value. A statement that holds only a comment writes nothing (in-memory lists use that).
class UpdateSql {
public:
    UpdateSql();

    SqlLines& insertSql() { return m_sql[int(UpdateKind::Insert)]; }
    SqlLines& modifySql() { return m_sql[int(UpdateKind::Modify)]; }
    SqlLines& deleteSql() { return m_sql[int(UpdateKind::Delete)]; }
    SqlLines& sql(UpdateKind kind) { return m_sql[int(kind)]; }

    // Runs the statement of `kind` on the dataset's connection for one row.
    void apply(Query& dataSet, UpdateKind kind, const QVector<QVariant>& values,
               const QVector<QVariant>& oldValues);

private:
    struct Binding {
        QString name;
        int field = -1;
        bool old = false;
    };
    struct Prepared {
        bool valid = false;
        const Query* dataSet = nullptr;
        QList<Field*> fields; // layout the bindings were resolved against
        QString text;
        QVector<Binding> bindings;
        ParamList params;
    };

    Prepared& prepare(Query& dataSet, UpdateKind kind);

    SqlLines m_sql[3];
    Prepared m_prepared[3];
};

} // namespace platform::db
