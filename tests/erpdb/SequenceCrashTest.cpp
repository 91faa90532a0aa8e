// The load's keys under real processes: `epta-host import` killed with SIGKILL at random moments of a load,
// and two loads at once on one database. A process that dies loses the rest of the blocks it reserved, never
// hands a key out twice, and leaves the database and its sequence file sound for the next load.

#include "ErpDbTestSupport.h"
#include "erpdb/SupplyFile.h"
#include "support/TempDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using erpdbtest::rows;

namespace {

// Far above what a load needs; a host that hangs never reaches it.
constexpr int kWaitMs = 600000;
// The kill moments are drawn within the first seconds of a load when a whole load takes longer (a build with
// sanitizers), so the test keeps a reasonable time.
constexpr qint64 kLongestKillMomentMs = 12000;

const QString kItem = QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA_ITEM");
const QString kImport = QStringLiteral("VELDA_FRO.SQ_IMPORTACAO_DADOS_EPTA");

struct Database {
    testsupport::TempDir dir;
    QString db = dir.path(QStringLiteral("demo.db"));
    Database() { erpdb::createDatabase(db, erpdb::DataSet::Demo); }

    QString supplyFile(const QString& name, int lines, std::uint32_t seed) const {
        const QString path = dir.path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(erpdb::generateSupplyFile(lines, 1, seed));
        return path;
    }

    // One query on the database file, read as another program would (no server side, no sequence drawn).
    QString query(const QString& sql) const { return onFile(db, sql); }
    // The counter a sequence has in the sequence file.
    qint64 counter(const QString& sequence) const {
        return onFile(db + QStringLiteral("-seq"),
                      QStringLiteral("SELECT LAST_VALUE FROM SEQUENCE_VALUE WHERE NAME = '%1'").arg(sequence))
            .toLongLong();
    }
    qint64 highestItemKey() const {
        return query(QStringLiteral("SELECT max(ID_IMPORTACAO_DADOS_EPTA_ITEM) FROM "
                                    "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\""))
            .toLongLong();
    }
    qint64 highestImportKey() const {
        return query(QStringLiteral(
                         "SELECT max(ID_IMPORTACAO_DADOS_EPTA) FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\""))
            .toLongLong();
    }

