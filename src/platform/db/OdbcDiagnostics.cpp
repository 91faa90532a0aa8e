/*
 * Turns what a failed ODBC call left on a handle into one error the caller can show. read() walks
 * the handle's records and gathers the first one's codes and the distinct texts of all of them;
 * raise() calls read() and throws the result as a DatabaseError. The next ODBC call on the same
 * handle clears its records, so the diagnostics must be read straight after the failure.
 */
#include "OdbcDiagnostics.h"

#include "DbError.h"

#include <sql.h>
#include <sqlext.h>

namespace platform::db {

namespace {

// "[unixODBC][Driver]no such table" becomes "no such table". A '[' that is never closed belongs to
// the message, and the break there keeps the loop from running for ever.
QString withoutVendorPrefixes(QString text) {
    while (text.startsWith(QLatin1Char('['))) {
        const int close = int(text.indexOf(QLatin1Char(']')));
        if (close < 0)
            break;
        text.remove(0, close + 1);
    }
    return text.trimmed();
}

} // namespace

OdbcDiagnostics OdbcDiagnostics::read(short handleType, void* handle) {
    OdbcDiagnostics diagnostics;
    QStringList texts;
    // Records are numbered from 1, and the first call that does not succeed marks the end of the
    // list. A text longer than the buffer is cut but still counts as success, so its record is
    // kept.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, state, &native, text,
                                           SQLSMALLINT(sizeof text), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        if (record == 1) {
            diagnostics.sqlState = QString::fromLatin1(reinterpret_cast<const char*>(state));
            diagnostics.nativeCode = int(native);
        }
        QString line = withoutVendorPrefixes(QString::fromUtf8(reinterpret_cast<const char*>(text)));
        // Some drivers repeat the native code after the text ("... failed (19)"); it is kept apart already.
        const QString codeSuffix = QStringLiteral(" (%1)").arg(native);
        if (native != 0 && line.endsWith(codeSuffix))
            line.chop(codeSuffix.size());
        if (!line.isEmpty() && !texts.contains(line))
            texts << line;
    }
    diagnostics.message = texts.join(QLatin1Char('\n'));
    return diagnostics;
}

void OdbcDiagnostics::raise(short handleType, void* handle, const QString& statement,
                            const QString& fallback) {
    const OdbcDiagnostics d = handle ? read(handleType, handle) : OdbcDiagnostics{};
    const QString message = d.message.isEmpty() ? fallback : d.message;
    throw DatabaseError(message.isEmpty() ? QStringLiteral("Erro no driver ODBC (%1).").arg(d.sqlState)
                                          : message,
                        d.nativeCode, statement, d.sqlState);
}

} // namespace platform::db
