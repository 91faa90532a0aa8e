#include "OdbcConnection.h"

#include "DbError.h"
#include "ExactDecimal.h"
#include "JulianDay.h"
#include "OdbcDiagnostics.h"
#include "PositionalMarkers.h"
#include "RegionalSettings.h"
#include "TranslatedStatement.h"
#include "WrittenColumn.h"

#include <QIODevice>
#include <cmath>
#include <sql.h>
#include <sqlext.h>
#include <vector>

namespace platform::db {

namespace {

constexpr int kMaxCachedStatements = 256;
// Large values are read in pieces of this size.
constexpr SQLLEN kPieceSize = 64 * 1024;
// MariaDB's client error CR_NEW_STMT_METADATA: a kept statement's result has other columns than it had.
constexpr int kNewStatementMetadata = 2057;

FieldKind kindFromSqlType(SQLSMALLINT type) {
    switch (type) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
    case SQL_BIGINT:
    case SQL_TINYINT:
    case SQL_BIT:
        return FieldKind::Number;
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
        return FieldKind::DateTime;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return FieldKind::LargeText;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return FieldKind::Bytes;
    default:
        return FieldKind::Text;
    }
}

// A server's number as its driver writes it as text: a point or, after the session's regional settings, a
// comma before the decimals.
QVariant serverNumber(const QString& text) {
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')})
        if (const auto number = ExactDecimal::parse(text, separator))
            return *number;
    return text;
}

bool isWholeNumber(double d) {
    return std::fabs(d) < 9007199254740992.0 && d == std::trunc(d);
}

// An SQLite value read as text, brought into the column's kind the way the embedded driver does it.
QVariant fromSqliteText(const QByteArray& raw, FieldKind kind) {
    const QString text = QString::fromUtf8(raw);
    switch (kind) {
    case FieldKind::Number: {
        // Every digit of an integer is kept: writing it back must not change it.
        const auto number = ExactDecimal::parse(text, QLatin1Char('.'));
        return number ? *number : QVariant(text);
    }
    case FieldKind::DateTime: {
        bool ok = false;
        const double jd = text.toDouble(&ok);
        if (ok)
            return fromJulianDay(jd);
        QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid()) {
            if (const auto parsed = RegionalSettings::current().parseDateTime(text))
                dt = *parsed;
        }
        return dt.isValid() ? QVariant(dt) : QVariant(text);
    }
    case FieldKind::Bytes:
        return raw;
    default:
        return text;
    }
}

} // namespace

struct OdbcConnection::Prepared {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    QString sql; // as the engine gets it, with the parameters' names
    QStringList names;
    bool busy = false;

    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() {
        if (stmt != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    void reset() {
        SQLFreeStmt(stmt, SQL_CLOSE);
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    }
};

// Everything a statement's markers point to while it runs.
struct OdbcConnection::Bindings {
    struct Slot {
        QByteArray data;
        double number = 0;
        SQLBIGINT integer = 0;
        SQL_TIMESTAMP_STRUCT timestamp{};
        SQLLEN indicator = 0;
        QIODevice* stream = nullptr; // a value the driver asks for piece by piece while the statement runs
    };
    std::vector<Slot> values;
};

OdbcConnection::OdbcConnection(void* dbc, void* env)
    : m_dbc(dbc), m_env(env), m_cache(std::make_unique<StatementCache<Prepared>>(kMaxCachedStatements)) {
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(m_dbc, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof name), &length)))
        m_dbmsName = QString::fromUtf8(reinterpret_cast<const char*>(name));
    m_dialect = SqlDialect::forDbms(m_dbmsName);
    m_embedded = m_dialect->isEmbedded();
    SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    reloadDialect();
}

