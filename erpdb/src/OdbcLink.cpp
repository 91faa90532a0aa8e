/*
 * Runs SQL over one ODBC connection and turns driver failures into Error. The constructor obtains
 * the environment and connection handles that the other methods work on. execute() and rows() both
 * go through executeStatement(), which prepares the text, binds the values as typed parameters and
 * hands back the open statement; rows() then fetches from it, while execute() lets it go.
 * Transactions belong to the connection, so setAutocommit(false) has to come before the statements
 * that commit() or rollback() should settle together.
 */
#include "OdbcLink.h"

#include "erpdb/ErpDb.h"
#include "platform/db/DbError.h"
#include "platform/db/OdbcDiagnostics.h"
#include "platform/db/OdbcDriver.h"

#include <memory>
#include <sql.h>
#include <sqlext.h>

namespace erpdb::detail {

namespace {

// Diagnostics live on the handle, so this must run before the handle is freed or used for another
// call, and type has to match it. The statement's text follows the driver's words in Error's
// second argument and stays out of the first.
[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, const QString& sql) {
    const platform::db::OdbcDiagnostics diagnostics = platform::db::OdbcDiagnostics::read(type, handle);
    QString text = diagnostics.message.isEmpty() ? QStringLiteral("Falha sem diagnóstico do driver ODBC.")
                                                 : diagnostics.message;
    throw Error(text, sql.isEmpty() ? text : text + QStringLiteral("\n") + sql);
}

// A statement handle freed on every road out.
class StatementHandle {
public:
    explicit StatementHandle(SQLHDBC dbc) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt)))
            fail(SQL_HANDLE_DBC, dbc, {});
    }
    ~StatementHandle() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    SQLHSTMT get() const { return m_stmt; }

private:
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

// The length is in bytes, two for each UTF-16 unit, and leaves out the terminator: "AB" gives 4
// bytes.
QByteArray utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// A statement prepared, bound and executed. The values' buffers stay with it until it goes.
struct Executed {
    std::unique_ptr<StatementHandle> statement;
    // SQLBindParameter is given addresses inside these two vectors and SQLExecute reads through
    // them, so neither may change size once binding starts.
    std::vector<QByteArray> buffers;
    std::vector<SQLLEN> lengths;
};

std::unique_ptr<Executed> executeStatement(SQLHDBC dbc, const QString& sql,
                                           const std::vector<SqlValue>& values) {
    auto executed = std::make_unique<Executed>();
    executed->statement = std::make_unique<StatementHandle>(dbc);
    auto& statement = executed->statement;
    auto& buffers = executed->buffers;
    auto& lengths = executed->lengths;
    SQLHSTMT stmt = statement->get();
    const QByteArray text = utf16(sql);
    // SQLPrepareW counts characters, not bytes, hence sql.size() and no need for a terminator.
    if (!SQL_SUCCEEDED(SQLPrepareW(stmt, (SQLWCHAR*)text.constData(), SQLINTEGER(sql.size()))))
        fail(SQL_HANDLE_STMT, stmt, sql);
    buffers.resize(values.size());
    lengths.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const SqlValue& value = values[i];
        QByteArray& buffer = buffers[i];
        SQLLEN* length = &lengths[i];
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        SQLULEN size = 1;
        SQLSMALLINT digits = 0;
        if (std::holds_alternative<std::monostate>(value)) {
            // A null goes as text whose length says SQL_NULL_DATA; the two bytes are not read as a
            // value.
            buffer = QByteArray(2, '\0');
            *length = SQL_NULL_DATA;
        } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
            buffer = QByteArray(reinterpret_cast<const char*>(number), sizeof *number);
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            size = 19;
            *length = sizeof *number;
        } else if (const auto* real = std::get_if<double>(&value)) {
            buffer = QByteArray(reinterpret_cast<const char*>(real), sizeof *real);
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            size = 15;
            *length = sizeof *real;
        } else if (const auto* textValue = std::get_if<QString>(&value)) {
            buffer = utf16(*textValue);
            // The terminator stays outside the length: "AB" has a 6-byte buffer, size 2 and length
            // 4. Empty text has length 0 but size 1, as a driver may refuse a column size of zero.
            buffer.append(2, '\0');
            size = std::max<SQLULEN>(1, SQLULEN(textValue->size()));
            *length = SQLLEN(textValue->size() * 2);
        } else if (const auto* bytes = std::get_if<QByteArray>(&value)) {
            buffer = *bytes;
            cType = SQL_C_BINARY;
            sqlType = SQL_LONGVARBINARY;
            size = std::max<SQLULEN>(1, SQLULEN(bytes->size()));
            *length = SQLLEN(bytes->size());
        } else {
            // The clock reading is taken as it stands, with no time zone conversion, and
            // milliseconds are dropped because the fraction in stamp stays 0. The size of 19 is
            // that of "2024-01-31 10:20:30".
            const QDateTime moment = std::get<QDateTime>(value);
            SQL_TIMESTAMP_STRUCT stamp{};
            stamp.year = SQLSMALLINT(moment.date().year());
            stamp.month = SQLUSMALLINT(moment.date().month());
            stamp.day = SQLUSMALLINT(moment.date().day());
            stamp.hour = SQLUSMALLINT(moment.time().hour());
            stamp.minute = SQLUSMALLINT(moment.time().minute());
            stamp.second = SQLUSMALLINT(moment.time().second());
            buffer = QByteArray(reinterpret_cast<const char*>(&stamp), sizeof stamp);
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            size = 19;
            *length = sizeof stamp;
        }
        if (!SQL_SUCCEEDED(SQLBindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, size,
                                            digits, buffer.data(), buffer.size(), length)))
            fail(SQL_HANDLE_STMT, stmt, sql);
    }
    // An UPDATE or DELETE that matches no row may return SQL_NO_DATA, which is no failure.
    const SQLRETURN rc = SQLExecute(stmt);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        fail(SQL_HANDLE_STMT, stmt, sql);
    return executed;
}

} // namespace

