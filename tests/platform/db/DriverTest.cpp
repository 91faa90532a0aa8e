// The database layer's behaviour, run once per driver: the embedded engine's own (a host's sqlite3 handle)
// and ODBC (a handle of unixODBC's driver manager on the same kind of file, through the SQLite ODBC
// driver). Both must store and answer the same values.

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/JulianDay.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/OdbcDriver.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "support/QtPrinters.h"
#include "support/ServerDatabase.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

using namespace platform::db;

namespace {

// Gives each test a new APP.ITEM holding one row, Diesel at 5.5, reachable from two sides. db goes
// through the layer under test, while exec and stored go around it, so a value written and read
// back with the same mistake does not pass unnoticed. The test's parameter picks the driver, and
// the helpers hide the differences in table names.
class DriverTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (server()) {
            EPTA_REQUIRE_SERVER(serverDb);
            // The scratch schema is built on this connection, so outside has to exist before it
            // and outlive it; TearDown releases them in the opposite order.
            outside = serverDb->connect();
            schema = std::make_unique<testsupport::ServerScratchSchema>(*outside);
        } else {
            file = dir.path(QStringLiteral("driver.db"));
            ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
            // In write-ahead mode readers and a writer do not block each other, which matters in
            // the odbc run, where raw and the driver's connection are open on the file together.
            exec("PRAGMA journal_mode=WAL");
            exec("CREATE TABLE SQL_DIALECT_SCHEMA(NAME TEXT PRIMARY KEY)");
            exec("INSERT INTO SQL_DIALECT_SCHEMA VALUES ('APP')");
            // SQLite has no DUAL of its own. The table must hold exactly one row, since a later
            // test expects COUNT(*) FROM DUAL to answer 1.
            exec("CREATE TABLE DUAL(DUMMY VARCHAR2(1))");
            exec("INSERT INTO DUAL VALUES ('X')");
        }
        // The same declaration serves all drivers, as exec adapts the table's name. SQLite keeps
        // the declared type names as written, so VARCHAR2(4000) or CLOB can still be read from the
        // column afterwards.
        exec("CREATE TABLE APP.ITEM(ID NUMBER PRIMARY KEY, NOME VARCHAR2(4000), PRECO NUMBER(10,2),"
             " DATA DATE, OBS CLOB, FOTO BLOB)");
        exec("INSERT INTO APP.ITEM (ID, NOME, PRECO) VALUES (1, 'Diesel', 5.5)");
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        if (server()) {
            // A second server connection, apart from outside. What the layer writes becomes
            // visible to stored through a commit and not by sharing a session.
            layer = serverDb->connect();
            db->attach({QStringLiteral("odbc"), layer->nativeHandle()});
        } else if (odbc()) {
            odbcHandles =
                OdbcDriver::connect(QStringLiteral("Driver=%1;Database=%2").arg(SQLITE_ODBC_DRIVER, file));
            db->attach({QStringLiteral("odbc"), odbcHandles.dbc});
        } else {
            db->attach({QStringLiteral("sqlite3"), raw});
        }
    }
    void TearDown() override {
        // db goes first because it borrows a handle from one of the connections closed below.
        // Closing a connection under a Database still attached to it would leave the Database with
        // a dead handle.
        db.reset();
        // Runs for every driver, so the handles are still in their initial state here unless this
        // is the odbc run.
        OdbcDriver::disconnect(odbcHandles);
        layer.reset();
        schema.reset();
        outside.reset();
        // raw stays null in the server run. sqlite3_close answers SQLITE_BUSY while a prepared
        // statement is unfinalized, which makes this a check on every file test that the layer
        // released its statements.
        if (raw) {
            EXPECT_EQ(sqlite3_close(raw), SQLITE_OK) << "a driver left statements open on the file";
        }
    }

    // The SQLite ODBC driver on the same kind of file.
    bool odbc() const { return QLatin1String(GetParam()) == QLatin1String("odbc"); }
    // The MariaDB server in its Oracle mode, through its ODBC driver: the tables live in a scratch database
    // of the test's own.
    bool server() const { return QLatin1String(GetParam()) == QLatin1String("server"); }
    bool embedded() const { return !odbc() && !server(); }

    // A statement naming the test's objects as APP.NAME, for the engine: the scratch database's name on the
    // server, the schema table's name on the file.
    QString s(const QString& sql) const {
        if (!server())
            return sql;
        // The leading \b keeps a longer name that ends in APP, such as MYAPP.ITEM, from being
        // rewritten.
        static const QRegularExpression app(QStringLiteral("\\bAPP\\."));
        return QString(sql).replace(app, schema->name() + QLatin1Char('.'));
    }
    // Outside the layer: on the file itself, or on a connection of the test's own to the server.
    void exec(const char* sql) {
        if (server()) {
            outside->execute(s(QString::fromUtf8(sql)));
            return;
        }
        // Raw SQLite would take APP.ITEM for a table in a database called APP, so the name is
        // turned into the single quoted identifier "APP.ITEM" before the text reaches the engine.
        static const QRegularExpression object(QStringLiteral("\\bAPP\\.(\\w+)"));
        const QByteArray text =
            QString::fromUtf8(sql).replace(object, QStringLiteral("\"APP.\\1\"")).toUtf8();
        char* message = nullptr;
        if (sqlite3_exec(raw, text.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The text is copied into a std::string before SQLite's buffer is freed, because the
            // exception needs it afterwards.
            const std::string error = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(error + " in " + sql);
        }
    }
    // Answers the first column of the first row as text. "(no row)" keeps an empty result apart
    // from a NULL, which comes back as an empty string. Further rows are ignored, so queries
    // should be written to give one.
    QString stored(const char* sql) {
        if (server()) {
            const ResultSet r = outside->select(s(QString::fromUtf8(sql)));
            return r.rows.empty() ? QStringLiteral("(no row)") : r.rows.front().value(0).toString();
        }
        static const QRegularExpression object(QStringLiteral("\\bAPP\\.(\\w+)"));
        const QByteArray text =
            QString::fromUtf8(sql).replace(object, QStringLiteral("\"APP.\\1\"")).toUtf8();
        sqlite3_stmt* stmt = nullptr;
        // When the prepare fails SQLite leaves stmt null, so there is nothing to finalize before
        // throwing.
        if (sqlite3_prepare_v2(raw, text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(raw));
        QString value = QStringLiteral("(no row)");
        if (sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        // Comes after the value was copied, because the pointer from sqlite3_column_text dies with
        // the statement. A statement left open here would also make the close in TearDown fail.
        sqlite3_finalize(stmt);
        return value;
    }
    ResultSet select(const QString& sql, const ParamList& params = {}) {
        return db->connection().select(sql, params);
    }

    testsupport::TempDir dir;
    QString file;
    // In the sqlite3 run this is the very handle db is attached to. In the odbc run it is a second
    // way into the file, and in the server run it stays null.
    sqlite3* raw = nullptr;
    OdbcDriver::Handles odbcHandles;
    // From here to layer the members are filled in the server run alone. outside belongs to the
    // test and carries the scratch schema; layer owns the handle lent to db.
    std::optional<testsupport::ServerDatabase> serverDb;
    std::unique_ptr<OdbcConnection> outside;
    std::unique_ptr<testsupport::ServerScratchSchema> schema;
    std::unique_ptr<OdbcConnection> layer;
    // Declared last and therefore destroyed first, before the connections whose handles it may be
    // using.
    std::unique_ptr<Database> db;
};

TEST_P(DriverTest, ParametersOfEveryKindGoInAndComeBackTyped) {
    // 4000 characters but 4001 bytes in UTF-8, as the last letter takes two. A driver that
    // measured the column's 4000 in bytes would lose or spoil that letter.
    const QString text4000 = QString(3999, QLatin1Char('a')) + QStringLiteral("ç");
    const QString largeText = QString(300000, QLatin1Char('x')) + QStringLiteral("ã");
    QByteArray megabyte(1024 * 1024, '\0');
    // The bytes step by 7 and gain one more every 251: 0, 7, 14 and so on, with byte 251 being
    // 1757 + 1, or 222 after wrapping. Neighbouring stretches of 256 bytes therefore differ, and a
    // lost or swapped piece shows. Zero bytes occur too, which would cut a value treated as a C
    // string.
    for (int i = 0; i < megabyte.size(); ++i)
        megabyte[i] = char(i * 7 + i / 251);
    struct Case {
        const char* name;
        QDateTime date;
    } dates[] = {
        {"antes de 1900", QDateTime(QDate(1850, 3, 1), QTime(13, 45, 10))},
        {"depois de 2100", QDateTime(QDate(2150, 12, 31), QTime(23, 59, 59))},
        {"meia-noite", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
    };
    // Starts clear of row 1 from SetUp. Row 10 gets the first date of the list, which is why the
    // checks after the loop compare row 10 with dates[0].
    int id = 10;
    for (const Case& c : dates) {
        ParamList params;
        params.add(QStringLiteral("ID"), id, ParamKind::Number);
        params.add(QStringLiteral("NOME"), text4000, ParamKind::Text);
        params.add(QStringLiteral("PRECO"), 1234.56, ParamKind::Number);
        params.add(QStringLiteral("DATA"), c.date, ParamKind::DateTime);
        params.add(QStringLiteral("OBS"), largeText, ParamKind::LargeText);
        params.add(QStringLiteral("FOTO"), megabyte, ParamKind::Bytes);
        EXPECT_EQ(db->connection().execute(
                      s(QStringLiteral("INSERT INTO APP.ITEM (ID, NOME, PRECO, DATA, OBS, FOTO) "
                                       "VALUES (:ID, :NOME, :PRECO, :DATA, :OBS, :FOTO)")),
                      params),
                  1);
        // Here the parameter's name is "1", so a numbered marker such as :1 is matched by name
        // like the others.
        ParamList key;
        key.add(QStringLiteral("1"), id, ParamKind::Number);
        const ResultSet r = select(
            s(QStringLiteral("SELECT ID, NOME, PRECO, DATA, OBS, FOTO FROM APP.ITEM WHERE ID = :1")), key);
        ASSERT_EQ(r.rows.size(), 1u) << c.name;
        const FieldKind kinds[] = {FieldKind::Number,   FieldKind::Text,      FieldKind::Number,
                                   FieldKind::DateTime, FieldKind::LargeText, FieldKind::Bytes};
        for (int col = 0; col < 6; ++col)
            EXPECT_EQ(r.columns[col].kind, kinds[col]) << c.name << " column " << col;
        // The id went in as an int and comes back as a double, the form the layer gives numbers
        // that a double can hold.
        EXPECT_EQ(r.rows[0][0], QVariant(double(id)));
        EXPECT_EQ(r.rows[0][1].toString(), text4000);
        EXPECT_EQ(r.rows[0][2], QVariant(1234.56));
        EXPECT_EQ(r.rows[0][3].toDateTime(), c.date) << c.name;
        EXPECT_EQ(r.rows[0][4].toString(), largeText);
        EXPECT_EQ(r.rows[0][5].toByteArray(), megabyte);
        ++id;
    }
    if (server()) {
        // The server's DATE column holds the date itself, to the second.
        EXPECT_EQ(
            outside->select(s(QStringLiteral("SELECT DATA FROM APP.ITEM WHERE ID = 10"))).rows.at(0).value(0),
            QVariant(dates[0].date));
        return;
    }
    // Stored as the embedded driver stores them: dates as Julian day numbers, whole numbers as integers.
    EXPECT_EQ(stored("SELECT typeof(DATA) || ' ' || typeof(ID) || ' ' || typeof(PRECO) FROM APP.ITEM "
                     "WHERE ID = 10"),
              QStringLiteral("real integer real"));
    // The day number is read as a double straight from the column, because stored would pass it
    // through text, where the last digits can be lost.
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT DATA FROM \"APP.ITEM\" WHERE ID = 10", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(stmt, 0), toJulianDay(dates[0].date));
    sqlite3_finalize(stmt);
}

TEST_P(DriverTest, NullsAndEmptyTextsAreNull) {
    // Follows Oracle's rule that an empty text is NULL. A null QString, an empty literal and an
    // invalid QVariant must all end up the same, whatever kind is declared.
    ParamList params;
    params.add(QStringLiteral("ID"), 2, ParamKind::Number);
    params.add(QStringLiteral("NOME"), QString(), ParamKind::Text);
    params.add(QStringLiteral("PRECO"), QVariant(), ParamKind::Number);
    params.add(QStringLiteral("DATA"), QVariant(), ParamKind::DateTime);
    params.add(QStringLiteral("OBS"), QStringLiteral(""), ParamKind::LargeText);
    db->connection().execute(
        s(QStringLiteral(
            "INSERT INTO APP.ITEM (ID, NOME, PRECO, DATA, OBS) VALUES (:ID, :NOME, :PRECO, :DATA, :OBS)")),
        params);
    // Added after the insert, so the query below also receives NOME, PRECO and others that it has
    // no marker for. Parameters without a marker must do no harm.
    params.add(QStringLiteral("VAZIO"), QStringLiteral(""), ParamKind::Text);
    const ResultSet r =
        select(s(QStringLiteral("SELECT NOME, PRECO, DATA, OBS, FOTO, :VAZIO AS V FROM APP.ITEM "
                                "WHERE ID = :ID")),
               params);
    ASSERT_EQ(r.rows.size(), 1u);
    for (int col = 0; col < 6; ++col)
        EXPECT_TRUE(r.rows[0][col].isNull())
            << "column " << col << ": " << r.rows[0][col].toString().toStdString();
    // Asks the database itself, since the layer could have stored an empty text and merely
    // reported it as null. Such a row would not satisfy IS NULL and the count would be 0.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM APP.ITEM WHERE ID = 2 AND NOME IS NULL AND OBS IS NULL"),
              QStringLiteral("1"));
}

TEST_P(DriverTest, ExpressionsAndQueriesSeeTheSameValues) {
    // A name used twice, a number read back as text, an expression's kind taken from its value.
    ParamList params;
    // One parameter fills three markers: 5 + 5 gives 10, and the concatenation gives "x5", not
    // "x5.0", so a whole number must reach the engine as whole. The :N inside the quoted literal
    // is text and has to stay as it is.
    params.add(QStringLiteral("N"), 5, ParamKind::Number);
    const ResultSet r = select(QStringLiteral("SELECT :N + :N AS DOBRO, 'x' || :N AS TEXTO, COUNT(*) AS QTD, "
                                              "'dois-pontos :N' AS LIT FROM DUAL"),
                               params);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.columns[0].kind, FieldKind::Number);
    EXPECT_EQ(r.rows[0][0], QVariant(10.0));
    EXPECT_EQ(r.rows[0][1], QVariant(QStringLiteral("x5")));
    EXPECT_EQ(r.rows[0][2], QVariant(1.0));
    EXPECT_EQ(r.rows[0][3], QVariant(QStringLiteral("dois-pontos :N")));

    Query q;
    q.sql().add(s(QStringLiteral("SELECT ID, NOME FROM APP.ITEM WHERE NOME LIKE :NOME")));
    q.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Die%"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Diesel"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).asInteger(), 1);
}

