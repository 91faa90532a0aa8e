#include "ErpDbTestSupport.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <set>

using erpdbtest::errorOf;
using erpdbtest::rows;

namespace {

const QString nextImport = QStringLiteral("SELECT \"NEXTVAL\"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA')");

class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override { erpdb::createDatabase(path(), erpdb::DataSet::Empty); }
    QString path() const { return dir.path(QStringLiteral("erp.db")); }
    QString sidecar() const { return path() + QStringLiteral("-seq"); }
    testsupport::TempDir dir;
};

// The side file's cases, each run with the import's sequence drawing one value at a time (as requisition
// numbers do) and with the cache of 20 it has in a new database, where a connection reserves a block of
// values with one write of the counter and hands them out from memory.
class SidecarTest : public SequenceTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        SequenceTest::SetUp();
        erpdb::openDatabase(path()).exec(
            QStringLiteral("UPDATE ERPDB_SEQUENCE SET CACHE_SIZE = %1 WHERE NAME = "
                           "'VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA'")
                .arg(GetParam()));
    }
    // What is expected when values are drawn one at a time, and when they come from a block.
    QString expected(const char* oneAtATime, const char* fromABlock) const {
        return QString::fromUtf8(GetParam() > 1 ? fromABlock : oneAtATime);
    }
};

INSTANTIATE_TEST_SUITE_P(Cache, SidecarTest, ::testing::Values(1, 20),
                         [](const ::testing::TestParamInfo<int>& cache) {
                             return cache.param > 1 ? std::string("Block") : std::string("OneAtATime");
                         });

// The counter a sequence has in the side file now, read as another program would; empty when it has none.
QString counterInFile(const QString& sidecar, const QString& sequence) {
    sqlite3* side = nullptr;
    EXPECT_EQ(sqlite3_open(sidecar.toUtf8().constData(), &side), SQLITE_OK);
    const QString value =
        rows(side, QStringLiteral("SELECT LAST_VALUE FROM SEQUENCE_VALUE WHERE NAME = '%1'").arg(sequence));
    sqlite3_close(side);
    return value;
}

// Sets every counter of the side file to `value` behind the back of the connections that have it open, as an
// older copy written over it or a hand edit would.
void setCountersBehindTheirBack(const QString& sidecar, const QString& value) {
    sqlite3* side = nullptr;
    ASSERT_EQ(sqlite3_open(sidecar.toUtf8().constData(), &side), SQLITE_OK);
    ASSERT_EQ(errorOf(side, QStringLiteral("UPDATE SEQUENCE_VALUE SET LAST_VALUE = %1").arg(value)),
              QString());
    sqlite3_close(side);
}

TEST_P(SidecarTest, AValueDrawnInARolledBackTransactionIsNotHandedOutAgain) {
    erpdb::Connection db = erpdb::openDatabase(path());
    EXPECT_EQ(db.scalar(nextImport), QStringLiteral("1"));
    db.exec(QStringLiteral("BEGIN"));
    EXPECT_EQ(db.scalar(nextImport), QStringLiteral("2"));
    db.exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(db.scalar(nextImport), QStringLiteral("3"));

    // Also when the draw happens inside a statement that fails and a savepoint that is rolled back.
    db.exec(QStringLiteral("SAVEPOINT s"));
    EXPECT_FALSE(
        errorOf(db.handle(), QStringLiteral("INSERT INTO \"VELDA_FIS.EMPRESA\" (CODIGO_EMPRESA) "
                                            "VALUES (\"NEXTVAL\"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA'))"))
            .isEmpty());
    db.exec(QStringLiteral("ROLLBACK TO s; RELEASE s"));
    EXPECT_EQ(db.scalar(nextImport), QStringLiteral("5"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"CURRVAL\"('VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA')")),
              QStringLiteral("5"));
}

TEST_P(SidecarTest, TwoConnectionsNeverGetTheSameValue) {
    erpdb::Connection a = erpdb::openDatabase(path());
    erpdb::Connection b = erpdb::openDatabase(path());
    std::set<QString> seen;
    for (int i = 0; i < 20; ++i) {
        // One of them inside an open write transaction on the main file: the counters are elsewhere.
        if (i == 5)
            a.exec(QStringLiteral("BEGIN IMMEDIATE"));
        EXPECT_TRUE(seen.insert(a.scalar(nextImport)).second);
        EXPECT_TRUE(seen.insert(b.scalar(nextImport)).second);
    }
    a.exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(seen.size(), 40u);
    EXPECT_EQ(a.scalar(nextImport), QStringLiteral("41"));
    // CURRVAL is the connection's own last value.
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT \"CURRVAL\"('velda_fro.sq_importacao_dados_epta')")),
              QStringLiteral("40"));
}

