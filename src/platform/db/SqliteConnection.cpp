#include "SqliteConnection.h"

#include "DbError.h"
#include "ExactDecimal.h"
#include "JulianDay.h"
#include "SqliteRowReader.h"
#include "WrittenColumn.h"

#include <QIODevice>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace platform::db {

namespace {

// A value read piece by piece is written in pieces of this size.
constexpr qint64 kStreamPiece = 64 * 1024;

// The parameter whose value is read piece by piece, if any (a statement takes one at most).
const Param* streamedParam(const ParamList& params) {
    for (int i = 0; i < params.count(); ++i)
        if (params.at(i).stream() && !params.at(i).isNull())
            return &params.at(i);
    return nullptr;
}

// Prepared statements kept per connection; beyond this the cache starts over (screens reuse a few
// dozen texts; statements built from user filters should not pile up).
constexpr int kMaxCachedStatements = 256;

bool isBlankTail(const char* tail) {
    // What is left after the first statement may hold only blanks, semicolons and comments.
    while (*tail) {
        if (*tail == ' ' || *tail == '\t' || *tail == '\n' || *tail == '\r' || *tail == ';') {
            ++tail;
        } else if (tail[0] == '-' && tail[1] == '-') {
            while (*tail && *tail != '\n')
                ++tail;
        } else if (tail[0] == '/' && tail[1] == '*') {
            const char* end = std::strstr(tail + 2, "*/");
            if (!end)
                return true;
            tail = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

SqliteConnection::Prepared::~Prepared() {
    sqlite3_finalize(stmt);
}

void SqliteConnection::Prepared::reset() {
    if (stmt) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
}

SqliteConnection::SqliteConnection(sqlite3* handle, bool owned)
    : m_db(handle), m_owned(owned), m_cache(kMaxCachedStatements) {
    loadDialectSchemas();
}

SqliteConnection::~SqliteConnection() {
    m_cache.clear(); // before the handle closes
    if (m_owned && m_db)
        sqlite3_close_v2(m_db);
}

void SqliteConnection::loadDialectSchemas() {
    QStringList schemas;
    sqlite3_stmt* stmt = nullptr;
    // A database without the table simply has no schema names to translate.
    if (sqlite3_prepare_v2(m_db, "SELECT NAME FROM SQL_DIALECT_SCHEMA", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (const auto* text = sqlite3_column_text(stmt, 0))
                schemas << QString::fromUtf8(reinterpret_cast<const char*>(text));
        }
    }
    sqlite3_finalize(stmt);
    m_translator.setSchemas(schemas);
    QList<ViewWrites::View> views;
    stmt = nullptr;
    // Nor has one without this table any view standing for a table.
    if (sqlite3_prepare_v2(m_db, "SELECT OBJECT_NAME, OWN_TABLE, COLUMN_NAME FROM SQL_DIALECT_COLUMN_STORE",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        const auto text = [&stmt](int i) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
        };
        while (sqlite3_step(stmt) == SQLITE_ROW)
            views.append({text(0), text(1), text(2)});
    }
    sqlite3_finalize(stmt);
    ViewWrites writes;
    writes.setViews(views);
    m_translator.setViewWrites(writes);
}

void SqliteConnection::refuseInexact(const Prepared& prepared, const Param& param, const QString& original) {
    // The engine keeps 64-bit integers and doubles: any other form of the number would store other digits
    // (a whole double is even stored as the nearest integer), and the column's checks would never see it.
    const WrittenColumn target =
        WrittenColumn::find(QString::fromUtf8(sqlite3_sql(prepared.stmt)), param.name());
    const char* declared = nullptr;
    if (target.isValid() &&
        sqlite3_table_column_metadata(
            m_db, target.database.isEmpty() ? nullptr : target.database.toUtf8().constData(),
            target.table.toUtf8().constData(), target.column.toUtf8().constData(), &declared, nullptr,
            nullptr, nullptr, nullptr) != SQLITE_OK)
        declared = nullptr;
    throw DatabaseError(ExactDecimal::tooManyDigits(target.table, target.column,
                                                    declared ? QString::fromUtf8(declared) : QString(),
                                                    param.value()),
                        SQLITE_MISMATCH, original);
}

void SqliteConnection::fail(const QString& statement, int code) {
    // Some calls fail without recording their error on the connection (a value bound too big for the engine):
    // its last error then still reads "not an error", and the code the call answered is what tells.
    const int recorded = sqlite3_extended_errcode(m_db);
    if ((recorded & 0xff) != (code & 0xff))
        throw DatabaseError(QString::fromUtf8(sqlite3_errstr(code)), code, statement);
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), recorded, statement);
}

SqliteConnection::Lease SqliteConnection::acquire(const QString& engineSql, const QString& original) {
    bool kept = false;
    if (Lease cached = m_cache.lend(engineSql, &kept))
        return cached;
    auto p = std::make_unique<Prepared>();
    const QByteArray utf8 = engineSql.toUtf8();
    const char* tail = nullptr;
    // A second copy of a kept statement lives only as long as the outer one runs.
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()),
                                      kept ? 0 : SQLITE_PREPARE_PERSISTENT, &p->stmt, &tail);
    if (rc != SQLITE_OK)
        fail(original, rc);
    if (tail && !isBlankTail(tail))
        throw DatabaseError(QStringLiteral("Mais de uma instrução no mesmo texto; execute uma de cada vez."),
                            SQLITE_MISUSE, original);
    if (p->stmt) {
        const int n = sqlite3_bind_parameter_count(p->stmt);
        p->paramNames.resize(n);
        for (int i = 1; i <= n; ++i) {
            const char* name = sqlite3_bind_parameter_name(p->stmt, i);
            p->paramNames[i - 1] = name ? QString::fromUtf8(name + 1).toUpper() : QString::number(i);
        }
    }
    return m_cache.keep(engineSql, std::move(p));
}