TEST_P(DriverTest, AFailedStatementCarriesTheDatabasesMessage) {
    // The server's own words (the layer passes them on; the ERP's wording turns them into Portuguese) name
    // the scratch database in lower case (lower_case_table_names) and the key without its column.
    struct Case {
        const char* sql;
        const char* message;
        const char* serverMessage;
    } cases[] = {
        {"SELECT * FROM APP.NAO_EXISTE", "no such table: APP.NAO_EXISTE",
         "Table '%1.nao_existe' doesn't exist"},
        {"INSERT INTO APP.ITEM (ID, NOME) VALUES (1, 'dup')", "UNIQUE constraint failed: APP.ITEM.ID",
         "Duplicate entry '1' for key 'PRIMARY'"},
    };
    for (const Case& c : cases) {
        try {
            db->connection().execute(s(QString::fromUtf8(c.sql)));
            ADD_FAILURE() << c.sql;
        } catch (const DatabaseError& e) {
            // The marker is filled with replace and not with arg because the second message has no
            // %1, and QString::arg would print a warning about it.
            if (server())
                EXPECT_EQ(e.message(), QString::fromUtf8(c.serverMessage)
                                           .replace(QStringLiteral("%1"), schema->name().toLower()));
            else
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(e.statement(), s(QString::fromUtf8(c.sql)));
            // ODBC defines the SQLSTATE as five characters. It is not checked for the embedded
            // engine, which reports errors through its own codes.
            if (!embedded()) {
                EXPECT_EQ(e.sqlState().size(), 5) << e.sqlState().toStdString();
            }
        }
    }
}

