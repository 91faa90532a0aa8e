#pragma once

// The ERP's database on a server reached through ODBC: the Oracle text of erpdb/oracle (schemas, tables,
// views, indexes, sequences, packages) installed as it is on Oracle, and through MariaDbSubstitutions on
// MariaDB in its Oracle mode. Failures throw erpdb::Error (ErpDb.h).

#include "erpdb/ErpDb.h"

#include <QString>
#include <QStringList>

namespace erpdb {

// The ERP's schemas, in the order the scripts create them.
QStringList serverSchemas();

// The Oracle scripts in the order they are installed, by file name, and the text of one.
QStringList oracleScriptNames();
QString oracleScript(const QString& name);

// Installs the ERP's database on the server of `connectionString` (the password already in it). A server that
// already holds any of the ERP's schemas is refused, unless `replace`, which drops them first. The demo set
// copies the sample supply files into "<sampleFolder>/epta" and points the integration's settings at it.
// `schemaPrefix` names a second copy of the ERP's schemas (PREFIX + VELDA_FRO, ...), for tests beside a real
// one.
void createServerDatabase(const QString& connectionString, DataSet dataSet, const QString& sampleFolder,
                          bool replace, const QString& schemaPrefix = {});

// Drops the ERP's schemas (with the prefix) that the server holds.
void dropServerDatabase(const QString& connectionString, const QString& schemaPrefix = {});

// What `erpdb show --odbc` prints: the account describeDatabase gives of a file, read from the server.
QString describeServerDatabase(const QString& connectionString, const QString& schemaPrefix = {});

} // namespace erpdb