OdbcLink::OdbcLink(const QString& connectionString) {
    try {
        const auto handles = platform::db::OdbcDriver::connect(connectionString);
        m_env = handles.env;
        m_dbc = handles.dbc;
    } catch (const platform::db::DatabaseError& error) {
        // The connection string may hold a password: only the driver's words are repeated.
        throw Error(
            QStringLiteral("Não foi possível conectar ao servidor de banco de dados pela conexão ODBC: %1")
                .arg(error.message()),
            error.message());
    }
}

OdbcLink::~OdbcLink() {
    platform::db::OdbcDriver::disconnect({m_env, m_dbc});
}

// Returns an empty string instead of throwing when the driver cannot answer, which makes
// isMariaDb() false.
QString OdbcLink::dbmsName() const {
    SQLCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(m_dbc, SQL_DBMS_NAME, name, sizeof name, &length)))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(name));
}

bool OdbcLink::isMariaDb() const {
    const QString name = dbmsName();
    return name.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("MySQL"), Qt::CaseInsensitive);
}

void OdbcLink::execute(const QString& sql, const std::vector<SqlValue>& values) {
    executeStatement(m_dbc, sql, values);
}

QList<QStringList> OdbcLink::rows(const QString& sql, const std::vector<SqlValue>& values) {
    const auto executed = executeStatement(m_dbc, sql, values);
    SQLHSTMT stmt = executed->statement->get();
    SQLSMALLINT columns = 0;
    // The SQL must yield a result set: without one, columns is 0 and SQLFetch fails, so rows()
    // throws after the statement has already run.
    SQLNumResultCols(stmt, &columns);
    QList<QStringList> result;
    while (true) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            fail(SQL_HANDLE_STMT, stmt, sql);
        QStringList row;
        for (SQLUSMALLINT column = 1; column <= columns; ++column) {
            QByteArray text;
            bool isNull = false;
            // Read in pieces until the driver has no more: a value of any size.
            while (true) {
                char piece[4096];
                SQLLEN length = 0;
                const SQLRETURN got = SQLGetData(stmt, column, SQL_C_WCHAR, piece, sizeof piece, &length);
                if (got == SQL_NO_DATA)
                    break;
                if (!SQL_SUCCEEDED(got))
                    fail(SQL_HANDLE_STMT, stmt, sql);
                if (length == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                // The driver ends a piece with a two-byte terminator, so at most 4094 bytes are
                // text. length tells what was left before the call: a value of 3000 characters
                // first reports 6000, of which 4094 are kept, then 1906, which ends the loop.
                const qsizetype available = sizeof piece - 2;
                if (length == SQL_NO_TOTAL || length > available) {
                    text.append(piece, available);
                    continue;
                }
                text.append(piece, length);
                break;
            }
            // Decoding waits for the whole value, so a surrogate pair split between two pieces
            // comes out intact.
            row << (isNull ? QString()
                           : QString::fromUtf16(reinterpret_cast<const char16_t*>(text.constData()),
                                                text.size() / 2));
        }
        result << row;
    }
    return result;
}

void OdbcLink::setAutocommit(bool on) {
    // The value itself travels in the pointer argument, as SQL_IS_UINTEGER tells the driver.
    // Turning autocommit back on commits an open transaction, so rollback() has to come first when
    // its work should be dropped.
    const SQLRETURN rc = SQLSetConnectAttr(
        m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
        SQL_IS_UINTEGER);
    if (!SQL_SUCCEEDED(rc))
        fail(SQL_HANDLE_DBC, m_dbc, {});
}

void OdbcLink::commit() {
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT)))
        fail(SQL_HANDLE_DBC, m_dbc, {});
}

// This can throw as well, so code that calls it while handling another Error has to keep that
// first one itself.
void OdbcLink::rollback() {
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK)))
        fail(SQL_HANDLE_DBC, m_dbc, {});
}

} // namespace erpdb::detail