TEST_P(DriverTest, RollbackUndoesAndCommitKeeps) {
    db->startTransaction();
    db->connection().execute(s(QStringLiteral("UPDATE APP.ITEM SET PRECO = 9 WHERE ID = 1")));
    EXPECT_TRUE(db->inTransaction());
    db->rollback();
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(stored("SELECT PRECO FROM APP.ITEM WHERE ID = 1"), QStringLiteral("5.5"));
    db->startTransaction();
    db->connection().execute(s(QStringLiteral("UPDATE APP.ITEM SET PRECO = 9 WHERE ID = 1")));
    db->commit();
    // In the odbc and server runs stored reads on another connection than the one that wrote, so
    // seeing 9 shows that the commit reached the database and not just the writer's session.
    EXPECT_EQ(stored("SELECT PRECO FROM APP.ITEM WHERE ID = 1"), QStringLiteral("9"));
    // Outside a transaction every statement stands on its own.
    db->connection().execute(s(QStringLiteral("UPDATE APP.ITEM SET PRECO = 8 WHERE ID = 1")));
    EXPECT_EQ(stored("SELECT PRECO FROM APP.ITEM WHERE ID = 1"), QStringLiteral("8"));
}

TEST_P(DriverTest, AStatementFailingInsideABlockUndoesOnlyTheBlocksWork) {
    db->startTransaction();
    db->connection().execute(s(QStringLiteral("UPDATE APP.ITEM SET PRECO = 1 WHERE ID = 1")));
    // The caller inserts row 2 without a price, and the failing block sets that price to 2.
    // Undoing the block must bring back the row as it was when the block began: still there and
    // with PRECO null, not gone with the whole transaction.
    db->connection().execute(s(QStringLiteral("INSERT INTO APP.ITEM (ID, NOME) VALUES (2, 'Gasolina')")));
    EXPECT_THROW(
        db->connection().execute(s(QStringLiteral("BEGIN\n"
                                                  "  UPDATE APP.ITEM SET PRECO = 2 WHERE ID = 2;\n"
                                                  "  INSERT INTO APP.ITEM (ID, NOME) VALUES (1, 'dup');\n"
                                                  "END;"))),
        DatabaseError);
    EXPECT_TRUE(db->inTransaction());
    db->commit();
    EXPECT_EQ(stored("SELECT COUNT(*) FROM APP.ITEM WHERE ID = 1 AND PRECO = 1"), QStringLiteral("1"));
    EXPECT_EQ(stored("SELECT COUNT(*) FROM APP.ITEM WHERE ID = 2 AND PRECO IS NULL"), QStringLiteral("1"));

    // A COMMIT inside a block commits the caller's work too.
    db->startTransaction();
    // Nothing in the test commits this update, so finding 7 afterwards depends on the commit
    // inside the next block.
    db->connection().execute(s(QStringLiteral("UPDATE APP.ITEM SET PRECO = 7 WHERE ID = 1")));
    db->connection().execute(s(QStringLiteral("begin\nDELETE APP.ITEM WHERE ID = 2;\ncommit ;\nend ;")));
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(stored("SELECT COUNT(*) FROM APP.ITEM WHERE ID = 1 AND PRECO = 7"), QStringLiteral("1"));
    EXPECT_EQ(stored("SELECT COUNT(*) FROM APP.ITEM WHERE ID = 2"), QStringLiteral("0"));
}

