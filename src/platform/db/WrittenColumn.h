#pragma once

#include <QString>

namespace platform::db {

// Where a statement writes the value of one of its parameters: the table and column of
// `UPDATE t SET c = :P ...` or of `INSERT INTO t (c, ...) VALUES (:P, ...)`, the parameter standing alone as
// the value. Read from the statement as the engine gets it (names may be quoted).
struct WrittenColumn {
    QString database; // empty when the statement does not name one
    QString table;    // empty when the statement writes the parameter nowhere this can tell
    QString column;

    bool isValid() const { return !table.isEmpty() && !column.isEmpty(); }
    // `parameter` without its colon; names compare without regard to case.
    static WrittenColumn find(const QString& sql, const QString& parameter);
};

} // namespace platform::db