void SqliteConnection::bind(Prepared& prepared, const ParamList& params, const QString& original,
                            const Param* streamed) {
    for (int i = 0; i < prepared.paramNames.size(); ++i) {
        const Param* param = params.find(prepared.paramNames[i]);
        const int index = i + 1;
        int rc = SQLITE_OK;
        if (!param || param->isNull()) {
            rc = sqlite3_bind_null(prepared.stmt, index);
        } else if (param->stream()) {
            if (param != streamed)
                throw DatabaseError(
                    QStringLiteral("O valor do parâmetro \"%1\" é lido em partes e só pode ser gravado numa "
                                   "coluna de uma instrução UPDATE ou INSERT, uma vez.")
                        .arg(param->name()),
                    SQLITE_MISUSE, original);
            rc = sqlite3_bind_zeroblob64(prepared.stmt, index, sqlite3_uint64(param->stream()->size()));
        } else {
            const QVariant& v = param->value();
            ParamKind kind = param->kind();
            if (kind == ParamKind::Unknown)
                kind = paramKindOf(v);
            switch (kind) {
            case ParamKind::Number: {
                if (ExactDecimal::isInteger(v)) {
                    rc = sqlite3_bind_int64(prepared.stmt, index, sqlite3_int64(v.toLongLong()));
                    break;
                }
                if (ExactDecimal::holds(v))
                    refuseInexact(prepared, *param, original);
                const double d = v.toDouble();
                // Whole numbers go in as integers, so a key stored in a text column reads "5", not "5.0".
                if (std::fabs(d) < 9007199254740992.0 && d == std::trunc(d))
                    rc = sqlite3_bind_int64(prepared.stmt, index, sqlite3_int64(d));
                else
                    rc = sqlite3_bind_double(prepared.stmt, index, d);
                break;
            }
            case ParamKind::DateTime: {
                const QDateTime dt =
                    v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
                rc = dt.isValid() ? sqlite3_bind_double(prepared.stmt, index, toJulianDay(dt))
                                  : sqlite3_bind_null(prepared.stmt, index);
                break;
            }
            case ParamKind::Bytes: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(prepared.stmt, index, bytes.constData(),
                                         sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString text = v.toString();
                if (text.isEmpty()) {
                    rc = sqlite3_bind_null(prepared.stmt, index);
                } else {
                    const QByteArray utf8 = text.toUtf8();
                    rc = sqlite3_bind_text64(prepared.stmt, index, utf8.constData(),
                                             sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                }
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(original, rc);
    }
}

int SqliteConnection::runSteps(Prepared& prepared, const QString& original, const RowHandler* onRow,
                               QList<ResultColumn>* columnsOut) {
    if (!prepared.stmt)
        return 0;
    sqlite3_stmt* stmt = prepared.stmt;
    // Typing a column by its declared type costs more than running a small statement, so the columns are
    // made once per preparation of the statement; the engine prepares it again by itself when the schema
    // changed, which its first step does, so the count is looked at again after it.
    const auto preparations = [stmt] { return sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0); };
    const auto makeColumns = [&] {
        const int count = sqlite3_column_count(stmt);
        prepared.columns.clear();
        prepared.declared.fill(false, count);
        for (int c = 0; c < count; ++c) {
            ResultColumn column;
            column.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
            if (const char* decl = sqlite3_column_decltype(stmt, c)) {
                column.kind = Field::kindFromDeclaredType(QString::fromUtf8(decl), &column.size);
                prepared.declared[c] = true;
            }
            prepared.columns.append(column);
        }
        prepared.preparedAs = preparations();
    };
    int columnCount = 0;
    // A column without a declared type (an expression) is typed by its first value that is not null.
    QVector<bool> typed;
    QList<ResultColumn> columns;
    const auto takeColumns = [&] {
        if (prepared.preparedAs != preparations())
            makeColumns();
        columns = prepared.columns;
        typed = prepared.declared;
        columnCount = int(columns.size());
    };
    // Only a statement whose rows are read needs the reader (and its table of days).
    std::optional<SqliteRowReader> reader;
    if (onRow) {
        takeColumns();
        reader.emplace();
    }
    for (bool first = true;; first = false) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(original, rc);
        if (!onRow)
            continue;
        if (first && prepared.preparedAs != preparations())
            takeColumns();
        QVector<QVariant> row(columnCount);
        QVariant* values = row.data();
        for (int c = 0; c < columnCount; ++c) {
            if (!typed[c]) {
                const std::optional<FieldKind> kind = SqliteRowReader::kindOfStored(stmt, c);
                if (!kind)
                    continue; // null, as the row starts
                columns[c].kind = *kind;
                typed[c] = true;
            }
            values[c] = reader->value(stmt, c, columns[c].kind);
        }
        (*onRow)(columns, row);
    }
    // Without a row the first step may still have prepared the statement again.
    if (onRow && prepared.preparedAs != preparations())
        takeColumns();
    if (columnsOut)
        *columnsOut = columns;
    return sqlite3_changes(m_db);
}

int SqliteConnection::execute(const QString& sql, const ParamList& params) {
    trace(sql, params);
    const TranslatedStatement& t = m_translator.translate(sql);
    switch (t.kind) {
    case TranslatedStatement::Kind::NoOp:
        return 0;
    case TranslatedStatement::Kind::Block: {
        const TranslatedStatement copy = t; // the cache may grow while the block runs
        return runBlock(copy, params, sql);
    }
    case TranslatedStatement::Kind::Plain:
    case TranslatedStatement::Kind::ServerBlock: // the embedded translator splits blocks into steps
        break;
    }
    const QString engineSql = t.sql;
    if (const Param* streamed = streamedParam(params))
        return runStreaming(engineSql, params, *streamed, sql);
    Lease lease = acquire(engineSql, sql);
    bind(*lease, params, sql);
    const int changes = runSteps(*lease, sql, nullptr, nullptr);
    endedTransaction(engineSql);
    return changes;
}

QList<ResultColumn> SqliteConnection::selectRows(const QString& sql, const ParamList& params,
                                                 const RowHandler& onRow) {
    trace(sql, params);
    const TranslatedStatement& t = m_translator.translate(sql);
    if (t.kind != TranslatedStatement::Kind::Plain) {
        if (t.kind == TranslatedStatement::Kind::Block) {
            const TranslatedStatement copy = t;
            runBlock(copy, params, sql);
        }
        return {};
    }
    const QString engineSql = t.sql;
    Lease lease = acquire(engineSql, sql);
    bind(*lease, params, sql);
    QList<ResultColumn> columns;
    runSteps(*lease, sql, &onRow, &columns);
    return columns;
}

void SqliteConnection::endedTransaction(const QString& engineSql) {
    // A COMMIT or ROLLBACK written by a caller ends the transaction as the layer's own calls do.
    const QString word = firstWord(engineSql);
    if (word == QLatin1String("COMMIT") || word == QLatin1String("END")) {
        committed();
    } else if (word == QLatin1String("ROLLBACK") &&
               !engineSql.contains(QLatin1String(" TO "), Qt::CaseInsensitive)) {
        rolledBack();
    }
}

void SqliteConnection::control(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw DatabaseError(text, sqlite3_extended_errcode(m_db), QString::fromUtf8(sql));
    }
}

int SqliteConnection::runBlock(const TranslatedStatement& block, const ParamList& params,
                               const QString& original) {
    // The block's own work lives in a savepoint: an error undoes it and leaves the caller's transaction
    // as it was, as an Oracle server does with an anonymous block.
    const QByteArray name = "dialect_block_" + QByteArray::number(++m_blockDepth);
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{m_blockDepth};
    const QByteArray savepoint = "SAVEPOINT " + name;
    const QByteArray release = "RELEASE " + name;
    const QByteArray undo = "ROLLBACK TO " + name;
    // Outside a transaction the block takes the write lock before it reads (a savepoint alone would begin a
    // read transaction, which cannot become a write once another connection commits, and fails at once
    // instead of waiting); the block's end then commits the transaction it began.
    bool ownTransaction = false;
    bool isOpen = false;
    const auto openBlock = [&] {
        ownTransaction = !inTransaction();
        if (ownTransaction)
            control("BEGIN IMMEDIATE");
        control(savepoint.constData());
        isOpen = true;
    };
    int changes = 0;
    try {
        openBlock();
        for (const BlockStep& step : block.steps) {
            if (!isOpen)
                openBlock();
            switch (step.kind) {
            case BlockStep::Kind::Statement: {
                Lease lease = acquire(step.sql, original);
                bind(*lease, params, original);
                changes += runSteps(*lease, original, nullptr, nullptr);
                break;
            }
            case BlockStep::Kind::Commit:
                control(release.constData());
                isOpen = false;
                if (inTransaction())
                    control("COMMIT");
                committed();
                break;
            case BlockStep::Kind::Rollback:
                control(undo.constData());
                control(release.constData());
                isOpen = false;
                if (inTransaction())
                    control("ROLLBACK");
                rolledBack();
                break;
            }
        }
        // After a final COMMIT or ROLLBACK nothing is left open: a block ending in one takes no lock again.
        if (isOpen) {
            control(release.constData());
            isOpen = false;
            if (ownTransaction && inTransaction())
                control("COMMIT");
        }
    } catch (...) {
        // Undo the block's work; the error that stopped it is the one the caller must see.
        if (isOpen) {
            sqlite3_exec(m_db, undo.constData(), nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, release.constData(), nullptr, nullptr, nullptr);
        }
        if (ownTransaction && inTransaction())
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return changes;
}

int SqliteConnection::runStreaming(const QString& engineSql, const ParamList& params, const Param& streamed,
                                   const QString& original) {
    const WrittenColumn target = WrittenColumn::find(engineSql, streamed.name());
    if (!target.isValid())
        throw DatabaseError(
            QStringLiteral("O valor do parâmetro \"%1\" é lido em partes e só pode ser gravado "
                           "numa coluna de uma instrução UPDATE ou INSERT.")
                .arg(streamed.name()),
            SQLITE_MISUSE, original);
    // The rows written answer their row ids; the zeros and the value written over them belong together, in a
    // savepoint of their own (inside a transaction begun for writing when none is open).
    // A view's column whose values a table of their own keeps is written there, found by the view's key.
    const std::optional<ColumnStore> store = columnStore(target);
    QString returning = engineSql.trimmed();
    while (returning.endsWith(QLatin1Char(';')))
        returning = returning.chopped(1).trimmed();
    returning += store ? QStringLiteral("\nRETURNING %1").arg(quoted(store->keyColumn))
                       : QStringLiteral("\nRETURNING rowid");
    const bool ownTransaction = !inTransaction();
    if (ownTransaction)
        control("BEGIN IMMEDIATE");
    int changes = 0;
    try {
        control("SAVEPOINT stream_value");
        try {
            std::vector<qint64> rowids;
            {
                Lease lease = acquire(returning, original);
                if (store) {
                    // The statement writes the rest through the view; the value goes to its own table below.
                    ParamList throughView = params;
                    throughView.byName(streamed.name()).clear();
                    bind(*lease, throughView, original, nullptr);
                } else {
                    bind(*lease, params, original, &streamed);
                }
                const RowHandler takeRowid = [&](const QList<ResultColumn>&, QVector<QVariant>& values) {
                    rowids.push_back(values.value(0).toLongLong());
                };
                QList<ResultColumn> columns;
                changes = runSteps(*lease, original, &takeRowid, &columns);
            }
            for (const qint64 rowid : rowids) {
                if (!store) {
                    writeStream(target.database, target.table, target.column, rowid, *streamed.stream(),
                                original);
                    continue;
                }
                // `rowid` holds the view's key here.
                writeStream(target.database, store->table, store->column,
                            reserveStored(*store, rowid, streamed.stream()->size(), original),
                            *streamed.stream(), original);
            }
        } catch (...) {
            sqlite3_exec(m_db, "ROLLBACK TO stream_value", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE stream_value", nullptr, nullptr, nullptr);
            throw;
        }
        control("RELEASE stream_value");
        if (ownTransaction)
            control("COMMIT");
    } catch (...) {
        // The error that stopped the writing is the one the caller must see.
        if (ownTransaction && inTransaction())
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return changes;
}

QString SqliteConnection::quoted(QString name) {
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

std::optional<SqliteConnection::ColumnStore> SqliteConnection::columnStore(const WrittenColumn& target) {
    sqlite3_stmt* stmt = nullptr;
    // A database without the table keeps every column in its own table.
    if (sqlite3_prepare_v2(m_db,
                           "SELECT STORE_TABLE, STORE_COLUMN, KEY_COLUMN FROM SQL_DIALECT_COLUMN_STORE "
                           "WHERE upper(OBJECT_NAME) = upper(?1) AND upper(COLUMN_NAME) = upper(?2)",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    const QByteArray table = target.table.toUtf8();
    const QByteArray column = target.column.toUtf8();
    sqlite3_bind_text(stmt, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, column.constData(), int(column.size()), SQLITE_TRANSIENT);
    std::optional<ColumnStore> store;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto text = [stmt](int i) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
        };
        store = ColumnStore{text(0), text(1), text(2)};
    }
    sqlite3_finalize(stmt);
    return store;
}

qint64 SqliteConnection::reserveStored(const ColumnStore& store, qint64 key, qint64 size,
                                       const QString& original) {
    const QByteArray sql =
        QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?1, zeroblob(?2)) ON CONFLICT (%2) "
                       "DO UPDATE SET %3 = excluded.%3 RETURNING rowid")
            .arg(quoted(store.table), quoted(store.keyColumn), quoted(store.column))
            .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (const int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr); rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(original, rc);
    }
    sqlite3_bind_int64(stmt, 1, key);
    sqlite3_bind_int64(stmt, 2, size);
    const int rc = sqlite3_step(stmt);
    const qint64 rowid = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    const int done = rc == SQLITE_ROW ? sqlite3_step(stmt) : rc;
    sqlite3_finalize(stmt);
    if (done != SQLITE_DONE)
        fail(original, done);
    return rowid;
}

void SqliteConnection::writeStream(const QString& database, const QString& table, const QString& column,
                                   qint64 rowid, QIODevice& source, const QString& original) {
    sqlite3_blob* blob = nullptr;
    const QByteArray databaseName = database.isEmpty() ? QByteArray("main") : database.toUtf8();
    if (const int rc = sqlite3_blob_open(m_db, databaseName.constData(), table.toUtf8().constData(),
                                         column.toUtf8().constData(), rowid, 1, &blob);
        rc != SQLITE_OK) {
        sqlite3_blob_close(blob);
        fail(original, rc);
    }
    struct Closing {
        sqlite3_blob* blob;
        ~Closing() { sqlite3_blob_close(blob); }
    } closing{blob};
    const qint64 size = source.size();
    const auto sourceFailed = [&] {
        return DatabaseError(QStringLiteral("Não foi possível ler o valor do parâmetro a gravar em %1: %2")
                                 .arg(column, source.errorString()),
                             SQLITE_IOERR, original);
    };
    if (sqlite3_blob_bytes(blob) != size)
        throw DatabaseError(
            QStringLiteral("O valor a gravar em %1 mudou de tamanho enquanto era gravado.").arg(column),
            SQLITE_IOERR, original);
    if (!source.seek(0))
        throw sourceFailed();
    QByteArray piece(int(std::min(size, kStreamPiece)), Qt::Uninitialized);
    for (qint64 offset = 0; offset < size;) {
        const qint64 read = source.read(piece.data(), std::min(qint64(piece.size()), size - offset));
        if (read <= 0)
            throw sourceFailed();
        if (const int rc = sqlite3_blob_write(blob, piece.constData(), int(read), int(offset));
            rc != SQLITE_OK)
            fail(original, rc);
        offset += read;
    }
}

bool SqliteConnection::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

void SqliteConnection::begin() {
    trace(QStringLiteral("BEGIN IMMEDIATE"), {});
    control("BEGIN IMMEDIATE");
}

void SqliteConnection::commit() {
    trace(QStringLiteral("COMMIT"), {});
    control("COMMIT");
    committed();
}

void SqliteConnection::rollback() {
    trace(QStringLiteral("ROLLBACK"), {});
    if (inTransaction())
        control("ROLLBACK");
    rolledBack();
}

} // namespace platform::db
