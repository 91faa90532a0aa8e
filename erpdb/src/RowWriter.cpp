/*
 * Each insert sends one row as a parameterised INSERT, choosing the bind by the alternative each
 * SqlValue holds. One writer binds by number on a SQLite handle, the other by name through the
 * database layer. Values are bound, but table and column names enter the SQL text as given.
 * Neither writer keeps a drawn key, so the caller puts what nextval returned among the values.
 */
#include "RowWriter.h"

#include "ConnectionState.h"
#include "Sqlite.h"
#include "platform/db/Connection.h"
#include "platform/db/Param.h"

namespace erpdb::detail {

// Columns and values pair by position and must be equally long: markers are counted from the
// columns, binds from the values.
void SqliteRowWriter::insert(const QString& table, const QStringList& columns,
                             const std::vector<SqlValue>& values) {
    QStringList markers;
    for (qsizetype i = 1; i <= columns.size(); ++i)
        markers << QStringLiteral("?%1").arg(i);
    // One pair of quotes encloses the whole SCHEMA.TABLE; unquoted, SQLite would take the part
    // before the dot for an attached database.
    Statement statement(
        m_db, QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                  .arg(table, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))));
    int index = 1;
    for (const SqlValue& value : values) {
        if (const auto* whole = std::get_if<std::int64_t>(&value))
            statement.bind(index, *whole);
        else if (const auto* real = std::get_if<double>(&value))
            statement.bind(index, *real);
        else if (const auto* text = std::get_if<QString>(&value))
            statement.bind(index, *text);
        else if (const auto* bytes = std::get_if<QByteArray>(&value))
            statement.bindBlob(index, *bytes);
        else if (const auto* moment = std::get_if<QDateTime>(&value))
            statement.bind(index, toJulianDay(*moment));
        else
            statement.bindNull(index);
        ++index;
    }
    statement.run();
}

std::int64_t SqliteRowWriter::nextval(const QString& sequence) {
    return stateOf(m_db)->nextval(sequence);
}

void LayerRowWriter::insert(const QString& table, const QStringList& columns,
                            const std::vector<SqlValue>& values) {
    using platform::db::ParamKind;
    platform::db::ParamList params;
    QStringList markers;
    int index = 0;
    // Marker and parameter share a name numbered from 1, so two values give :V1 and :V2. A null
    // QString goes as NULL, and a value without an alternative above goes as a NULL typed as text.
    for (const SqlValue& value : values) {
        const QString name = QStringLiteral("V%1").arg(++index);
        markers << QLatin1Char(':') + name;
        if (const auto* whole = std::get_if<std::int64_t>(&value))
            params.add(name, QVariant::fromValue<qlonglong>(*whole), ParamKind::Number);
        else if (const auto* real = std::get_if<double>(&value))
            params.add(name, *real, ParamKind::Number);
        else if (const auto* text = std::get_if<QString>(&value))
            params.add(name, text->isNull() ? QVariant() : QVariant(*text), ParamKind::Text);
        else if (const auto* bytes = std::get_if<QByteArray>(&value))
            params.add(name, *bytes, ParamKind::Bytes);
        else if (const auto* moment = std::get_if<QDateTime>(&value))
            params.add(name, *moment, ParamKind::DateTime);
        else
            params.add(name, QVariant(), ParamKind::Text);
    }
    // The table stays unquoted, so the server reads the dot as separating schema and object.
    m_connection.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))),
        params);
}

std::int64_t LayerRowWriter::nextval(const QString& sequence) {
    const platform::db::ResultSet result =
        m_connection.select(QStringLiteral("SELECT %1.NEXTVAL FROM DUAL").arg(sequence));
    return result.rows.at(0).value(0).toLongLong();
}

} // namespace erpdb::detail