TEST_P(DriverTest, DetachingLeavesTheHostsHandleConnected) {
    db->connection().select(s(QStringLiteral("SELECT * FROM APP.ITEM")));
    db.reset();
    // For ODBC the handle is proved alive by attaching a second Database to it and reading a row.
    // For the embedded engine the sqlite3_close in TearDown does that work, and would also report
    // a statement the reset left open.
    if (!embedded()) {
        auto again = std::make_unique<Database>(QStringLiteral("Data_Base"));
        again->attach({QStringLiteral("odbc"), server() ? layer->nativeHandle() : odbcHandles.dbc});
        EXPECT_EQ(again->connection().select(s(QStringLiteral("SELECT NOME FROM APP.ITEM"))).rows.size(), 1u);
    }
}

// A device that reads like a file until `failAt` bytes were read, then fails (a disk that went away).
class FailingDevice : public QBuffer {
public:
    // The data has to be set before opening, because QBuffer refuses setData on an open device.
    FailingDevice(const QByteArray& data, qint64 failAt) : m_failAt(failAt) {
        setData(data);
        open(QIODevice::ReadOnly);
    }

protected:
    // Refuses the whole request that would pass the limit, with no shorter read first. With a
    // limit of 150000, asking for 65536 bytes at position 131072 would end at 196608 and fails,
    // although 18928 bytes were still allowed. The -1 is how a QIODevice reports an error, and the
    // error string is what the test looks for.
    qint64 readData(char* data, qint64 maxSize) override {
        if (pos() + maxSize > m_failAt) {
            setErrorString(QStringLiteral("falha de leitura simulada"));
            return -1;
        }
        return QBuffer::readData(data, maxSize);
    }

private:
    qint64 m_failAt;
};

