/*
 * Exercises the database layer through a Database attached to the fixture's sqlite3 handle. Many
 * tests run Oracle-style text through the layer's connection, with APP.ITEM, DUAL and BEGIN ...
 * END blocks, and then count rows with plain SQL that names the table "APP.ITEM", so the check
 * rests on what the engine holds. Two SQL functions registered on the handle play the part of
 * stored procedures and work on the same tables from inside a call. The session and its default
 * connection name are shared between tests, so a test that changes the name has to put it back.
 */
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "support/DbFixture.h"

#include <future>
#include <sqlite3.h>
#include <thread>

using namespace platform::db;

namespace {

class DatabaseTest : public testsupport::DbFixture {
protected:
    // The condition is pasted into the text unescaped, so pass literals written in the engine's
    // own SQL. The quoted "APP.ITEM" is one identifier with a dot in it, whereas unquoted SQLite
    // would look for a table ITEM in a database called APP.
    long long item(const char* where) {
        return count(QByteArray("SELECT COUNT(*) FROM \"APP.ITEM\" WHERE ").append(where).constData());
    }
};

TEST_F(DatabaseTest, SessionFindsTheConnectionWithoutRegardToCase) {
    for (const char* name : {"Data_Base", "data_base", "Data_base", "DATA_BASE"})
        EXPECT_EQ(Session::defaultSession().findDatabase(QString::fromLatin1(name)), db.get()) << name;
    // The two lookups differ on an unknown name: findDatabase answers null and database throws, so
    // callers of the second need no null check.
    EXPECT_EQ(Session::defaultSession().findDatabase(QStringLiteral("Outra")), nullptr);
    EXPECT_THROW(Session::defaultSession().database(QStringLiteral("Outra")), DataSetError);
}

TEST_F(DatabaseTest, DatasetsWithoutANameUseTheSessionsDefaultConnection) {
    Session& session = Session::defaultSession();
    const QString before = session.defaultDatabaseName();
    // The destructor puts the old default name back however the test ends, also when an exception
    // leaves it early. Without it the name "Nenhuma" set below would still be in force for
    // whatever test runs next in the same process.
    struct Restore {
        Session& session;
        QString name;
        ~Restore() { session.setDefaultDatabaseName(name); }
    } restore{session, before};

    session.setDefaultDatabaseName({});
    EXPECT_EQ(&session.database({}), db.get()); // the only connection
    {
        // Creating a Database is enough for the session to count it, although it is never opened:
        // the empty name that just found db is now ambiguous and throws.
        Database other(QStringLiteral("Outra"));
        EXPECT_THROW(session.database({}), DataSetError); // two and none named: no guess
        session.setDefaultDatabaseName(QStringLiteral("outra"));
        // A query built without a name asks the session when it needs its database. Here "outra"
        // leads to other, so open fails for want of a connection while q.database() can still say
        // which one was meant.
        Query q;
        q.sql().add(QStringLiteral("SELECT 1 N FROM DUAL"));
        EXPECT_THROW(q.open(), DataSetError); // "Outra" is not connected
        EXPECT_EQ(&q.database(), &other);
        session.setDefaultDatabaseName(QStringLiteral("Data_Base"));
        EXPECT_EQ(&session.database({}), db.get());
    }
    // A default name that matches nothing is an error. The session does not fall back on db, as it
    // did when the name was empty.
    session.setDefaultDatabaseName(QStringLiteral("Nenhuma"));
    EXPECT_THROW(session.database({}), DataSetError);
}

TEST_F(DatabaseTest, TheDriverAnswersTypedValues) {
    // What the engine stores (Julian day numbers, integers, texts) reaches the layer already typed.
    const ResultSet result = db->connection().select(
        QStringLiteral("SELECT ID, NOME, PRECO, DATA, OBS, FOTO, 7 AS SETE, 'x' || NOME AS TEXTO, "
                       "DATA AS BRUTO FROM APP.ITEM WHERE ID = 1"));
    // Both sizes are asserted, not merely expected, because the code below indexes up to column 8
    // and row 0.
    ASSERT_EQ(result.columns.size(), 9);
    ASSERT_EQ(result.rows.size(), 1u);
    // Kinds in the order of the select list. The last three columns are a literal, a concatenation
    // and a renamed column: the first two need a kind without any table column behind them, and
    // BRUTO keeps the DateTime of DATA.
    const FieldKind kinds[] = {FieldKind::Number,   FieldKind::Text,      FieldKind::Number,
                               FieldKind::DateTime, FieldKind::LargeText, FieldKind::Bytes,
                               FieldKind::Number,   FieldKind::Text,      FieldKind::DateTime};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(int(result.columns[c].kind), int(kinds[c])) << result.columns[c].name.toStdString();
    // The size is not the length of the value found, since "Diesel" has six letters.
    EXPECT_EQ(result.columns[1].size, 20);
    const QVector<QVariant>& row = result.rows[0];
    EXPECT_EQ(row[0].typeId(), QMetaType::Double);
    EXPECT_EQ(row[0].toDouble(), 1.0);
    EXPECT_EQ(row[2].toDouble(), 5.5);
    EXPECT_EQ(row[3].typeId(), QMetaType::QDateTime);
    EXPECT_EQ(row[3].toDateTime(), QDateTime(QDate(2023, 2, 25), QTime(0, 0)));
    EXPECT_EQ(row[4].toString(), QStringLiteral("texto"));
    EXPECT_TRUE(row[5].isNull());
    EXPECT_EQ(row[6].typeId(), QMetaType::Double);
    EXPECT_EQ(row[7].toString(), QStringLiteral("xDiesel"));
}

TEST_F(DatabaseTest, DetachingLeavesTheHostsConnectionOpen) {
    Query q;
    q.sql().add(QStringLiteral("SELECT COUNT(*) N FROM APP.ITEM"));
    q.open();
    db->close(); // closes the datasets and detaches
    EXPECT_FALSE(q.isActive());
    EXPECT_FALSE(db->isConnected());
    EXPECT_EQ(item("1 = 1"), 3); // the host's handle still works
    // The API name is accepted in capitals too. The same Query object then opens again with the
    // text it kept through the detach.
    db->attach({QStringLiteral("SQLITE3"), host});
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 3);
}