OdbcConnection::~OdbcConnection() {
    m_cache->clear(); // before the connection's handle goes
    if (m_inTransaction) {
        // Work left open is not ours to keep: a host's connection goes back as it was handed over.
        SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }
    if (m_env) {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
}

void OdbcConnection::reloadDialect() {
    m_dialect->load([this](const QString& sql) { return catalogColumn(sql); });
}

QStringList OdbcConnection::catalogColumn(const QString& sql) {
    QStringList values;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt)))
        return values;
    // A database without the catalog asked for simply has nothing for the dialect to know.
    const QByteArray utf8 = sql.toUtf8();
    if (SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)utf8.constData(), SQLINTEGER(utf8.size())))) {
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            char value[512] = {};
            SQLLEN ind = 0;
            if (SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_CHAR, value, sizeof value, &ind)) && ind > 0)
                values << QString::fromUtf8(value);
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return values;
}

OdbcConnection::Lease OdbcConnection::acquire(const QString& engineSql, const QString& original) {
    bool kept = false;
    if (Lease cached = m_cache->lend(engineSql, &kept))
        return cached;
    auto p = std::make_unique<Prepared>();
    const PositionalMarkers markers = PositionalMarkers::from(engineSql);
    p->sql = engineSql;
    p->names = markers.names;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &p->stmt))) {
        p->stmt = SQL_NULL_HSTMT;
        OdbcDiagnostics::raise(SQL_HANDLE_DBC, m_dbc, original);
    }
    const QByteArray utf8 = markers.sql.toUtf8();
    if (!SQL_SUCCEEDED(SQLPrepare(p->stmt, (SQLCHAR*)utf8.constData(), SQLINTEGER(utf8.size())))) {
        const OdbcDiagnostics d = OdbcDiagnostics::read(SQL_HANDLE_STMT, p->stmt);
        throw DatabaseError(d.message, d.nativeCode, original, d.sqlState);
    }
    return m_cache->keep(engineSql, std::move(p));
}

QString OdbcConnection::declaredType(const QString& table, const QString& column) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt)))
        return {};
    QString type;
    const QByteArray tableName = table.toUtf8();
    const QByteArray columnName = column.toUtf8();
    // The catalog's TYPE_NAME (its sixth column) is the type the column was declared with.
    if (SQL_SUCCEEDED(SQLColumns(stmt, nullptr, 0, nullptr, 0, (SQLCHAR*)tableName.constData(), SQL_NTS,
                                 (SQLCHAR*)columnName.constData(), SQL_NTS)) &&
        SQL_SUCCEEDED(SQLFetch(stmt))) {
        char name[128] = {};
        SQLLEN indicator = 0;
        if (SQL_SUCCEEDED(SQLGetData(stmt, 6, SQL_C_CHAR, name, sizeof name, &indicator)) && indicator > 0)
            type = QString::fromUtf8(name);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return type;
}

void OdbcConnection::refuseInexact(const Prepared& prepared, const Param& param, const QString& original) {
    const WrittenColumn target = WrittenColumn::find(prepared.sql, param.name());
    throw DatabaseError(
        ExactDecimal::tooManyDigits(target.table, target.column,
                                    target.isValid() ? declaredType(target.table, target.column) : QString(),
                                    param.value()),
        0, original, QStringLiteral("22003"));
}