TEST_F(SequenceTest, NamesAreReadWithoutRegardToCaseOrSurroundingBlanks) {
    erpdb::Connection db = erpdb::openDatabase(path());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"NEXTVAL\"('  velda_fro.Sq_Parametro_Epta ')")),
              QStringLiteral("1"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"NEXTVAL\"('VELDA_FRO.SQ_PARAMETRO_EPTA')")),
              QStringLiteral("2"));
}

TEST_F(SequenceTest, AnUnknownSequenceIsAnErrorNamingIt) {
    erpdb::Connection db = erpdb::openDatabase(path());
    const QString error = errorOf(db.handle(), QStringLiteral("SELECT \"NEXTVAL\"('VELDA_FRO.SQ_X')"));
    EXPECT_TRUE(error.contains(QStringLiteral("VELDA_FRO.SQ_X"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("não existe")));
    EXPECT_TRUE(errorOf(db.handle(), QStringLiteral("SELECT \"CURRVAL\"('VELDA_FRO.SQ_X')"))
                    .contains(QStringLiteral("VELDA_FRO.SQ_X")));
    const QString early =
        errorOf(db.handle(), QStringLiteral("SELECT \"CURRVAL\"('VELDA_FRO.SQ_PARAMETRO_EPTA')"));
    EXPECT_TRUE(early.contains(QStringLiteral("NEXTVAL"))) << early.toStdString();
}

TEST_P(SidecarTest, ALostSidecarRestartsPastTheHighestKeyInUse) {
    {
        erpdb::Connection db = erpdb::openDatabase(path());
        db.exec(QStringLiteral(
            "INSERT INTO \"VELDA_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A'); "
            "INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" (ID_IMPORTACAO_DADOS_EPTA, "
            "CODIGO_EMPRESA, DATA_IMPORTACAO) VALUES (57, 1, 2460000)"));
        EXPECT_EQ(db.scalar(nextImport), QStringLiteral("58"));
        EXPECT_EQ(db.scalar(nextImport), QStringLiteral("59"));
    }
    ASSERT_TRUE(QFile::exists(path() + QStringLiteral("-seq")));
    for (const QString& suffix :
         {QStringLiteral("-seq"), QStringLiteral("-seq-wal"), QStringLiteral("-seq-shm")})
        QFile::remove(path() + suffix);

    erpdb::Connection db = erpdb::openDatabase(path());
    EXPECT_EQ(db.scalar(nextImport), QStringLiteral("58"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"NEXTVAL\"('VELDA_FRO.SQ_PARAMETRO_EPTA')")),
              QStringLiteral("1"));
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral("-seq")));
}

