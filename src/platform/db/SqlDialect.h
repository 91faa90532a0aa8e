#pragma once

#include "TranslatedStatement.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform::db {

// The form a database engine takes the statements in. The screens write the ERP's Oracle SQL; a dialect turns
// one such text into what its engine runs. An ODBC connection holds one, chosen from the database the data
// source reports (SQL_DBMS_NAME): SqliteDialect, MariaDbDialect (MariaDB in Oracle mode) or OracleDialect.
class SqlDialect {
public:
    SqlDialect() = default;
    virtual ~SqlDialect() = default;
    SqlDialect(const SqlDialect&) = delete;
    SqlDialect& operator=(const SqlDialect&) = delete;

    // Runs a catalog query of one text column and answers its values; an error answers none.
    using CatalogQuery = std::function<QStringList(const QString& sql)>;

    // The dialect's name, for messages and tests.
    virtual QString name() const = 0;
    // Reads what the dialect must know of the database (schema or package names) through `query`.
    virtual void load(const CatalogQuery& query) = 0;
    // The engine's form of `oracleSql`. The reference stays valid until the next call.
    virtual const TranslatedStatement& translate(const QString& oracleSql) = 0;
    // The embedded engine keeps date-times as Julian day numbers and declares its own column types; a server
    // describes its columns through the driver.
    virtual bool isEmbedded() const { return false; }
    // Whether the engine knows RELEASE SAVEPOINT (Oracle does not: a savepoint simply lapses).
    virtual bool releasesSavepoints() const { return true; }

    // The dialect of the database an ODBC data source names in SQL_DBMS_NAME; Oracle's, the statements as
    // written, for any other.
    static std::unique_ptr<SqlDialect> forDbms(const QString& dbmsName);
};

} // namespace platform::db