void OdbcConnection::bind(Prepared& prepared, Bindings& bindings, const ParamList& params,
                          const QString& original) {
    bindings.values.resize(size_t(prepared.names.size()));
    for (int i = 0; i < prepared.names.size(); ++i) {
        Bindings::Slot& slot = bindings.values[size_t(i)];
        const Param* param = params.find(prepared.names[i]);
        const auto index = SQLUSMALLINT(i + 1);
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLSMALLINT sqlType = SQL_VARCHAR;
        SQLULEN columnSize = 1;
        SQLSMALLINT digits = 0;
        SQLPOINTER value = nullptr;
        SQLLEN bufferLength = 0;
        slot.indicator = SQL_NULL_DATA;
        ParamKind kind = ParamKind::Unknown;
        QVariant v;
        if (param && !param->isNull()) {
            v = param->value();
            kind = param->kind() == ParamKind::Unknown ? paramKindOf(v) : param->kind();
        }
        if (param && !param->isNull() && param->stream()) {
            // Data at execution: the driver asks for the value once the statement runs, and takes it in
            // pieces. The slot's position is the token that tells which value it asks for.
            slot.stream = param->stream();
            const qint64 size = slot.stream->size();
            const bool binary = kind == ParamKind::Bytes;
            slot.indicator = SQLLEN(SQL_LEN_DATA_AT_EXEC(SQLLEN(size)));
            if (!SQL_SUCCEEDED(SQLBindParameter(
                    prepared.stmt, index, SQL_PARAM_INPUT, binary ? SQL_C_BINARY : SQL_C_CHAR,
                    binary ? SQL_LONGVARBINARY : SQL_LONGVARCHAR, SQLULEN(size), 0,
                    reinterpret_cast<SQLPOINTER>(std::intptr_t(i + 1)), 0, &slot.indicator)))
                OdbcDiagnostics::raise(SQL_HANDLE_STMT, prepared.stmt, original);
            continue;
        }
        switch (kind) {
        case ParamKind::Unknown:
            break; // null
        case ParamKind::Number: {
            if (ExactDecimal::isInteger(v)) {
                slot.integer = SQLBIGINT(v.toLongLong());
                cType = SQL_C_SBIGINT;
                sqlType = SQL_BIGINT;
                columnSize = 19;
                value = &slot.integer;
                slot.indicator = 0;
                break;
            }
            if (ExactDecimal::holds(v)) {
                // The embedded engine keeps 64-bit integers and doubles only; the ERP's server keeps every
                // digit of its NUMBER columns, and gets the number as its decimal text.
                if (m_embedded)
                    refuseInexact(prepared, *param, original);
                slot.data = v.value<ExactDecimal>().text().toLatin1();
                const qsizetype dot = slot.data.indexOf('.');
                cType = SQL_C_CHAR;
                sqlType = SQL_DECIMAL;
                columnSize =
                    SQLULEN(slot.data.size() - (slot.data.startsWith('-') ? 1 : 0) - (dot < 0 ? 0 : 1));
                digits = SQLSMALLINT(dot < 0 ? 0 : slot.data.size() - dot - 1);
                value = slot.data.data();
                bufferLength = SQLLEN(slot.data.size());
                slot.indicator = bufferLength;
                break;
            }
            const double d = v.toDouble();
            // Whole numbers go in as integers, so a key stored in a text column reads "5", not "5.0".
            if (isWholeNumber(d)) {
                slot.integer = SQLBIGINT(d);
                cType = SQL_C_SBIGINT;
                sqlType = SQL_BIGINT;
                columnSize = 19;
                value = &slot.integer;
            } else {
                slot.number = d;
                cType = SQL_C_DOUBLE;
                sqlType = SQL_DOUBLE;
                columnSize = 15;
                value = &slot.number;
            }
            slot.indicator = 0;
            break;
        }
        case ParamKind::DateTime: {
            const QDateTime dt =
                v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            if (!dt.isValid())
                break;
            slot.indicator = 0;
            if (m_embedded) {
                // The embedded database keeps date-times as Julian day numbers.
                slot.number = toJulianDay(dt);
                cType = SQL_C_DOUBLE;
                sqlType = SQL_DOUBLE;
                columnSize = 15;
                value = &slot.number;
            } else {
                const QDate d = dt.date();
                const QTime t = dt.time();
                slot.timestamp = {SQLSMALLINT(d.year()),           SQLUSMALLINT(d.month()),
                                  SQLUSMALLINT(d.day()),           SQLUSMALLINT(t.hour()),
                                  SQLUSMALLINT(t.minute()),        SQLUSMALLINT(t.second()),
                                  SQLUINTEGER(t.msec()) * 1000000u};
                cType = SQL_C_TYPE_TIMESTAMP;
                sqlType = SQL_TYPE_TIMESTAMP;
                columnSize = 23;
                digits = 3;
                value = &slot.timestamp;
            }
            break;
        }
        case ParamKind::Bytes:
            slot.data = v.toByteArray();
            cType = SQL_C_BINARY;
            sqlType = SQL_LONGVARBINARY;
            columnSize = SQLULEN(std::max<qsizetype>(slot.data.size(), 1));
            value = slot.data.data();
            bufferLength = SQLLEN(slot.data.size());
            slot.indicator = bufferLength;
            break;
        case ParamKind::Text:
        case ParamKind::LargeText: {
            const QString text = v.toString();
            if (text.isEmpty())
                break; // an empty text is null
            slot.data = text.toUtf8();
            sqlType = kind == ParamKind::LargeText ? SQL_LONGVARCHAR : SQL_VARCHAR;
            columnSize = SQLULEN(slot.data.size());
            value = slot.data.data();
            bufferLength = SQLLEN(slot.data.size());
            slot.indicator = bufferLength;
            break;
        }
        }
        if (!SQL_SUCCEEDED(SQLBindParameter(prepared.stmt, index, SQL_PARAM_INPUT, cType, sqlType, columnSize,
                                            digits, value, bufferLength, &slot.indicator)))
            OdbcDiagnostics::raise(SQL_HANDLE_STMT, prepared.stmt, original);
    }
}