// Puts an import header with key `id` in the table the import sequence feeds.
void storeImport(const erpdb::Connection& db, const QString& id) {
    db.exec(QStringLiteral("INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" (ID_IMPORTACAO_DADOS_EPTA, "
                           "CODIGO_EMPRESA, DATA_IMPORTACAO) VALUES (%1, 1, 2460000)")
                .arg(id));
}

TEST_P(SidecarTest, AnOlderCopyOfTheSidecarIsMovedPastTheKeysInUse) {
    const QString sidecar = path() + QStringLiteral("-seq");
    const QString older = dir.path(QStringLiteral("older-seq"));
    {
        erpdb::Connection db = erpdb::openDatabase(path());
        db.exec(QStringLiteral(
            "INSERT INTO \"VELDA_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')"));
        storeImport(db, db.scalar(nextImport));
    }
    ASSERT_TRUE(QFile::copy(sidecar, older));
    {
        erpdb::Connection db = erpdb::openDatabase(path());
        for (int i = 0; i < 3; ++i)
            storeImport(db, db.scalar(nextImport));
    }
    // The older copy is put back, as a restore from an old backup would.
    for (const QString& suffix :
         {QStringLiteral("-seq"), QStringLiteral("-seq-wal"), QStringLiteral("-seq-shm")})
        QFile::remove(path() + suffix);
    ASSERT_TRUE(QFile::copy(older, sidecar));
    erpdb::Connection db = erpdb::openDatabase(path());
    // With a block, the keys in use are 1 and 21 to 23: the first connection's block ended with it.
    const QString drawn = db.scalar(nextImport);
    EXPECT_EQ(drawn, expected("5", "24"));

    // The same while the connection has the file open (and, with a block, holds the rest of it in memory):
    // the counter is set back behind its back.
    sqlite3* side = nullptr;
    ASSERT_EQ(sqlite3_open(sidecar.toUtf8().constData(), &side), SQLITE_OK);
    ASSERT_EQ(errorOf(side, QStringLiteral("UPDATE SEQUENCE_VALUE SET LAST_VALUE = 0")), QString());
    sqlite3_close(side);
    storeImport(db, drawn);
    EXPECT_EQ(db.scalar(nextImport), expected("6", "25"));
    EXPECT_EQ(counterInFile(sidecar, QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA")),
              expected("6", "44"))
        << "the counter was moved past the keys in use again before a value was handed out";
}

// A counter the sidecar holds as something other than a whole number (a damaged or hand-edited file) counts
// for nothing: the sequence restarts past the keys in use, read at the start as when the file is open,
// instead of handing out a key already taken (text plus one is one).
TEST_P(SidecarTest, ACounterThatIsNotAWholeNumberRestartsPastTheKeysInUse) {
    const QString sidecar = path() + QStringLiteral("-seq");
    const auto damage = [&sidecar](const char* value) {
        sqlite3* side = nullptr;
        EXPECT_EQ(sqlite3_open(sidecar.toUtf8().constData(), &side), SQLITE_OK);
        EXPECT_EQ(errorOf(side, QStringLiteral("UPDATE SEQUENCE_VALUE SET LAST_VALUE = %1").arg(value)),
                  QString());
        sqlite3_close(side);
    };
    {
        erpdb::Connection db = erpdb::openDatabase(path());
        db.exec(QStringLiteral(
            "INSERT INTO \"VELDA_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')"));
        for (int i = 0; i < 3; ++i)
            storeImport(db, db.scalar(nextImport));
    }
    damage("'abc'");
    {
        erpdb::Connection db = erpdb::openDatabase(path());
        const QString next = db.scalar(nextImport);
        EXPECT_EQ(next, QStringLiteral("4"));
        storeImport(db, next);
        // Behind the back of a connection that has the file open.
        for (const char* value : {"'dez'", "2.5", "x'01'"}) {
            damage(value);
            const QString drawn = db.scalar(nextImport);
            EXPECT_EQ(errorOf(db.handle(), QStringLiteral("INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" "
                                                          "(ID_IMPORTACAO_DADOS_EPTA, CODIGO_EMPRESA, "
                                                          "DATA_IMPORTACAO) VALUES (%1, 1, 2460000)")
                                               .arg(drawn)),
                      QString())
                << value << " gave " << drawn.toStdString();
        }
    }
    EXPECT_EQ(
        rows(erpdb::openDatabase(path()).handle(),
             QStringLiteral(
                 "SELECT group_concat(ID_IMPORTACAO_DADOS_EPTA) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
        QStringLiteral("1,2,3,4,5,6,7"));
}

TEST_F(SequenceTest, ASidecarThatCannotBeReadIsNamedInTheError) {
    QFile junk(path() + QStringLiteral("-seq"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    erpdb::Connection db = erpdb::openDatabase(path());
    const QString error = errorOf(db.handle(), nextImport);
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("O arquivo de sequências %1-seq não pôde ser lido: ").arg(path())))
        << error.toStdString();
    EXPECT_EQ(sqlite3_errcode(db.handle()), SQLITE_CANTOPEN) << "reported as a file error, not a statement's";
}

TEST_P(SidecarTest, DeletingTheSidecarWhileAConnectionUsesItDoesNotCollide) {
    erpdb::Connection loading = erpdb::openDatabase(path());
    loading.exec(
        QStringLiteral("INSERT INTO \"VELDA_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')"));
    storeImport(loading, loading.scalar(nextImport));
    for (const QString& suffix :
         {QStringLiteral("-seq"), QStringLiteral("-seq-wal"), QStringLiteral("-seq-shm")})
        QFile::remove(path() + suffix);
    erpdb::Connection other = erpdb::openDatabase(path());
    const QString others = other.scalar(nextImport);
    // With a block, `loading` holds 2 to 20 in memory: taken from the file that is gone, they are dropped.
    const QString next = loading.scalar(nextImport);
    EXPECT_EQ(others, QStringLiteral("2"));
    EXPECT_NE(next, others);
    EXPECT_EQ(next, expected("3", "22"));
    EXPECT_EQ(other.scalar(nextImport), expected("4", "3")) << "the other connection's own block is sound";
}

// Two connections drawing after the counter was set back while the first held a block: the first must not
// go on handing out values the file now gives again, whether the second stored its key yet or not.
TEST_P(SidecarTest, AfterTheCounterWasSetBackTwoConnectionsNeverShareAKey) {
    for (const bool otherStoresFirst : {false, true}) {
        SCOPED_TRACE(otherStoresFirst ? "the other connection stores its key first"
                                      : "the first connection draws again first");
        testsupport::TempDir folder;
        const QString file = folder.path(QStringLiteral("erp.db"));
        erpdb::createDatabase(file, erpdb::DataSet::Empty);
        erpdb::openDatabase(file).exec(
            QStringLiteral("UPDATE ERPDB_SEQUENCE SET CACHE_SIZE = %1 WHERE NAME = "
                           "'VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA'; "
                           "INSERT INTO \"VELDA_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')")
                .arg(GetParam()));
        erpdb::Connection first = erpdb::openDatabase(file);
        erpdb::Connection other = erpdb::openDatabase(file);
        storeImport(first, first.scalar(nextImport));
        setCountersBehindTheirBack(file + QStringLiteral("-seq"), QStringLiteral("0"));
        std::set<QString> drawn{QStringLiteral("1")};
        const auto draw = [&drawn](const erpdb::Connection& db) {
            const QString key = db.scalar(nextImport);
            EXPECT_TRUE(drawn.insert(key).second) << key.toStdString() << " was handed out twice";
            return key;
        };
        if (otherStoresFirst) {
            storeImport(other, draw(other));
            storeImport(first, draw(first));
        } else {
            const QString firsts = draw(first);
            storeImport(other, draw(other));
            storeImport(first, firsts);
        }
        for (int i = 0; i < 25; ++i) {
            storeImport(first, draw(first));
            storeImport(other, draw(other));
        }
        EXPECT_EQ(first.scalar(QStringLiteral("SELECT count(*) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\"")),
                  QStringLiteral("53"));
    }
}

// What one write of the counter reserves, per sequence: the keys a load draws for every line and for its
// import come from a block of 20 (as an Oracle sequence's default cache), the others one at a time. A
// connection that ends (closed, or killed) leaves the rest of its block unused: the next one draws past it.
TEST_F(SequenceTest, TheLoadsSequencesReserveBlocksOfTwentyAndTheOthersDrawOneAtATime) {
    struct Case {
        const char* sequence;
        const char* counterAfterOne;   // in the file, after a connection drew 1
        const char* counterAfterThree; // after it drew 1, 2 and 3
        const char* nextConnection;    // what a connection draws after that one ended
    };
    const Case cases[] = {
        {"VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA", "20", "20", "21"},
        {"VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM", "20", "20", "21"},
        {"VELDA_MAT.SQ_REQUISICAO", "1", "3", "4"},
        {"VELDA_FIS.SQ_LANCAMENTO_CONTABIL", "1", "3", "4"},
        {"VELDA_FRO.SQ_PARAMETRO_EPTA", "1", "3", "4"},
        {"VELDA_FRO.SQ_PARAMETRO_PLACA_EPTA", "1", "3", "4"},
        {"VELDA_FRO.SQ_MATERIAL_DE_PARA_EPTA", "1", "3", "4"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.sequence);
        const QString next = QStringLiteral("SELECT \"NEXTVAL\"('%1')").arg(name);
        {
            erpdb::Connection db = erpdb::openDatabase(path());
            EXPECT_EQ(db.scalar(next), QStringLiteral("1")) << c.sequence;
            EXPECT_EQ(counterInFile(sidecar(), name), QString::fromUtf8(c.counterAfterOne)) << c.sequence;
            EXPECT_EQ(db.scalar(next), QStringLiteral("2")) << c.sequence;
            EXPECT_EQ(db.scalar(next), QStringLiteral("3")) << c.sequence;
            EXPECT_EQ(counterInFile(sidecar(), name), QString::fromUtf8(c.counterAfterThree)) << c.sequence;
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"CURRVAL\"('%1')").arg(name)), QStringLiteral("3"))
                << c.sequence << ": CURRVAL is the last value handed out";
        }
        erpdb::Connection db = erpdb::openDatabase(path());
        EXPECT_EQ(db.scalar(next), QString::fromUtf8(c.nextConnection)) << c.sequence;
    }
}

// Within a block one value after another is handed out from memory, and the block after it takes one more
// write; a second connection's block is its own.
TEST_F(SequenceTest, ABlockIsHandedOutFromMemoryAndTheNextOneTakesOneWrite) {
    erpdb::Connection a = erpdb::openDatabase(path());
    erpdb::Connection b = erpdb::openDatabase(path());
    const QString item = QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM");
    const QString next = QStringLiteral("SELECT \"NEXTVAL\"('%1')").arg(item);
    for (int value = 1; value <= 20; ++value) {
        EXPECT_EQ(a.scalar(next), QString::number(value));
        if (value == 1) {
            EXPECT_EQ(b.scalar(next), QStringLiteral("21")) << "the second connection reserves its own block";
        }
        EXPECT_EQ(counterInFile(sidecar(), item), QStringLiteral("40")) << "no write while " << value;
    }
    EXPECT_EQ(a.scalar(next), QStringLiteral("41"));
    EXPECT_EQ(counterInFile(sidecar(), item), QStringLiteral("60"));
    EXPECT_EQ(b.scalar(next), QStringLiteral("22"));
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT \"CURRVAL\"('%1')").arg(item)), QStringLiteral("22"));
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT \"CURRVAL\"('%1')").arg(item)), QStringLiteral("41"));
}