TEST_F(DatabaseTest, AttachRefusesOtherApisAndNullHandles) {
    // The detach has to come first: attaching to a Database already attached throws as well, as
    // the last line shows, and the two refusals below would then pass for the wrong reason.
    db->detach();
    EXPECT_THROW(db->attach({QStringLiteral("oci"), host}), DataSetError);
    EXPECT_THROW(db->attach({QStringLiteral("sqlite3"), nullptr}), DataSetError);
    db->attach({QStringLiteral("sqlite3"), host});
    EXPECT_THROW(db->attach({QStringLiteral("sqlite3"), host}), DataSetError);
}

TEST_F(DatabaseTest, ParametersChangeOnlyWhileDetached) {
    EXPECT_THROW(db->setParams({QStringLiteral("LANGUAGE=2")}), DataSetError);
    db->detach();
    // Each entry is split at its equals sign, and the name may hold spaces. Lookups ignore case,
    // and a name that was not set answers an empty text instead of throwing.
    db->setParams({QStringLiteral("LANGUAGE=2"), QStringLiteral("DEFAULT COMPANY=3")});
    EXPECT_EQ(db->paramValue(QStringLiteral("language")), QStringLiteral("2"));
    EXPECT_EQ(db->paramValue(QStringLiteral("Default Company")), QStringLiteral("3"));
    EXPECT_TRUE(db->paramValue(QStringLiteral("USER NAME")).isEmpty());
}