int OdbcConnection::run(const QString& engineSql, const ParamList& params, const QString& original,
                        const RowHandler* onRow, QList<ResultColumn>* columns) {
    // A COMMIT or ROLLBACK written by a caller ends the transaction as the layer's own calls do.
    const QString word = firstWord(engineSql);
    if (word == QLatin1String("COMMIT")) {
        commit();
        return 0;
    }
    if (word == QLatin1String("ROLLBACK") &&
        !engineSql.contains(QLatin1String(" TO "), Qt::CaseInsensitive)) {
        rollback();
        return 0;
    }
    Lease lease = acquire(engineSql, original);
    Bindings bindings;
    bind(*lease, bindings, params, original);
    SQLRETURN rc = SQLExecute(lease->stmt);
    if (rc == SQL_NEED_DATA)
        rc = putStreams(lease->stmt, bindings, original);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        // MariaDB's client refuses the rows of a kept statement once its table was made again with other
        // columns (the server prepared it again already): it is prepared again here too and run once more.
        // Only a query meets this, so running it again changes nothing.
        const OdbcDiagnostics d = OdbcDiagnostics::read(SQL_HANDLE_STMT, lease->stmt);
        if (d.nativeCode != kNewStatementMetadata)
            throw DatabaseError(d.message, d.nativeCode, original, d.sqlState);
        lease->reset();
        const QByteArray utf8 = PositionalMarkers::from(engineSql).sql.toUtf8();
        if (!SQL_SUCCEEDED(SQLPrepare(lease->stmt, (SQLCHAR*)utf8.constData(), SQLINTEGER(utf8.size()))))
            OdbcDiagnostics::raise(SQL_HANDLE_STMT, lease->stmt, original);
        bindings = {};
        bind(*lease, bindings, params, original);
        rc = SQLExecute(lease->stmt);
        if (rc == SQL_NEED_DATA)
            rc = putStreams(lease->stmt, bindings, original);
    }
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        OdbcDiagnostics::raise(SQL_HANDLE_STMT, lease->stmt, original);
    SQLLEN changed = 0;
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(SQLRowCount(lease->stmt, &changed)))
        changed = 0;
    if (onRow)
        fetch(lease->stmt, *onRow, *columns, original);
    return changed > 0 ? int(changed) : 0;
}

int OdbcConnection::putStreams(void* stmt, Bindings& bindings, const QString& original) {
    QByteArray piece;
    for (;;) {
        SQLPOINTER token = nullptr;
        const SQLRETURN rc = SQLParamData(stmt, &token);
        if (rc != SQL_NEED_DATA)
            return rc;
        const auto position = std::size_t(reinterpret_cast<std::intptr_t>(token)) - 1;
        QIODevice* source = position < bindings.values.size() ? bindings.values[position].stream : nullptr;
        const auto abandon = [&](const QString& message) {
            SQLCancel(stmt);
            throw DatabaseError(message, 0, original);
        };
        if (!source)
            abandon(QStringLiteral("O driver pediu em partes um valor que não foi dado assim."));
        const auto sourceFailed = [&] {
            abandon(QStringLiteral("Não foi possível ler o valor a gravar: %1").arg(source->errorString()));
        };
        if (!source->seek(0))
            sourceFailed();
        const qint64 size = source->size();
        piece.resize(int(std::min<qint64>(size, kPieceSize)));
        for (qint64 sent = 0; sent < size;) {
            const qint64 read = source->read(piece.data(), std::min<qint64>(piece.size(), size - sent));
            if (read <= 0)
                sourceFailed();
            if (!SQL_SUCCEEDED(SQLPutData(stmt, piece.data(), SQLLEN(read)))) {
                const OdbcDiagnostics d = OdbcDiagnostics::read(SQL_HANDLE_STMT, stmt);
                SQLCancel(stmt);
                throw DatabaseError(d.message, d.nativeCode, original, d.sqlState);
            }
            sent += read;
        }
    }
}

