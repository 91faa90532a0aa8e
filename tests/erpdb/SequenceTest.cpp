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
    testsupport::TempDir dir;
};

TEST_F(SequenceTest, AValueDrawnInARolledBackTransactionIsNotHandedOutAgain) {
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

TEST_F(SequenceTest, TwoConnectionsNeverGetTheSameValue) {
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

TEST_F(SequenceTest, ALostSidecarRestartsPastTheHighestKeyInUse) {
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

TEST_F(SequenceTest, AnOlderCopyOfTheSidecarIsMovedPastTheKeysInUse) {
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
    EXPECT_EQ(db.scalar(nextImport), QStringLiteral("5"));

    // The same while the connection has the file open: the counter is set back behind its back.
    sqlite3* side = nullptr;
    ASSERT_EQ(sqlite3_open(sidecar.toUtf8().constData(), &side), SQLITE_OK);
    ASSERT_EQ(errorOf(side, QStringLiteral("UPDATE SEQUENCE_VALUE SET LAST_VALUE = 0")), QString());
    sqlite3_close(side);
    storeImport(db, QStringLiteral("5"));
    EXPECT_EQ(db.scalar(nextImport), QStringLiteral("6"));
}

// A counter the sidecar holds as something other than a whole number (a damaged or hand-edited file) counts
// for nothing: the sequence restarts past the keys in use, read at the start as when the file is open,
// instead of handing out a key already taken (text plus one is one).
TEST_F(SequenceTest, ACounterThatIsNotAWholeNumberRestartsPastTheKeysInUse) {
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

TEST_F(SequenceTest, DeletingTheSidecarWhileAConnectionUsesItDoesNotCollide) {
    erpdb::Connection loading = erpdb::openDatabase(path());
    loading.exec(
        QStringLiteral("INSERT INTO \"VELDA_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')"));
    storeImport(loading, loading.scalar(nextImport));
    for (const QString& suffix :
         {QStringLiteral("-seq"), QStringLiteral("-seq-wal"), QStringLiteral("-seq-shm")})
        QFile::remove(path() + suffix);
    erpdb::Connection other = erpdb::openDatabase(path());
    const QString others = other.scalar(nextImport);
    const QString next = loading.scalar(nextImport);
    EXPECT_EQ(others, QStringLiteral("2"));
    EXPECT_NE(next, others);
    EXPECT_EQ(next, QStringLiteral("3"));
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
