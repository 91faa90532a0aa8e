#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

// What an ODBC call left in a handle's diagnostic records: the first record's SQLSTATE and native code, and
// the text of every record with the driver manager's and the driver's "[vendor][component]" prefixes
// removed, so the database's own wording reaches the user unchanged.
struct OdbcDiagnostics {
    QString sqlState;
    int nativeCode = 0;
    QString message;

    static OdbcDiagnostics read(short handleType, void* handle);
    // Raises a DatabaseError with the diagnostics of `handle` (or `fallback` when it has none).
    [[noreturn]] static void raise(short handleType, void* handle, const QString& statement,
                                   const QString& fallback = {});
};

} // namespace platform::db