TEST_F(DatabaseTest, OwnConnectionRunsTheAfterConnectHandlerAttachingDoesNot) {
    int ran = 0;
    // One counter serves both connections: it must still be 0 after db is attached again, and
    // reach 1 when own opens its connection itself.
    db->afterConnect = [&](Database&) { ++ran; };
    db->detach();
    db->attach({QStringLiteral("sqlite3"), host});
    EXPECT_EQ(ran, 0);

    Database own(QStringLiteral("Propria"));
    // This connection opens the fixture's file by its path, so it finds the same rows as the lent
    // handle. The parameters go in before open, while changing them is still allowed.
    own.setParams({QStringLiteral("SERVER NAME=") + dir.path(QStringLiteral("test.db"))});
    own.afterConnect = [&](Database& d) {
        ++ran;
        // SET ROLE is Oracle's and SQLite has no such statement, so the layer has to accept it
        // itself. An error here would leave the handler and make open fail, as the next test
        // shows.
        d.connection().execute(QStringLiteral("SET ROLE VELDA_USER IDENTIFIED BY SEGREDO"));
    };
    own.open();
    EXPECT_EQ(ran, 1);
    Query q(QStringLiteral("propria"));
    q.sql().add(QStringLiteral("SELECT NOME FROM APP.ITEM WHERE ID = 1"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("Diesel"));
}

TEST_F(DatabaseTest, FailingAfterConnectClosesTheOwnConnection) {
    Database own(QStringLiteral("Propria"));
    own.setParams({QStringLiteral("SERVER NAME=") + dir.path(QStringLiteral("test.db"))});
    // The block calls a routine that does not exist, so execute throws inside the handler. open
    // passes the error on and leaves the connection closed, and no caller goes on with a
    // connection whose setup stopped halfway.
    own.afterConnect = [](Database& d) {
        d.connection().execute(QStringLiteral("BEGIN VELDA.NAO_EXISTE; END;"));
    };
    EXPECT_THROW(own.open(), DatabaseError);
    EXPECT_FALSE(own.isConnected());
}

TEST_F(DatabaseTest, TransactionsCommitAndRollBack) {
    db->startTransaction();
    EXPECT_TRUE(db->inTransaction());
    // The refused second start must leave the first transaction usable: the update and rollback
    // that follow still belong to it.
    EXPECT_THROW(db->startTransaction(), DataSetError);
    db->connection().execute(QStringLiteral("UPDATE APP.ITEM SET PRECO = 9 WHERE ID = 1"));
    db->rollback();
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(item("ID = 1 AND PRECO = 9"), 0);
    db->startTransaction();
    db->connection().execute(QStringLiteral("UPDATE APP.ITEM SET PRECO = 9 WHERE ID = 1"));
    db->commit();
    EXPECT_EQ(item("ID = 1 AND PRECO = 9"), 1);
}

TEST_F(DatabaseTest, AFailingBlockUndoesOnlyItsOwnWork) {
    db->startTransaction();
    // Row 1 is changed before the block and row 2 inside it, ahead of an insert that repeats key
    // 1. After the commit row 1 must hold 1, and row 2 must not hold 2.
    db->connection().execute(QStringLiteral("UPDATE APP.ITEM SET PRECO = 1 WHERE ID = 1"));
    EXPECT_THROW(
        db->connection().execute(QStringLiteral("BEGIN\n"
                                                "  UPDATE APP.ITEM SET PRECO = 2 WHERE ID = 2;\n"
                                                "  INSERT INTO APP.ITEM (ID, NOME) VALUES (1, 'dup');\n"
                                                "END;")),
        DatabaseError);
    EXPECT_TRUE(db->inTransaction()); // the caller's transaction is as it was
    db->commit();
    EXPECT_EQ(item("ID = 1 AND PRECO = 1"), 1);
    EXPECT_EQ(item("ID = 2 AND PRECO = 2"), 0);
}

TEST_F(DatabaseTest, ACommitInsideABlockCommitsTheCallersWork) {
    db->startTransaction();
    // The test never commits this update itself. Row 3 can hold 7 at the end only because the
    // commit written inside the block covers the work done before it.
    db->connection().execute(QStringLiteral("UPDATE APP.ITEM SET PRECO = 7 WHERE ID = 3"));
    ParamList params;
    params.add(QStringLiteral("ID"), 2, ParamKind::Number);
    db->connection().execute(QStringLiteral("begin\nDELETE APP.ITEM WHERE ID = :ID;\ncommit ;\nend ;"),
                             params);
    EXPECT_FALSE(db->inTransaction());
    db->rollback(); // nothing left to undo
    EXPECT_EQ(item("ID = 3 AND PRECO = 7"), 1);
    EXPECT_EQ(item("ID = 2"), 0);
}

// Stands in for a stored procedure. It updates the row first and refuses item 3 afterwards, so
// there is work to undo when the error is reported. The handle comes as user data, and the update
// runs on the connection that is executing the call.
void recordCall(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* host = static_cast<sqlite3*>(sqlite3_user_data(ctx));
    const long long id = argc > 0 ? sqlite3_value_int64(argv[0]) : 0;
    char* sql = sqlite3_mprintf("UPDATE \"APP.ITEM\" SET PRECO = 100 WHERE ID = %lld", id);
    sqlite3_exec(host, sql, nullptr, nullptr, nullptr);
    sqlite3_free(sql);
    if (id == 3) {
        sqlite3_result_error(ctx, "ORA-20001: item 3 recusado", -1);
        return;
    }
    sqlite3_result_null(ctx);
}

TEST_F(DatabaseTest, ProcedureCallsInBlocksRunTheRoutineOfThatName) {
    // The function is registered under the whole dotted name as one word, and SQLite matches
    // function names without regard to case, so app.pkg.processar in a block can reach it. Passing
    // host as user data gives recordCall its handle.
    ASSERT_EQ(sqlite3_create_function(host, "APP.PKG.PROCESSAR", 1, SQLITE_UTF8, host, recordCall, nullptr,
                                      nullptr),
              SQLITE_OK);
    ParamList params;
    params.add(QStringLiteral("ID"), 1, ParamKind::Number);
    db->connection().execute(QStringLiteral("begin\napp.pkg.processar(:ID);\ncommit ;\nend ;"), params);
    EXPECT_EQ(item("ID = 1 AND PRECO = 100"), 1);
    params.byName(QStringLiteral("ID")).setAsFloat(3);
    try {
        db->connection().execute(QStringLiteral("begin\napp.pkg.processar(:ID);\ncommit ;\nend ;"), params);
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-20001: item 3 recusado"));
    }
    EXPECT_EQ(item("ID = 3 AND PRECO = 100"), 0); // the routine's own work was undone
}

// A routine that reads before it writes, as processing does, and reports the engine's error when the write
// is refused.
void readThenWrite(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* host = static_cast<sqlite3*>(sqlite3_user_data(ctx));
    // The read comes first on purpose: SQLite can refuse a transaction that has read and then
    // wants to write with SQLITE_BUSY at once, without waiting out the busy timeout. The wait must
    // therefore happen before the routine starts reading.
    for (const char* sql :
         {"SELECT COUNT(*) FROM \"APP.ITEM\"", "UPDATE \"APP.ITEM\" SET PRECO = 100 WHERE ID = 1"}) {
        char* message = nullptr;
        if (sqlite3_exec(host, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // SQLite copies the text given to sqlite3_result_error, so the message can be freed
            // right after.
            sqlite3_result_error(ctx, message ? message : sqlite3_errmsg(host), -1);
            sqlite3_free(message);
            return;
        }
    }
    sqlite3_result_null(ctx);
}

TEST_F(DatabaseTest, AProcedureCallWaitsForAnotherConnectionsCommitInsteadOfFailing) {
    ASSERT_EQ(sqlite3_create_function(host, "APP.PKG.PROCESSAR", 1, SQLITE_UTF8, host, readThenWrite, nullptr,
                                      nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(host, 10000);
    // Another connection on the same file holds the write lock while the call starts and commits during it.
    std::promise<void> holding;
    // The path is captured by value, but the promise by reference, so the thread has to be joined
    // before the test's locals go.
    std::thread other([&, path = dir.stdPath("test.db")] {
        sqlite3* second = nullptr;
        sqlite3_open(path.c_str(), &second);
        sqlite3_busy_timeout(second, 10000);
        sqlite3_exec(second, "BEGIN IMMEDIATE; UPDATE \"APP.ITEM\" SET NOME = 'Outro' WHERE ID = 2", nullptr,
                     nullptr, nullptr);
        // Signalled after BEGIN IMMEDIATE has taken the write lock, so the call below starts
        // against a held lock. The 300 ms are well inside the 10 seconds the host is ready to
        // wait.
        holding.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(second, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(second);
    });
    holding.get_future().wait();
    ParamList params;
    params.add(QStringLiteral("ID"), 1, ParamKind::Number);
    // The error is kept and checked after the join. Leaving the test with the thread still
    // joinable would end the whole program through std::terminate.
    QString failure;
    try {
        db->connection().execute(QStringLiteral("begin\napp.pkg.processar(:ID);\ncommit ;\nend ;"), params);
    } catch (const DatabaseError& e) {
        failure = e.message();
    }
    other.join();
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(item("ID = 1 AND PRECO = 100"), 1);
    EXPECT_EQ(item("ID = 2 AND NOME = 'Outro'"), 1);
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(DatabaseTest, ABlockOutsideATransactionCommitsItsWorkWhenItEnds) {
    // Without a caller's transaction the block stands as a unit: this one is kept at END, while
    // the next one, which repeats key 1, must also take back its change to row 3.
    db->connection().execute(QStringLiteral("BEGIN\n  UPDATE APP.ITEM SET PRECO = 2 WHERE ID = 2;\nEND;"));
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(item("ID = 2 AND PRECO = 2"), 1);
    EXPECT_THROW(
        db->connection().execute(QStringLiteral("BEGIN\n"
                                                "  UPDATE APP.ITEM SET PRECO = 3 WHERE ID = 3;\n"
                                                "  INSERT INTO APP.ITEM (ID, NOME) VALUES (1, 'dup');\n"
                                                "END;")),
        DatabaseError);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(item("ID = 3 AND PRECO = 3"), 0);
}

TEST_F(DatabaseTest, TraceSeesStatementsAsWrittenAndHidesRolePasswords) {
    QStringList seen;
    db->setTraceHandler([&](const QString& sql, const ParamList& params) {
        // The first parameter is added in brackets when there is one; at(0) needs the check for an
        // empty list. The value 2.5 shows as "2,5" because asString writes a decimal comma.
        seen << sql + (params.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(params.at(0).asString()));
    });
    Query q;
    q.sql().add(QStringLiteral("SELECT * FROM APP.ITEM WHERE ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setAsFloat(2.5);
    q.open();
    db->connection().execute(QStringLiteral("SET ROLE VELDA_USER IDENTIFIED BY SEGREDO123"));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QStringLiteral("SELECT * FROM APP.ITEM WHERE ID = :ID [2,5]"));
    EXPECT_EQ(seen[1], QStringLiteral("SET ROLE VELDA_USER IDENTIFIED BY ***"));
}

TEST_F(DatabaseTest, BadStatementsRaiseTheEngineError) {
    // The first two messages are SQLite's own words, passed on unchanged. The third comes from the
    // layer, which refuses a text holding two statements.
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELEC 1 FROM DUAL", "near \"SELEC\": syntax error"},
        {"SELECT * FROM APP.NAO_EXISTE", "no such table: APP.NAO_EXISTE"},
        {"SELECT 1 FROM DUAL; SELECT 2 FROM DUAL",
         "Mais de uma instrução no mesmo texto; execute uma de cada vez."},
    };
    for (const Case& c : cases) {
        try {
            db->connection().execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.sql;
            EXPECT_EQ(e.statement(), QString::fromUtf8(c.sql));
        }
    }
}

} // namespace