void OdbcConnection::fetch(void* stmt, const RowHandler& onRow, QList<ResultColumn>& result,
                           const QString& original) {
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)) || columns <= 0)
        return;
    // An expression's column of the embedded engine has no declared type: its first value that is not null
    // types it, a number when its text reads as one, as the engine would have stored it.
    QVector<bool> typed(columns, true);
    // A server's NUMBER of more digits than a double keeps (or of no declared precision) is read as its
    // text, every digit kept.
    QVector<bool> wide(columns, false);
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(stmt, c, name, SQLSMALLINT(sizeof name), &nameLength, &type, &size,
                                          &digits, &nullable)))
            OdbcDiagnostics::raise(SQL_HANDLE_STMT, stmt, original);
        ResultColumn column;
        column.name = QString::fromUtf8(reinterpret_cast<const char*>(name));
        column.kind = kindFromSqlType(type);
        if (column.kind == FieldKind::Text && size > 0 && size < 1000000)
            column.size = int(size);
        wide[c - 1] = (type == SQL_NUMERIC || type == SQL_DECIMAL) && (size == 0 || size > 15);
        if (m_embedded) {
            // The embedded engine's declared type says more than the driver's guess from it (NUMBER,
            // VARCHAR2(n), CLOB); an expression has none, and its values tell, as in the embedded driver.
            SQLCHAR declared[128] = {};
            SQLSMALLINT declaredLength = 0;
            SQLColAttribute(stmt, c, SQL_DESC_TYPE_NAME, declared, SQLSMALLINT(sizeof declared),
                            &declaredLength, nullptr);
            const QString decl = QString::fromUtf8(reinterpret_cast<const char*>(declared));
            if (decl.isEmpty()) {
                typed[c - 1] = false;
                column.kind = FieldKind::Text;
            } else {
                column.size = 0;
                column.kind = Field::kindFromDeclaredType(decl, &column.size);
            }
        }
        result.append(column);
    }
    QByteArray buffer(int(kPieceSize), Qt::Uninitialized);
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            OdbcDiagnostics::raise(SQL_HANDLE_STMT, stmt, original);
        QVector<QVariant> row(columns);
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
            const FieldKind kind = result[c - 1].kind;
            SQLLEN ind = 0;
            if (!m_embedded && kind == FieldKind::Number && wide[c - 1]) {
                char text[160] = {};
                if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_CHAR, text, sizeof text, &ind)))
                    OdbcDiagnostics::raise(SQL_HANDLE_STMT, stmt, original);
                if (ind != SQL_NULL_DATA)
                    row[c - 1] = serverNumber(QString::fromLatin1(text));
                continue;
            }
            if (!m_embedded && kind == FieldKind::Number) {
                double d = 0;
                if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_DOUBLE, &d, 0, &ind)))
                    OdbcDiagnostics::raise(SQL_HANDLE_STMT, stmt, original);
                if (ind != SQL_NULL_DATA)
                    row[c - 1] = d;
                continue;
            }
            if (!m_embedded && kind == FieldKind::DateTime) {
                SQL_TIMESTAMP_STRUCT ts{};
                if (!SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind)))
                    OdbcDiagnostics::raise(SQL_HANDLE_STMT, stmt, original);
                if (ind != SQL_NULL_DATA)
                    row[c - 1] = QDateTime(QDate(ts.year, ts.month, ts.day),
                                           QTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000u)));
                continue;
            }
            // Texts and bytes (and every value of the embedded engine, which reports them as text) are read
            // in pieces until the driver has no more. The embedded engine may keep a large text as bytes (its
            // driver writes a value read in pieces so): the SQLite driver hands those over as their bytes
            // only when asked for bytes, and a large text's bytes are its UTF-8 either way.
            const bool binary = kind == FieldKind::Bytes || (m_embedded && kind == FieldKind::LargeText);
            const SQLSMALLINT cType = binary ? SQLSMALLINT(SQL_C_BINARY) : SQLSMALLINT(SQL_C_CHAR);
            QByteArray value;
            bool isNull = false;
            for (;;) {
                const SQLRETURN got = SQLGetData(stmt, c, cType, buffer.data(), kPieceSize, &ind);
                if (got == SQL_NO_DATA)
                    break;
                if (!SQL_SUCCEEDED(got))
                    OdbcDiagnostics::raise(SQL_HANDLE_STMT, stmt, original);
                if (ind == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                const SQLLEN room = binary ? kPieceSize : kPieceSize - 1;
                const SQLLEN piece = (ind == SQL_NO_TOTAL || ind > room) ? room : ind;
                value.append(buffer.constData(), piece);
                if (got == SQL_SUCCESS)
                    break;
            }
            if (isNull)
                continue;
            if (!m_embedded) {
                row[c - 1] = binary ? QVariant(value) : QVariant(QString::fromUtf8(value));
                continue;
            }
            if (!typed[c - 1]) {
                bool number = false;
                value.toDouble(&number);
                result[c - 1].kind = number ? FieldKind::Number : FieldKind::Text;
                typed[c - 1] = true;
            }
            row[c - 1] = fromSqliteText(value, result[c - 1].kind);
        }
        onRow(result, row);
    }
}

