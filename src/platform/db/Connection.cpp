/*
 * Implements the part of a connection that does not depend on the engine: rows are gathered
 * through the driver's selectRows, and traces and transaction ends are passed to handlers when
 * these are set.
 */
#include "Connection.h"

namespace platform::db {

// Reading stops at the first character that is not a letter, so "  commit;" gives "COMMIT" and a
// text opening with a bracket gives an empty string.
QString Connection::firstWord(const QString& sql) {
    int i = 0;
    const int n = int(sql.size());
    while (i < n && sql[i].isSpace())
        ++i;
    const int start = i;
    while (i < n && sql[i].isLetter())
        ++i;
    return sql.mid(start, i - start).toUpper();
}

ResultSet Connection::select(const QString& sql, const ParamList& params) {
    ResultSet result;
    result.columns = selectRows(sql, params, [&](const QList<ResultColumn>&, QVector<QVariant>& values) {
        result.rows.push_back(std::move(values));
    });
    return result;
}

void Connection::trace(const QString& sql, const ParamList& params) const {
    if (!m_trace)
        return;
    // A role's password never leaves the statement that carries it.
    if (firstWord(sql) == QLatin1String("SET")) {
        // "set role R identified by x" is traced as "set role R IDENTIFIED BY ***".
        const int at = int(sql.indexOf(QLatin1String("IDENTIFIED"), 0, Qt::CaseInsensitive));
        if (at >= 0) {
            m_trace(sql.left(at) + QStringLiteral("IDENTIFIED BY ***"), params);
            return;
        }
    }
    m_trace(sql, params);
}

void Connection::committed() const {
    if (onCommitted)
        onCommitted();
}

void Connection::rolledBack() const {
    if (onRolledBack)
        onRolledBack();
}

} // namespace platform::db