// Gives a device already open and standing at its start. The buffer keeps its own share of the
// bytes, so a temporary such as text.toUtf8() may go away while the parameter still holds the
// device.
std::shared_ptr<QIODevice> bufferOf(const QByteArray& bytes) {
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

TEST_P(DriverTest, AValueReadInPiecesIsWrittenWholeAndReadsBackAsWritten) {
    // Several pieces long, with letters of more than one byte across the pieces' edges.
    QString text;
    // The line number makes the lines differ, so a piece written twice or left out changes the
    // text. The loop counts characters; the bytes are more, since ç, ú and ó take two each in
    // UTF-8.
    for (int i = 0; text.size() < 300000; ++i)
        text += QStringLiteral("linha %1 de abastecimento, açúcar e óleo\r\n").arg(i);
    QByteArray bytes(200000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13 + i / 97);
    // The marker for the long value stands before :ID in the update and after it in the two
    // inserts, while the list below holds ID first each time. Values must therefore be matched by
    // name and not by their place in the list.
    struct Case {
        const char* name;
        const char* sql;
        const char* column;
        ParamKind kind;
    } cases[] = {
        {"update", "UPDATE APP.ITEM SET NOME = 'Diesel S10', OBS = :VALOR WHERE ID = :ID", "OBS",
         ParamKind::LargeText},
        {"insert", "INSERT INTO APP.ITEM (ID, NOME, OBS) VALUES (:ID, 'novo', :VALOR)", "OBS",
         ParamKind::LargeText},
        {"bytes", "INSERT INTO APP.ITEM (ID, FOTO, NOME) VALUES (:ID, :VALOR, 'foto')", "FOTO",
         ParamKind::Bytes},
    };
    // Row 1 exists already and is the one updated; ids 2 and 3 are new and go to the two inserts.
    int id = 1;
    for (const Case& c : cases) {
        const bool binary = c.kind == ParamKind::Bytes;
        ParamList params;
        params.add(QStringLiteral("ID"), id, ParamKind::Number);
        params.add(QStringLiteral("VALOR")).setAsStream(bufferOf(binary ? bytes : text.toUtf8()), c.kind);
        EXPECT_EQ(db->connection().execute(s(QString::fromLatin1(c.sql)), params), 1) << c.name;
        // If writing in pieces takes a transaction of its own, it has to be finished by the time
        // execute returns, or the caller's next startTransaction would be refused.
        EXPECT_FALSE(db->inTransaction()) << c.name;
        ParamList key;
        key.add(QStringLiteral("ID"), id, ParamKind::Number);
        const ResultSet r = select(
            s(QStringLiteral("SELECT %1, NOME FROM APP.ITEM WHERE ID = :ID")).arg(QLatin1String(c.column)),
            key);
        ASSERT_EQ(r.rows.size(), 1u) << c.name;
        if (binary)
            EXPECT_EQ(r.rows[0][0].toByteArray(), bytes) << c.name;
        else
            EXPECT_EQ(r.rows[0][0].toString(), text) << c.name;
        // NOME is set by the same statement as the long value, so this catches a write that filled
        // the long column and lost the rest of the row.
        EXPECT_FALSE(r.rows[0][1].isNull()) << c.name;
        ++id;
    }
    // A dataset reads the text back the same.
    Query q;
    q.sql().add(s(QStringLiteral("SELECT OBS FROM APP.ITEM WHERE ID = 1")));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("OBS")).asString(), text);

    // An empty device is null.
    ParamList params;
    params.add(QStringLiteral("ID"), 1, ParamKind::Number);
    params.add(QStringLiteral("VALOR")).setAsStream(bufferOf(QByteArray()));
    db->connection().execute(s(QStringLiteral("UPDATE APP.ITEM SET OBS = :VALOR WHERE ID = :ID")), params);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM APP.ITEM WHERE ID = 1 AND OBS IS NULL"), QStringLiteral("1"));
}