// A database made before sequences had a cache (no CACHE_SIZE in its definitions) takes the blocks this
// version defines; older programs on the same file draw one at a time from the same counter, past them.
TEST_F(SequenceTest, ADatabaseWithoutCacheSizesTakesTheBlocksOfItsSequences) {
    {
        erpdb::Connection db = erpdb::openDatabase(path());
        db.exec(QStringLiteral(
            "CREATE TABLE OLD_SEQUENCE AS SELECT NAME, START_WITH, INCREMENT_BY, KEY_TABLE, KEY_COLUMN "
            "FROM ERPDB_SEQUENCE; DROP TABLE ERPDB_SEQUENCE; ALTER TABLE OLD_SEQUENCE RENAME TO "
            "ERPDB_SEQUENCE"));
    }
    erpdb::Connection db = erpdb::openDatabase(path());
    EXPECT_EQ(db.scalar(nextImport), QStringLiteral("1"));
    EXPECT_EQ(counterInFile(sidecar(), QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA")),
              QStringLiteral("20"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"NEXTVAL\"('VELDA_MAT.SQ_REQUISICAO')")),
              QStringLiteral("1"));
    EXPECT_EQ(counterInFile(sidecar(), QStringLiteral("VELDA_MAT.SQ_REQUISICAO")), QStringLiteral("1"));
}

TEST_F(SequenceTest, AnInMemoryDatabaseKeepsItsCountersInMemory) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    erpdb::Connection db(raw);
    erpdb::installServerSide(db.handle());
    db.exec(QStringLiteral(
        "CREATE TABLE ERPDB_SEQUENCE (NAME TEXT PRIMARY KEY, START_WITH NUMBER, INCREMENT_BY NUMBER, "
        "KEY_TABLE TEXT, KEY_COLUMN TEXT); "
        "INSERT INTO ERPDB_SEQUENCE VALUES ('VELDA.SQ_TESTE', 10, 5, NULL, NULL)"));
    db.exec(QStringLiteral("BEGIN"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"NEXTVAL\"('VELDA.SQ_TESTE')")), QStringLiteral("10"));
    db.exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"NEXTVAL\"('VELDA.SQ_TESTE')")), QStringLiteral("15"));
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("*-seq")}, QDir::Files).isEmpty());
}

} // namespace
