/*
 * Picks a dialect by searching the reported name, in any case, for a known engine; MySQL shares
 * MariaDB's, and an empty or unknown name gets Oracle's.
 */
#include "SqlDialect.h"

#include "MariaDbDialect.h"
#include "OracleDialect.h"
#include "SqliteDialect.h"

namespace platform::db {

std::unique_ptr<SqlDialect> SqlDialect::forDbms(const QString& dbmsName) {
    if (dbmsName.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return std::make_unique<SqliteDialect>();
    if (dbmsName.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) ||
        dbmsName.contains(QLatin1String("MySQL"), Qt::CaseInsensitive))
        return std::make_unique<MariaDbDialect>();
    return std::make_unique<OracleDialect>();
}

} // namespace platform::db