TEST_P(DriverTest, ALargeTextWrittenInPiecesReadsTheSameThroughTheOtherDriver) {
    // Each repetition has 20 characters and 22 bytes, as ç and ú take two bytes each. The 5000 of
    // them make 100000 characters sent as 110000 bytes, so a length counted in the wrong unit
    // would show.
    const QString text = QStringLiteral("0001ABC1234 açúcar\r\n").repeated(5000);
    ParamList params;
    params.add(QStringLiteral("VALOR")).setAsStream(bufferOf(text.toUtf8()));
    db->connection().execute(s(QStringLiteral("UPDATE APP.ITEM SET OBS = :VALOR WHERE ID = 1")), params);
    std::unique_ptr<Database> other = std::make_unique<Database>(QStringLiteral("Outra"));
    OdbcDriver::Handles otherHandles;
    if (server()) {
        // The server has one driver: another connection of its own reads it.
        other->attach({QStringLiteral("odbc"), outside->nativeHandle()});
    } else if (odbc()) {
        // Each file run reads with the driver it did not write with: odbc reads through raw, and
        // the embedded run opens an ODBC connection. This shows that both store a text in the same
        // form.
        other->attach({QStringLiteral("sqlite3"), raw});
    } else {
        otherHandles =
            OdbcDriver::connect(QStringLiteral("Driver=%1;Database=%2").arg(SQLITE_ODBC_DRIVER, file));
        other->attach({QStringLiteral("odbc"), otherHandles.dbc});
    }
    const ResultSet r =
        other->connection().select(s(QStringLiteral("SELECT OBS FROM APP.ITEM WHERE ID = 1")));
    // Detach comes before disconnect, since other borrows the handle. Both come before the ASSERT,
    // which leaves the test on failure and would skip them.
    other.reset();
    OdbcDriver::disconnect(otherHandles);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toString(), text);
}

TEST_P(DriverTest, AValueWhoseReadingFailsWritesNothing) {
    exec("UPDATE APP.ITEM SET OBS = 'texto' WHERE ID = 1");
    // The device fails at half of the 300000 bytes, late enough for earlier pieces to have been
    // handed over already, so there may be something to undo.
    const QByteArray text = QByteArray(300000, 'z');
    // The second round runs inside the caller's transaction and then commits it. Anything the
    // failed statement left behind would become permanent there and show in the stored row.
    for (const bool ownTransaction : {false, true}) {
        if (ownTransaction)
            db->startTransaction();
        ParamList params;
        params.add(QStringLiteral("ID"), 1, ParamKind::Number);
        params.add(QStringLiteral("VALOR")).setAsStream(std::make_shared<FailingDevice>(text, 150000));
        try {
            db->connection().execute(
                s(QStringLiteral("UPDATE APP.ITEM SET OBS = :VALOR, PRECO = 1 WHERE ID = :ID")), params);
            ADD_FAILURE() << "the failed reading went unnoticed";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("falha de leitura simulada")))
                << e.message().toStdString();
        }
        // A failed write neither ends the caller's transaction nor leaves one of its own open.
        EXPECT_EQ(db->inTransaction(), ownTransaction);
        if (ownTransaction)
            db->commit();
        // The server writes a NUMBER(10,2) with its two decimals.
        EXPECT_EQ(stored("SELECT coalesce(OBS, 'nulo') || ' ' || PRECO FROM APP.ITEM WHERE ID = 1"),
                  server() ? QStringLiteral("texto 5.50") : QStringLiteral("texto 5.5"))
            << "the row keeps what it held" << (ownTransaction ? " (inside a transaction)" : "");
    }
}

TEST_P(DriverTest, TheEmbeddedEngineWritesAValueInPiecesOnlyIntoAColumn) {
    if (!embedded())
        GTEST_SKIP() << "an ODBC driver takes data at execution wherever a marker stands";
    exec("UPDATE APP.ITEM SET OBS = 'texto' WHERE ID = 1");
    // In none of these does the value go directly into a column: it is part of an expression, a
    // result or a condition. Both select and execute must refuse them, and the stored text shows
    // that the update and the delete did nothing.
    for (const char* sql : {"UPDATE APP.ITEM SET OBS = :VALOR || 'x' WHERE ID = 1", "SELECT :VALOR FROM DUAL",
                            "DELETE FROM APP.ITEM WHERE OBS = :VALOR"}) {
        ParamList params;
        params.add(QStringLiteral("VALOR")).setAsStream(bufferOf("abc"));
        EXPECT_THROW(db->connection().select(QString::fromLatin1(sql), params), DatabaseError) << sql;
        EXPECT_THROW(db->connection().execute(QString::fromLatin1(sql), params), DatabaseError) << sql;
    }
    EXPECT_EQ(stored("SELECT OBS FROM APP.ITEM WHERE ID = 1"), QStringLiteral("texto"));
}

