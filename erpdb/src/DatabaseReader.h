#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace erpdb::detail {

// What describing a database reads from it, the same for the embedded file and a server: queries that name
// every object as SCHEMA.OBJECT, with each column as text (a null as a null QString).
class DatabaseReader {
public:
    virtual ~DatabaseReader() = default;
    virtual QList<QStringList> rows(const QString& sql) = 0;
    // A DATE column's value as the reader gave it, written dd/MM/yyyy HH:mm:ss; "-" for a null.
    virtual QString dateText(const QString& value) const = 0;
    // The tables whose rows are counted, as the query of a count names them.
    virtual QStringList tables() = 0;
};

// The account describeDatabase gives (companies, settings, mappings, plates, imports, row counts).
QString describe(DatabaseReader& reader);

} // namespace erpdb::detail
