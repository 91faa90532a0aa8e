#pragma once

#include "SqlValue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <variant>
#include <vector>

namespace erpdb::detail {

// One connection to a database server through unixODBC's driver manager, for installing the ERP's database
// and reading it back: statements go to the server exactly as given (DDL and PL/SQL bodies must), with '?'
// markers for the values. Owns its handles and frees them when it goes. Failures throw erpdb::Error with the
// server's text as message and engine text.
class OdbcLink {
public:
    explicit OdbcLink(const QString& connectionString);
    ~OdbcLink();
    OdbcLink(const OdbcLink&) = delete;
    OdbcLink& operator=(const OdbcLink&) = delete;

    // The database's name as the driver reports it (SQL_DBMS_NAME): "MariaDB", "Oracle", ...
    QString dbmsName() const;
    bool isMariaDb() const;

    void execute(const QString& sql, const std::vector<SqlValue>& values = {});
    // Every row of a query, each column as text (a null as a null QString).
    QList<QStringList> rows(const QString& sql, const std::vector<SqlValue>& values = {});

    // Off: statements wait for commit() or rollback().
    void setAutocommit(bool on);
    void commit();
    void rollback();

    void* handle() const { return m_dbc; }

private:
    void* m_env = nullptr;
    void* m_dbc = nullptr;
};

} // namespace erpdb::detail