// Numbers of more digits than a double keeps, as a supply file writes them: a whole one goes in and comes
// back with every digit, also when a dataset reads it and its modify statement writes it back; one the engine
// cannot keep is refused with the column's precision message, and nothing is stored (the server keeps them
// all). Never rounded.
TEST_P(DriverTest, LongNumbersAreKeptExactlyOrRefusedNeverRounded) {
    exec("CREATE TABLE APP.TOTAL(ID NUMBER PRIMARY KEY, ENCERRANTE NUMBER(20,3), CODIGO NUMBER(19))");
    const QString insert = s(
        QStringLiteral("INSERT INTO APP.TOTAL (ID, ENCERRANTE, CODIGO) VALUES (:ID, :ENCERRANTE, :CODIGO)"));
    // The numbers travel as text with the kind Number. A double on the way in would already have
    // changed 12345678901234567 to 12345678901234568 before the layer saw it.
    const auto values = [](int id, const char* totalizer, const char* code) {
        ParamList params;
        params.add(QStringLiteral("ID"), id, ParamKind::Number);
        params.add(QStringLiteral("ENCERRANTE"), QString::fromLatin1(totalizer), ParamKind::Number);
        params.add(QStringLiteral("CODIGO"), QString::fromLatin1(code), ParamKind::Number);
        return params;
    };
    // The server writes a NUMBER(20,3) with its three decimals.
    const char* storedSql =
        server() ? "SELECT GROUP_CONCAT(ID || ':' || ENCERRANTE || ':' || CODIGO ORDER BY ID SEPARATOR ' ') "
                   "FROM APP.TOTAL"
                 : "SELECT group_concat(ID || ':' || ENCERRANTE || ':' || CODIGO, ' ') FROM "
                   "(SELECT * FROM APP.TOTAL ORDER BY ID)";
    db->connection().execute(insert, values(1, "12345678901234567", "1234567890123456789"));
    // -9223372036854775808 is the smallest 64-bit integer, the last value on that side that SQLite
    // can keep as a whole number.
    db->connection().execute(insert, values(2, "-99999999999999999", "-9223372036854775808"));
    const QString kept = server() ? QStringLiteral("1:12345678901234567.000:1234567890123456789 "
                                                   "2:-99999999999999999.000:-9223372036854775808")
                                  : QStringLiteral("1:12345678901234567:1234567890123456789 "
                                                   "2:-99999999999999999:-9223372036854775808");
    EXPECT_EQ(stored(storedSql), kept);

    // Read by a dataset, shown and written back unchanged through its modify statement.
    Query q;
    UpdateSql update;
    q.sql().add(s(QStringLiteral("SELECT ID, ENCERRANTE, CODIGO FROM APP.TOTAL ORDER BY ID")));
    update.modifySql().setText(s(QStringLiteral(
        "UPDATE APP.TOTAL SET ENCERRANTE = :ENCERRANTE, CODIGO = :CODIGO WHERE ID = :OLD_ID")));
    q.setUpdateObject(&update);
    q.setCachedUpdates(true);
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("ENCERRANTE")).asString(), QStringLiteral("12345678901234567"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO")).asString(), QStringLiteral("1234567890123456789"));
    // asInteger must not pass through a double, which would turn this value into
    // 1234567890123456768.
    EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO")).asInteger(), 1234567890123456789LL);
    for (q.first(); !q.eof(); q.next()) {
        q.edit();
        // Giving ID its own value leaves each row with an edit to post without touching the two
        // long numbers. They are then written back just as the dataset read them.
        q.fieldByName(QStringLiteral("ID")).setAsFloat(q.fieldByName(QStringLiteral("ID")).asFloat());
        q.post();
    }
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(stored(storedSql), kept) << "written back unchanged";
    EXPECT_TRUE(q.locate(QStringLiteral("CODIGO"), QStringLiteral("1234567890123456789")));
    // The two codes differ in the last digit and are equal once turned into doubles, so the search
    // has to compare all the digits.
    EXPECT_FALSE(q.locate(QStringLiteral("CODIGO"), QStringLiteral("1234567890123456788")));
    q.close();

    if (server()) {
        // The server's NUMBER keeps every digit its declaration allows: what the embedded engine refuses is
        // stored here exactly.
        db->connection().execute(insert, values(3, "12345678901234567,5", "1"));
        // Nineteen nines fit NUMBER(19) but exceed 9223372036854775807, the largest 64-bit
        // integer. In the row before, the text uses a decimal comma, and its half comes back as
        // .500.
        db->connection().execute(insert, values(4, "1", "9999999999999999999"));
        EXPECT_EQ(stored(storedSql),
                  kept + QStringLiteral(" 3:12345678901234567.500:1 4:1.000:9999999999999999999"));
        return;
    }
    // Refused: what the engine would store with other digits.
    struct Refused {
        const char* totalizer;
        const char* code;
        const char* column;
        const char* declared;
    } refused[] = {
        {"12345678901234567,5", "1", "ENCERRANTE", "NUMBER(20,3)"},
        {"1", "9999999999999999999", "CODIGO", "NUMBER(19)"},
    };
    for (const Refused& r : refused) {
        try {
            // Both attempts use ID 3. This works as long as the first is refused without leaving a
            // row, otherwise the second would fail on the key with another message.
            db->connection().execute(insert, values(3, r.totalizer, r.code));
            ADD_FAILURE() << r.totalizer << " " << r.code << " was stored";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Valor com mais dígitos do que o banco de dados guarda sem "
                                                  "alterá-los na coluna APP.TOTAL.%1 (%2).")
                                       .arg(QLatin1String(r.column), QLatin1String(r.declared)));
        }
    }
    EXPECT_EQ(stored(storedSql), kept) << "nothing refused is stored";
}