void OdbcConnection::direct(const QString& sql) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt)))
        OdbcDiagnostics::raise(SQL_HANDLE_DBC, m_dbc, sql);
    const QByteArray utf8 = sql.toUtf8();
    const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)utf8.constData(), SQLINTEGER(utf8.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        const OdbcDiagnostics d = OdbcDiagnostics::read(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        throw DatabaseError(d.message, d.nativeCode, sql, d.sqlState);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

int OdbcConnection::execute(const QString& sql, const ParamList& params) {
    trace(sql, params);
    const TranslatedStatement& t = m_dialect->translate(sql);
    if (t.kind == TranslatedStatement::Kind::Plain)
        return run(QString(t.sql), params, sql, nullptr, nullptr);
    return runTranslated(TranslatedStatement(t), params, sql, nullptr, nullptr);
}

QList<ResultColumn> OdbcConnection::selectRows(const QString& sql, const ParamList& params,
                                               const RowHandler& onRow) {
    trace(sql, params);
    QList<ResultColumn> columns;
    // A copy: the dialect's cache may change while the statement runs.
    runTranslated(TranslatedStatement(m_dialect->translate(sql)), params, sql, &onRow, &columns);
    return columns;
}

int OdbcConnection::runTranslated(const TranslatedStatement& t, const ParamList& params,
                                  const QString& original, const RowHandler* onRow,
                                  QList<ResultColumn>* columns) {
    switch (t.kind) {
    case TranslatedStatement::Kind::NoOp:
        return 0;
    case TranslatedStatement::Kind::Block:
        return runBlock(t.steps, params, original);
    case TranslatedStatement::Kind::ServerBlock:
        return runServerBlock(t.sql, params, original);
    case TranslatedStatement::Kind::Plain:
        break;
    }
    return run(t.sql, params, original, onRow, columns);
}

int OdbcConnection::runBlock(const QList<BlockStep>& steps, const ParamList& params,
                             const QString& original) {
    // The block's own work lives in a savepoint: an error undoes it and leaves the caller's transaction as
    // it was, as an Oracle server does with an anonymous block.
    const QString name = QStringLiteral("dialect_block_%1").arg(++m_blockDepth);
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{m_blockDepth};
    const QString open = QStringLiteral("SAVEPOINT ") + name;
    const QString release = QStringLiteral("RELEASE ") + name;
    const QString undo = QStringLiteral("ROLLBACK TO ") + name;
    direct(open);
    int changes = 0;
    try {
        for (const BlockStep& step : steps) {
            switch (step.kind) {
            case BlockStep::Kind::Statement:
                changes += run(step.sql, params, original, nullptr, nullptr);
                break;
            case BlockStep::Kind::Commit:
                direct(release);
                if (m_inTransaction)
                    endTransaction(true);
                committed();
                direct(open);
                break;
            case BlockStep::Kind::Rollback:
                direct(undo);
                direct(release);
                if (m_inTransaction)
                    endTransaction(false);
                rolledBack();
                direct(open);
                break;
            }
        }
        direct(release);
    } catch (...) {
        // Undo the block's work; the error that stopped it is the one the caller must see.
        try {
            direct(undo);
            direct(release);
        } catch (const DatabaseError&) {
            // The connection itself failed; the first error says why.
        }
        throw;
    }
    return changes;
}

int OdbcConnection::runServerBlock(const QString& engineSql, const ParamList& params,
                                   const QString& original) {
    // With the commit mode on, an engine may commit each statement of a procedure by itself (MariaDB does),
    // so a procedure that fails half way would leave half its work. The block runs with the commit mode off
    // inside a savepoint: an error undoes the block's own work and leaves the caller's transaction as it was,
    // as an Oracle server does with an anonymous block; outside a transaction the block's end commits it.
    const bool ownTransaction = !m_inTransaction;
    if (ownTransaction)
        setAutocommit(false, original);
    const QString name = QStringLiteral("dialect_block_%1").arg(++m_blockDepth);
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{m_blockDepth};
    // Ends the transaction the block began; errors on the way out are the connection's, and the first one
    // is the error the caller sees.
    const auto abandon = [&] {
        if (!ownTransaction)
            return;
        SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    };
    int changes = 0;
    try {
        direct(QStringLiteral("SAVEPOINT ") + name);
        changes = run(engineSql, params, original, nullptr, nullptr);
    } catch (...) {
        try {
            direct(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        } catch (const DatabaseError&) {
            // The savepoint is gone: the block committed before it failed (a procedure's COMMIT), or the
            // engine undid the whole transaction (a deadlock). What the block did since is undone with the
            // transaction, which is then no longer the caller's.
            SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
            if (!ownTransaction) {
                m_inTransaction = false;
                SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                                  0);
                rolledBack();
            }
        }
        abandon();
        throw;
    }
    bool committedInside = false;
    if (m_dialect->releasesSavepoints()) {
        try {
            direct(QStringLiteral("RELEASE SAVEPOINT ") + name);
        } catch (const DatabaseError&) {
            // The block committed (a procedure's COMMIT) and its savepoint went with the transaction.
            committedInside = true;
        }
    }
    if (ownTransaction) {
        try {
            endTransaction(true);
        } catch (...) {
            abandon();
            throw;
        }
    } else if (committedInside) {
        // The caller's transaction ended inside the block; what the block did after its COMMIT is kept.
        endTransaction(true);
        committed();
    }
    return changes;
}

void OdbcConnection::setAutocommit(bool on, const QString& statement) {
    if (!SQL_SUCCEEDED(
            SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0)))
        OdbcDiagnostics::raise(SQL_HANDLE_DBC, m_dbc, statement);
}

void OdbcConnection::endTransaction(bool commit) {
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc))
        OdbcDiagnostics::raise(SQL_HANDLE_DBC, m_dbc,
                               commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
    SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

void OdbcConnection::begin() {
    trace(QStringLiteral("BEGIN"), {});
    if (m_inTransaction)
        throw DatabaseError(QStringLiteral("cannot start a transaction within a transaction"), 0,
                            QStringLiteral("BEGIN"));
    setAutocommit(false, QStringLiteral("BEGIN"));
    m_inTransaction = true;
}

void OdbcConnection::commit() {
    trace(QStringLiteral("COMMIT"), {});
    if (m_inTransaction)
        endTransaction(true);
    committed();
}

void OdbcConnection::rollback() {
    trace(QStringLiteral("ROLLBACK"), {});
    if (m_inTransaction)
        endTransaction(false);
    rolledBack();
}

} // namespace platform::db