    static QString onFile(const QString& file, const QString& sql) {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
        QString result;
        try {
            result = rows(raw, sql);
        } catch (const std::exception& error) {
            ADD_FAILURE() << file.toStdString() << ": " << error.what();
        }
        sqlite3_close(raw);
        return result;
    }
};

// `epta-host import FILE --db DB`, its output thrown away (a load prints two lines per supply).
std::unique_ptr<QProcess> startLoad(const Database& d, const QString& file) {
    auto host = std::make_unique<QProcess>();
    host->setStandardOutputFile(QProcess::nullDevice());
    host->setStandardErrorFile(QProcess::nullDevice());
    host->start(QStringLiteral(EPTA_HOST_PATH),
                {QStringLiteral("import"), file, QStringLiteral("--db"), d.db});
    EXPECT_TRUE(host->waitForStarted());
    return host;
}

// Runs a load to its end; answers its exit status (-1 when it did not end by itself).
int load(const Database& d, const QString& file) {
    const auto host = startLoad(d, file);
    if (!host->waitForFinished(kWaitMs) || host->exitStatus() != QProcess::NormalExit) {
        host->kill();
        host->waitForFinished();
        return -1;
    }
    return host->exitCode();
}

// What every import after `afterImport` holds: its key range and the count of its lines.
struct Drawn {
    qint64 lowestImport = 0;
    qint64 lowestItem = 0;
    qint64 lines = 0;
};

Drawn drawnAfter(const Database& d, qint64 afterImport) {
    const QStringList parts =
        d.query(QStringLiteral(
                    "SELECT ifnull(min(h.ID_IMPORTACAO_DADOS_EPTA), 0), "
                    "ifnull(min(i.ID_IMPORTACAO_DADOS_EPTA_ITEM), 0), count(i.ID_IMPORTACAO_DADOS_EPTA) "
                    "FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" h LEFT JOIN "
                    "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" i USING (ID_IMPORTACAO_DADOS_EPTA) "
                    "WHERE h.ID_IMPORTACAO_DADOS_EPTA > %1")
                    .arg(afterImport))
            .split(QLatin1Char('|'));
    EXPECT_EQ(parts.size(), 3);
    return parts.size() == 3 ? Drawn{parts[0].toLongLong(), parts[1].toLongLong(), parts[2].toLongLong()}
                             : Drawn{};
}

// The database and its sequence file after a process died: both sound, every key stored once, and each
// counter at or past the highest key its table holds (a counter behind a stored key would hand it out
// again).
void expectSound(const Database& d) {
    EXPECT_EQ(d.query(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(Database::onFile(d.db + QStringLiteral("-seq"), QStringLiteral("PRAGMA integrity_check")),
              QStringLiteral("ok"));
    EXPECT_EQ(d.query(QStringLiteral("SELECT count(*) - count(DISTINCT ID_IMPORTACAO_DADOS_EPTA_ITEM) FROM "
                                     "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\"")),
              QStringLiteral("0"));
    EXPECT_GE(d.counter(kItem), d.highestItemKey());
    EXPECT_GE(d.counter(kImport), d.highestImportKey());
}

TEST(SequenceCrash, LoadsKilledAtRandomMomentsNeverHandOutAKeyTwice) {
    Database d;
    const QString file = d.supplyFile(QStringLiteral("abast_20000.txt"), 20000, 3);
    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "kill moments drawn with seed " << seed);
    std::mt19937 random(seed);

    // A tenth of the load first: the time per line stays flat as a file grows, so ten times what it takes
    // here is about what a whole load takes, the span the kill moments are drawn from.
    QElapsedTimer tenth;
    tenth.start();
    ASSERT_EQ(load(d, d.supplyFile(QStringLiteral("abast_2000.txt"), 2000, 4)), 0);
    const qint64 whole = 10 * tenth.elapsed();
    const qint64 span = std::min(whole, kLongestKillMomentMs);
    std::printf("a load of 2,000 lines took %lld ms; kill moments drawn within %lld ms\n",
                static_cast<long long>(tenth.elapsed()), static_cast<long long>(span));
    expectSound(d);

    for (int round = 1; round <= 10; ++round) {
        // What a load after this point may draw: past every block reserved so far.
        const qint64 itemsReserved = d.counter(kItem);
        const qint64 importsReserved = d.counter(kImport);
        const qint64 lastImport = d.highestImportKey();
        const int moment = std::uniform_int_distribution<int>(0, int(span))(random);
        SCOPED_TRACE(testing::Message() << "round " << round << ", killed after " << moment << " ms");
        const auto host = startLoad(d, file);
        if (!host->waitForFinished(moment)) {
            host->kill();
            ASSERT_TRUE(host->waitForFinished(kWaitMs));
        }
        expectSound(d);
        const Drawn drawn = drawnAfter(d, lastImport);
        if (drawn.lowestImport != 0) {
            EXPECT_GT(drawn.lowestImport, importsReserved) << "an import key of a block reserved before";
        }
        if (drawn.lines != 0) {
            EXPECT_GT(drawn.lowestItem, itemsReserved) << "a line key of a block reserved before";
        }
        std::printf("round %d: killed after %d ms, %lld line(s) stored\n", round, moment,
                    static_cast<long long>(drawn.lines));
    }

    // The next load goes through, past the blocks the killed ones left unused.
    const qint64 itemsReserved = d.counter(kItem);
    const qint64 lastImport = d.highestImportKey();
    EXPECT_EQ(load(d, file), 0);
    expectSound(d);
    const Drawn drawn = drawnAfter(d, lastImport);
    EXPECT_EQ(drawn.lines, 20000);
    EXPECT_GT(drawn.lowestItem, itemsReserved);
    EXPECT_EQ(d.query(QStringLiteral("SELECT SITUACAO FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" WHERE "
                                     "ID_IMPORTACAO_DADOS_EPTA = %1")
                          .arg(drawn.lowestImport)),
              QStringLiteral("I"));
}

// Two processes loading into one database at once each reserve blocks of their own from the one counter:
// both loads store every line.
TEST(SequenceCrash, TwoLoadsAtOnceStoreEveryLine) {
    Database d;
    const QString first = d.supplyFile(QStringLiteral("abast_a.txt"), 2000, 5);
    const QString second = d.supplyFile(QStringLiteral("abast_b.txt"), 2000, 6);
    const auto a = startLoad(d, first);
    const auto b = startLoad(d, second);
    ASSERT_TRUE(a->waitForFinished(kWaitMs));
    ASSERT_TRUE(b->waitForFinished(kWaitMs));
    EXPECT_EQ(a->exitCode(), 0);
    EXPECT_EQ(b->exitCode(), 0);
    expectSound(d);
    EXPECT_EQ(d.query(QStringLiteral(
                  "SELECT group_concat(n) FROM (SELECT count(*) n FROM "
                  "\"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" GROUP BY ID_IMPORTACAO_DADOS_EPTA)")),
              QStringLiteral("2000,2000"));
    std::printf(
        "key ranges of the two loads: %s\n",
        qPrintable(d.query(QStringLiteral(
            "SELECT group_concat(r, ' and ') FROM (SELECT min(ID_IMPORTACAO_DADOS_EPTA_ITEM) || '..' || "
            "max(ID_IMPORTACAO_DADOS_EPTA_ITEM) r FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" GROUP BY "
            "ID_IMPORTACAO_DADOS_EPTA)"))));
}

} // namespace
