// Posts and applies rows one at a time through Query + UpdateSql, each committed on its own, and runs the
// same statements through raw prepared SQLite statements (the floor). Prints rows per second and the
// ratio between the two. Then reads the rows back, through Query (each value taken as a caller takes it)
// and through a raw statement into plain structs (the floor), and prints the microseconds per row.
// Usage: bench_db_layer [rows written, 10000] [read]
#include "BenchFigures.h"
#include "platform/db/Database.h"
#include "platform/db/JulianDay.h"
#include "platform/db/LocalZone.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

using namespace platform::db;
using Clock = std::chrono::steady_clock;

namespace {

// The quotes make APP.ITEM a single table name with a dot in it. Raw SQLite would read the
// unquoted form as table ITEM of an attached database APP, so the raw statements here quote it.
const char* kSchema = "CREATE TABLE \"APP.ITEM\"(ID NUMBER PRIMARY KEY, ID_PAI NUMBER, PLACA VARCHAR2(7),"
                      " PRODUTO VARCHAR2(3), DATA DATE, QUANTIDADE NUMBER, VALOR NUMBER, MENSAGEM CLOB)";
const char* kInsert =
    "INSERT INTO \"APP.ITEM\" (ID, ID_PAI, PLACA, PRODUTO, DATA, QUANTIDADE, VALOR, MENSAGEM)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

// Makes the tables in a file that must be new, as the CREATE statements do not allow for existing
// ones. The caller closes the handle. The two read functions open their file directly instead,
// since fillForReading has already been through here.
sqlite3* openFile(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // In WAL mode with synchronous=NORMAL a commit does not wait for a disk sync, so the write
    // figures show mainly the cost of the statements and not that of the disk.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE SQL_DIALECT_SCHEMA(NAME TEXT PRIMARY KEY); INSERT INTO SQL_DIALECT_SCHEMA "
                 "VALUES('APP');"
                 "CREATE TABLE DUAL(DUMMY VARCHAR2(1)); INSERT INTO DUAL VALUES('X');",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    return db;
}

// Returns the seconds spent inserting. The statement is prepared once before the clock starts, and
// no transaction is opened, so SQLite commits at each step.
double runFloor(const QString& path, int rows) {
    sqlite3* db = openFile(path);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr);
    const QDateTime when(QDate(2024, 1, 5), QTime(10, 30));
    const auto start = Clock::now();
    for (int i = 1; i <= rows; ++i) {
        sqlite3_bind_int64(stmt, 1, i);
        sqlite3_bind_int64(stmt, 2, 1);
        sqlite3_bind_text(stmt, 3, "ABC1D23", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, "001", -1, SQLITE_TRANSIENT);
        // Qt's Julian day number belongs to noon of the date, so half a day less is midnight, and
        // 10.5 / 24 adds the time. 5 January 2024 is 2460315, which makes 10:30 that day
        // 2460314.9375.
        sqlite3_bind_double(stmt, 5, double(when.date().toJulianDay()) - 0.5 + 10.5 / 24);
        sqlite3_bind_double(stmt, 6, 45.5);
        sqlite3_bind_double(stmt, 7, 271.23);
        sqlite3_bind_null(stmt, 8);
        // A failed insert ends the whole program, as a round with rows missing would be timed for
        // less work than the layer's.
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        // A statement that has run must be reset before new values can be bound to it.
        sqlite3_reset(stmt);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return seconds;
}

// Inserts the same values as runFloor, through append, the fields and post, and returns the
// seconds of that loop alone: setting up the statements and opening the query come before the
// clock.
double runLayer(const QString& path, int rows) {
    sqlite3* host = openFile(path);
    double seconds = 0;
    {
        // The inner block destroys the query, the update object and the database before the handle
        // is closed below; sqlite3_close refuses a connection that still has unfinalized
        // statements. That is also why the seconds are declared outside it.
        Database db(QStringLiteral("Data_Base"));
        db.attach({QStringLiteral("sqlite3"), host});
        Query q;
        UpdateSql upd;
        upd.insertSql().add(QStringLiteral(
            "INSERT INTO APP.ITEM (ID, ID_PAI, PLACA, PRODUTO, DATA, QUANTIDADE, VALOR, MENSAGEM)"));
        upd.insertSql().add(
            QStringLiteral("VALUES (:ID, :ID_PAI, :PLACA, :PRODUTO, :DATA, :QUANTIDADE, :VALOR, :MENSAGEM)"));
        upd.modifySql().add(QStringLiteral("UPDATE APP.ITEM SET MENSAGEM = :MENSAGEM WHERE ID = :OLD_ID"));
        upd.deleteSql().add(QStringLiteral("DELETE APP.ITEM WHERE ID = :OLD_ID"));
        q.setUpdateObject(&upd);
        q.setCachedUpdates(true);
        q.sql().add(QStringLiteral("SELECT * FROM APP.ITEM WHERE ID_PAI = :ID_PAI"));
        q.paramByName(QStringLiteral("ID_PAI")).setAsFloat(1);
        // Applies and commits every row as soon as it is posted, to match the floor's commit per
        // insert. Without this the two loops would not be doing comparable work.
        q.afterPost = [](Query& self) {
            self.applyUpdates();
            self.commitUpdates();
        };
        q.open();
        // The fields are looked up by name once, before the clock starts, so the loop measures
        // setting values and not finding columns.
        Field& id = q.fieldByName(QStringLiteral("ID"));
        Field& pai = q.fieldByName(QStringLiteral("ID_PAI"));
        Field& placa = q.fieldByName(QStringLiteral("PLACA"));
        Field& produto = q.fieldByName(QStringLiteral("PRODUTO"));
        Field& data = q.fieldByName(QStringLiteral("DATA"));
        Field& quantidade = q.fieldByName(QStringLiteral("QUANTIDADE"));
        Field& valor = q.fieldByName(QStringLiteral("VALOR"));
        const QDateTime when(QDate(2024, 1, 5), QTime(10, 30));
        const auto start = Clock::now();
        for (int i = 1; i <= rows; ++i) {
            q.append();
            id.setAsInteger(i);
            pai.setAsInteger(1);
            placa.setAsString(QStringLiteral("ABC1D23"));
            produto.setAsString(QStringLiteral("001"));
            data.setAsDateTime(when);
            quantidade.setAsFloat(45.5);
            valor.setAsFloat(271.23);
            q.post();
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    sqlite3_close(host);
    return seconds;
}

// A row as a caller keeps it once read.
struct ReadRow {
    qint64 id = 0;
    double parent = 0;
    QString plate;
    QString product;
    QDateTime moment;
    double quantity = 0;
    double value = 0;
};

// Both readers take the columns by position, 0 to 6, so a change of order here must be made in
// each of them and in ReadRow's use.
const char* kRead =
    "SELECT ID, ID_PAI, PLACA, PRODUTO, DATA, QUANTIDADE, VALOR FROM \"APP.ITEM\" ORDER BY ID";

// `rows` rows of a day's supplies over a year, minutes apart, for reading back.
void fillForReading(const QString& path, int rows) {
    sqlite3* db = openFile(path);
    // One transaction around all the inserts, because this filling is not timed and a commit per
    // row would only slow it.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr);
    // Midnight of 1 January 2024 as a Julian day, 2460310.5.
    const double firstDay = double(QDate(2024, 1, 1).toJulianDay()) - 0.5;
    for (int i = 1; i <= rows; ++i) {
        // Cycles through 500 plates, ABC1000 to ABC1499, so texts repeat as they would in a fleet.
        const QByteArray plate = "ABC" + QByteArray::number(1000 + i % 500);
        sqlite3_bind_int64(stmt, 1, i);
        sqlite3_bind_int64(stmt, 2, 1 + i % 7);
        sqlite3_bind_text(stmt, 3, plate.constData(), int(plate.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, "001", -1, SQLITE_TRANSIENT);
        // Row 400 falls on day 400 % 365 = 35, which is 5 February, at minute 2800 % 1440 = 1360,
        // which is 22:40.
        sqlite3_bind_double(stmt, 5, firstDay + (i % 365) + double(i * 7 % 1440) / 1440);
        // The remainder is taken before the division, so quantities run from 20.0 to 49.9 in
        // tenths; row 305 gives 20.5.
        sqlite3_bind_double(stmt, 6, 20 + i % 300 / 10.0);
        sqlite3_bind_double(stmt, 7, 100 + i % 977 / 100.0);
        sqlite3_bind_null(stmt, 8);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Times preparing, stepping and copying into ReadRow. The expected count only reserves memory, so
// that growth of the vector is not measured.
bench::Time readFloor(const QString& path, int expected) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* stmt = nullptr;
    const bench::Stopwatch watch;
    sqlite3_prepare_v2(db, kRead, -1, &stmt, nullptr);
    // SQLite keeps a column's text only until the next step, so it is copied into a QString here.
    const auto text = [&stmt](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                 sqlite3_column_bytes(stmt, c));
    };
    std::vector<ReadRow> rows;
    rows.reserve(std::size_t(expected));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ReadRow row;
        row.id = sqlite3_column_int64(stmt, 0);
        row.parent = sqlite3_column_double(stmt, 1);
        row.plate = text(2);
        row.product = text(3);
        // The date is converted inside the timed loop, so the floor too ends up with a QDateTime
        // and not just the stored number.
        row.moment = fromJulianDay(sqlite3_column_double(stmt, 4));
        row.quantity = sqlite3_column_double(stmt, 5);
        row.value = sqlite3_column_double(stmt, 6);
        rows.push_back(std::move(row));
    }
    // Taken while the rows are still alive and the statement open, which leaves freeing them out
    // of the figure.
    const bench::Time time = watch.elapsed();
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return time;
}

// The counterpart of readFloor: the same columns in the same order, collected into the same
// structs, with the clock started just before open as the floor starts it just before preparing.
bench::Time readLayer(const QString& path, int expected) {
    sqlite3* host = nullptr;
    sqlite3_open(path.toUtf8().constData(), &host);
    bench::Time time;
    {
        Database db(QStringLiteral("Data_Base"));
        db.attach({QStringLiteral("sqlite3"), host});
        Query q;
        // The layer is given the plain APP.ITEM, as in runLayer, in place of the quoted name that
        // raw SQLite needs.
        q.sql().add(
            QString::fromLatin1(kRead).replace(QStringLiteral("\"APP.ITEM\""), QStringLiteral("APP.ITEM")));
        const bench::Stopwatch watch;
        q.open();
        std::vector<ReadRow> rows;
        rows.reserve(std::size_t(expected));
        for (int r = 0; r < q.recordCount(); ++r) {
            ReadRow row;
            row.id = q.valueAt(r, 0).toLongLong();
            row.parent = q.valueAt(r, 1).toDouble();
            row.plate = q.valueAt(r, 2).toString();
            row.product = q.valueAt(r, 3).toString();
            row.moment = q.valueAt(r, 4).toDateTime();
            row.quantity = q.valueAt(r, 5).toDouble();
            row.value = q.valueAt(r, 6).toDouble();
            rows.push_back(std::move(row));
        }
        time = watch.elapsed();
    }
    sqlite3_close(host);
    return time;
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    LocalZone::pin();
    const int rounds = 3;
    // "read" after the row count measures only the reading, for profiling it.
    if (argc <= 2 || std::strcmp(argv[2], "read") != 0) {
        // Each round runs both sides one after the other in a fresh directory, so a slow spell of
        // the machine tends to touch both and openFile finds no earlier tables.
        QList<double> floor, layer;
        for (int r = 0; r < rounds; ++r) {
            QTemporaryDir dir;
            floor.push_back(runFloor(dir.filePath(QStringLiteral("floor.db")), rows));
            layer.push_back(runLayer(dir.filePath(QStringLiteral("layer.db")), rows));
        }
        const double f = bench::median(floor), l = bench::median(layer);
        std::printf("rows per round:          %d (each committed on its own, WAL, synchronous=NORMAL)\n",
                    rows);
        std::printf("raw prepared statements: %.3f s  %.0f rows/s\n", f, rows / f);
        std::printf("Query + UpdateSql:       %.3f s  %.0f rows/s\n", l, rows / l);
        std::printf("ratio layer / floor:     %.2f\n", l / f);
    }

    // Reading back: more rows than are written one by one, as a report reads them.
    const int readRows = rows * 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("read.db"));
    fillForReading(path, readRows);
    bench::BenchFigures readFloors, readLayers;
    // Seven rounds over one file. The odd count makes each median a time really measured, and a
    // slow first read with cold caches does not shift it much.
    for (int r = 0; r < 2 * rounds + 1; ++r) {
        readFloors.add(readFloor(path, readRows));
        readLayers.add(readLayer(path, readRows));
    }
    const bench::Time rf = readFloors.median(), rl = readLayers.median();
    // Seconds to microseconds per row: 0.06 s over 30000 rows is 2 us.
    const auto perRow = [readRows](double seconds) { return seconds * 1e6 / readRows; };
    std::printf("rows read per round:     %d (7 columns: 2 numbers, 2 texts, a date, 2 numbers)\n", readRows);
    std::printf("raw statement read:      %.2f us/row wall, %.2f us/row processor\n", perRow(rf.wall),
                perRow(rf.cpu));
    std::printf("Query read:              %.2f us/row wall, %.2f us/row processor\n", perRow(rl.wall),
                perRow(rl.cpu));
    // These are ratios of the two medians, not medians of each round's ratio.
    std::printf("ratio read layer / floor: %.2f wall, %.2f processor\n", rl.wall / rf.wall, rl.cpu / rf.cpu);
    return 0;
}
