#pragma once

#include "Query.h"
#include "SqlLines.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace platform::db {

// The insert, modify and delete statements that write a dataset's changes. In them `:FIELD` is the
// row's new value of FIELD and `:OLD_FIELD` the value it had when read, so a row is found by its key's
// old value. A statement that holds only a comment writes nothing (in-memory lists use that).
//
// A modify statement of the form UPDATE ... SET ... writes only what changed: an assignment `COLUMN =
// :COLUMN` whose field holds the value it had when read (the same kind of value, equal to the last bit) is
// left out, so the database rewrites neither the value nor an index over it. Every other assignment stays.
// With nothing left the first assignment stays, so the statement still runs on its row. Each set of
// assignments is one statement text, prepared once.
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
    // The declared modify statement around its assignments; no assignments when it has another form.
    struct Assignment {
        QString text;
        int field = -1; // the field of `COLUMN = :COLUMN`; -1 for an assignment that always stays
    };
    struct ModifyParts {
        QString head; // up to SET
        QVector<Assignment> assignments;
        QString tail; // from what ends the assignments (WHERE) on
    };

    Prepared& prepare(Query& dataSet, UpdateKind kind);
    void resolve(Prepared& p, Query& dataSet, const QString& text);
    // The modify statement for a row: the declared one, or the one with only the assignments that write
    // a change.
    Prepared& prepareModify(Query& dataSet, const QVector<QVariant>& values,
                            const QVector<QVariant>& oldValues);

    SqlLines m_sql[3];
    Prepared m_prepared[3];
    ModifyParts m_modifyParts;
    QHash<QByteArray, Prepared> m_partialModify; // by the assignments kept ('1') and left out ('0')
};

} // namespace platform::db