// Some of the engine's calls fail without recording their error on the connection, whose last error then
// reads "not an error": the error carries what the failed call said.
TEST_P(DriverTest, AValueTooBigForTheEngineSaysSoWhicheverWayItIsBound) {
    if (!embedded())
        GTEST_SKIP() << "the limit is set on the embedded engine's own handle";
    // The limit belongs to the connection, and db is attached to this same handle, so it holds for
    // the layer's statements. The value of 5000 bytes is past it, while the statement texts stay
    // well below.
    sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, 1000);
    const QByteArray big(5000, 'z');
    for (const bool inPieces : {true, false}) {
        ParamList params;
        if (inPieces)
            params.add(QStringLiteral("VALOR")).setAsStream(bufferOf(big));
        else
            params.add(QStringLiteral("VALOR"), QString::fromLatin1(big), ParamKind::LargeText);
        try {
            db->connection().execute(s(QStringLiteral("UPDATE APP.ITEM SET OBS = :VALOR WHERE ID = 1")),
                                     params);
            ADD_FAILURE() << "a value past the engine's limit was written";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("string or blob too big"))
                << (inPieces ? "in pieces" : "whole");
            // The code has to be the failed call's own as well, since the connection's last error
            // may not have been set.
            EXPECT_EQ(e.engineCode(), SQLITE_TOOBIG);
        }
    }
}

// A statement run again keeps typing its columns by the table as it is now: after the table is made again
// with other types and another column, the same text answers in the new columns' kinds from its first run.
// On the server, MariaDB's client refuses the kept statement's rows then, and the layer prepares it again.
TEST_P(DriverTest, AStatementRunAgainAfterTheTableChangedTypesItsNewColumns) {
    if (odbc())
        GTEST_SKIP() << "the SQLite ODBC driver answers a kept statement's old columns after another "
                        "connection made the table again";
    exec("CREATE TABLE APP.MUDA(V VARCHAR2(10))");
    exec("INSERT INTO APP.MUDA VALUES ('5')");
    const QString sql = s(QStringLiteral("SELECT * FROM APP.MUDA"));
    // The text is run twice, so that both a newly prepared statement and one used again have to
    // give the same kinds.
    for (int run = 0; run < 2; ++run) {
        const ResultSet r = select(sql);
        ASSERT_EQ(r.columns.size(), 1) << run;
        EXPECT_EQ(r.columns[0].kind, FieldKind::Text) << run;
        EXPECT_EQ(r.rows.at(0).at(0), QVariant(QStringLiteral("5"))) << run;
    }
    // In the embedded run this uses the connection the layer reads on, where SQLite refuses to
    // drop a table while a select on it is unfinished. It passes only if the layer has reset its
    // statement.
    exec("DROP TABLE APP.MUDA");
    exec("CREATE TABLE APP.MUDA(V NUMBER, W DATE)");
    // W is left NULL, so its DateTime kind cannot come from a value and must be taken from the new
    // declaration.
    exec("INSERT INTO APP.MUDA VALUES (5, NULL)");
    for (int run = 0; run < 2; ++run) {
        const ResultSet r = select(sql);
        ASSERT_EQ(r.columns.size(), 2) << run;
        EXPECT_EQ(r.columns[0].kind, FieldKind::Number) << run;
        EXPECT_EQ(r.columns[1].kind, FieldKind::DateTime) << run;
        EXPECT_EQ(r.rows.at(0).at(0), QVariant(5.0)) << run;
    }
    exec("DELETE FROM APP.MUDA");
    exec("DROP TABLE APP.MUDA");
    exec("CREATE TABLE APP.MUDA(V DATE)");
    // With no rows at all there is no value to judge by, and the kind must still follow the
    // column's new declaration.
    const ResultSet empty = select(sql);
    ASSERT_EQ(empty.columns.size(), 1);
    EXPECT_EQ(empty.columns[0].kind, FieldKind::DateTime);
}

// These strings are compared in odbc() and server(), and any other string would run as the
// embedded engine. They also become the ending of each test's name, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Drivers, DriverTest, ::testing::Values("sqlite3", "odbc", "server"),
                         [](const ::testing::TestParamInfo<const char*>& driver) {
                             return std::string(driver.param);
                         });

} // namespace
