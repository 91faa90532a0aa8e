// Consumption per plate and material over a period, on a real database whose supplies came in through the
// importer as the detail screen loads them.
#include "epta/core/ConsumptionReport.h"

#include "epta/core/ConsumptionHistory.h"
#include "epta/core/ConsumptionSeries.h"
#include "epta/core/ConsumptionTable.h"
#include "epta/core/DateBounds.h"
#include "epta/core/EptaStatements.h"
#include "epta/core/SupplyImporter.h"
#include "erpdb/DataSetBuilder.h"
#include "erpdb/SupplyFile.h"
#include "platform/db/UpdateSql.h"
#include "support/ErpEngineFixture.h"
#include "support/ErpFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using epta::ConsumptionReport;
using epta::ConsumptionRow;
using epta::ConsumptionUnit;
using platform::db::Query;

namespace {

constexpr qint64 kDiesel = 1001;
constexpr qint64 kArla = 1002;

erpdb::SupplyRecord supply(const char* plate, int day, double odometer, double litres,
                           const char* product = "001") {
    erpdb::SupplyRecord r;
    r.plate = QString::fromLatin1(plate);
    r.product = QString::fromLatin1(product);
    r.attendant = 101;
    r.customId = QStringLiteral("FROTA");
    r.moment = QDateTime(QDate(2024, 3, 1).addDays(day), QTime(8, 0));
    r.odometer = odometer;
    r.quantity = litres;
    r.unitPrice = 5.5;
    r.total = litres * 5.5;
    static std::int64_t receipt = 1000;
    r.receipt = ++receipt;
    return r;
}

// A new import of `company` in `situacao` holding `records`, loaded by the importer in the order given.
void loadImport(erpdb::DataSetBuilder& data, Query& mapping, const QList<erpdb::SupplyRecord>& records,
                const QString& situacao, int company, bool warnings = true) {
    const double id = double(data.importHeader({.company = company, .situacao = situacao}));
    Query items;
    platform::db::UpdateSql update;
    epta::SupplyImporter::setUpItems(items, update, [id] { return id; });
    items.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(id);
    items.open();
    epta::SupplyImporter importer(
        items, {.company = double(company), .productMapping = &mapping, .movementTypeSet = true});
    importer.setWarningsEnabled(warnings);
    QStringList lines;
    for (erpdb::SupplyRecord r : records) {
        r.company = company;
        lines << QString::fromLatin1(erpdb::formatSupplyLine(r));
    }
    importer.load(lines);
}

class ConsumptionReportTest : public testsupport::ErpFixture {
protected:
    void SetUp() override {
        ErpFixture::SetUp();
        data->company(1, QStringLiteral("Transportes São João Ltda"))
            .company(2, QStringLiteral("Expresso Serra Azul"))
            .material(kDiesel, QStringLiteral("ÓLEO DIESEL S10"))
            .material(kArla, QStringLiteral("ARLA 32"))
            .movementType(10, QStringLiteral("REQ"))
            .settings(10, dir.path(QStringLiteral("epta")))
            .employee(101, QStringLiteral("João"))
            .vehicle(7, QStringLiteral("ABC 1234"))
            .vehicle(8, QStringLiteral("XYZ 9876"))
            .account(500, 1, QStringLiteral("3.1"), QStringLiteral("Combustível"))
            .productMapping(QStringLiteral("001"), QStringLiteral("DIESEL"), kDiesel)
            .productMapping(QStringLiteral("003"), QStringLiteral("ARLA"), kArla);
        for (const char* plate : {"ABC 1234", "XYZ 9876", "HRS 0001", "OUT 0001"})
            for (qint64 material : {kDiesel, kArla})
                data->plateParameter(
                    {.plate = QString::fromLatin1(plate), .material = material, .account = 500});
        mapping.sql().setLines(epta::EptaStatements::deParaProdutos());
        mapping.open();
    }
    void TearDown() override {
        mapping.close();
        ErpFixture::TearDown();
    }

    // A new import of `company` in `situacao` with `records` loaded by the importer, in the order given.
    void load(const QList<erpdb::SupplyRecord>& records, const QString& situacao = QStringLiteral("P"),
              int company = 1) {
        loadImport(*data, mapping, records, situacao, company);
    }

    static std::vector<ConsumptionRow> report(int company, int firstDay, int lastDay) {
        return ConsumptionReport::read(company, QDateTime(QDate(2024, 3, 1).addDays(firstDay), QTime(0, 0)),
                                       epta::DateBounds::endOfDay(QDate(2024, 3, 1).addDays(lastDay)));
    }

    Query mapping;
};

QString summary(const ConsumptionRow& row) {
    return QStringLiteral("%1 %2 [%3] %4 supplies %5 l %6 %7 %8 avg %9 median %10 warnings %11")
        .arg(row.plate)
        .arg(row.material)
        .arg(row.vehicle)
        .arg(row.materialName)
        .arg(row.supplies)
        .arg(row.litres, 0, 'f', 3)
        .arg(row.distance, 0, 'f', 1)
        .arg(row.unit == ConsumptionUnit::KmPerLitre ? QStringLiteral("km") : QStringLiteral("h"))
        .arg(row.average ? QString::number(*row.average, 'f', 4) : QStringLiteral("-"))
        .arg(row.median ? QString::number(*row.median, 'f', 4) : QStringLiteral("-"))
        .arg(row.warnings);
}

TEST_F(ConsumptionReportTest, EachPlateAndMaterialOverThePeriodTheWorstFirst) {
    QList<erpdb::SupplyRecord> abc;
    for (int day = 0; day <= 6; ++day) // 10 km/l, the first before the period
        abc << supply("ABC1234", day, 10000 + 500.0 * day, 50);
    abc << supply("ABC1234", 1, 10500, 5, "003") << supply("ABC1234", 4, 12000, 5, "003");
    load(abc);
    // The same supply in a second import counts once.
    load({abc[3]});
    // Left out: a cancelled import's supply would have cut the diesel's distance in two.
    load({supply("ABC1234", 3, 11600, 40)}, QStringLiteral("C"));

    // Loses fuel from its seventh supply: 400 km on 80 litres instead of 40. Given newest first.
    QList<erpdb::SupplyRecord> xyz;
    for (int day = 8; day >= 0; --day)
        xyz << supply("XYZ9876", day, 20000 + 400.0 * day, day >= 6 ? 80 : 40);
    load(xyz);

    // Hours: no odometer, 10 hours on 100 litres.
    QList<erpdb::SupplyRecord> hours;
    for (int day = 0; day <= 4; ++day) {
        erpdb::SupplyRecord r = supply("HRS0001", day, 0, 100);
        r.hourMeter = 1000 + 10.0 * day;
        hours << r;
    }
    load(hours);
    load({supply("OUT0001", 2, 5000, 30), supply("OUT0001", 3, 5300, 30)}, QStringLiteral("P"), 2);

    const std::vector<ConsumptionRow> rows = report(1, 1, 8);
    QStringList got;
    for (const ConsumptionRow& row : rows)
        got << summary(row);
    EXPECT_EQ(got, QStringList({
                       QStringLiteral("XYZ9876 1001 [VEÍCULO XYZ 9876] ÓLEO DIESEL S10 supplies 8 l 440.000 "
                                      "3200.0 km avg 7.2727 median 10.0000 warnings 3"),
                       QStringLiteral("ABC1234 1001 [VEÍCULO ABC 1234] ÓLEO DIESEL S10 supplies 6 l 300.000 "
                                      "3000.0 km avg 10.0000 median 10.0000 warnings 0"),
                       QStringLiteral("ABC1234 1002 [VEÍCULO ABC 1234] ARLA 32 supplies 2 l 10.000 1500.0 km "
                                      "avg 300.0000 median 300.0000 warnings 0"),
                       QStringLiteral("HRS0001 1001 [] ÓLEO DIESEL S10 supplies 4 l 400.000 40.0 h avg "
                                      "10.0000 median 10.0000 warnings 0"),
                   }));

    // The losing vehicle's supplies in time order, its last three marked.
    ASSERT_FALSE(rows.empty());
    QStringList points;
    for (const auto& p : rows[0].points)
        points << QStringLiteral("%1 %2 %3%4")
                      .arg(p.moment.date().day())
                      .arg(p.litres)
                      .arg(p.consumption ? QString::number(*p.consumption) : QStringLiteral("-"))
                      .arg(p.flagged ? QStringLiteral(" !") : QString());
    EXPECT_EQ(points, QStringList({"2 40 10", "3 40 10", "4 40 10", "5 40 10", "6 40 10", "7 80 5 !",
                                   "8 80 5 !", "9 80 5 !"}));

    // The grid's texts, as a clerk writes them, with the unit.
    epta::ConsumptionTable table;
    table.setRows(rows);
    ASSERT_EQ(table.rowCount(), 4);
    QStringList cells;
    for (int row : {0, 3}) {
        QStringList texts;
        for (int column = 0; column < table.columnCount(); ++column)
            texts << table.data(table.index(row, column), Qt::DisplayRole).toString();
        cells << texts.join(QLatin1Char('|'));
    }
    EXPECT_EQ(
        cells,
        QStringList({"XYZ9876|VEÍCULO XYZ 9876|1001 - ÓLEO DIESEL S10|8|440,000|3.200 km|7,27 km/l|10,00 "
                     "km/l|3",
                     "HRS0001||1001 - ÓLEO DIESEL S10|4|400,000|40,0 h|10,00 l/h|10,00 l/h|0"}));

    // The chart's series: the consumptions, the three marked at their own place, the median across the
    // period, the litres of each day.
    const auto series = epta::ConsumptionSeries::of(rows[0]);
    ASSERT_EQ(series.consumption.size(), 8u);
    ASSERT_EQ(series.flagged.size(), 3u);
    EXPECT_EQ(series.flagged[0], series.consumption[5]);
    EXPECT_EQ(series.flagged[2], series.consumption[7]);
    ASSERT_EQ(series.median.size(), 2u);
    EXPECT_EQ(series.median[0], QPointF(series.consumption[0].x(), 10));
    EXPECT_EQ(series.median[1], QPointF(series.consumption[7].x(), 10));
    ASSERT_EQ(series.litresPerDay.size(), 8u);
    EXPECT_EQ(series.litresPerDay[5], std::make_pair(QDate(2024, 3, 7), 80.0));

    // The other company's plate only in its own.
    const auto other = report(2, 1, 8);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(summary(other[0]),
              QStringLiteral("OUT0001 1001 [] ÓLEO DIESEL S10 supplies 2 l 60.000 300.0 km avg "
                             "10.0000 median 10.0000 warnings 0"));
}

TEST_F(ConsumptionReportTest, ASupplyLongBeforeThePeriodStillGivesTheFirstOneItsDistance) {
    // Two months apart: the previous reading lies before the month read with the period.
    load({supply("ABC1234", 0, 10000, 50), supply("ABC1234", 60, 10600, 60)});
    const auto rows = report(1, 50, 70);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(summary(rows[0]), QStringLiteral("ABC1234 1001 [VEÍCULO ABC 1234] ÓLEO DIESEL S10 supplies 1 l "
                                               "60.000 600.0 km avg 10.0000 median 10.0000 warnings 0"));
}

TEST_F(ConsumptionReportTest, AnEmptyPeriodHasNoRows) {
    load({supply("ABC1234", 0, 10000, 50), supply("ABC1234", 1, 10500, 50)});
    EXPECT_TRUE(report(1, 10, 20).empty());
}

// What the report weighs, read in a few statements on each engine: each plate's latest supplies before the
// month ahead of the period, however far back they lie, and everything from that month on.
class ConsumptionHistoryTest : public testsupport::ErpEngineFixture {
protected:
    void SetUp() override {
        ErpEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        data->company(1, QStringLiteral("Transportes São João Ltda"))
            .company(2, QStringLiteral("Expresso Serra Azul"))
            .material(kDiesel, QStringLiteral("ÓLEO DIESEL S10"))
            .movementType(10, QStringLiteral("REQ"))
            .settings(10, dir.path(QStringLiteral("epta")))
            .employee(101, QStringLiteral("João"))
            .productMapping(QStringLiteral("001"), QStringLiteral("DIESEL"), kDiesel);
        mapping.sql().setLines(epta::EptaStatements::deParaProdutos());
        mapping.open();
    }
    void TearDown() override {
        mapping.close();
        ErpEngineFixture::TearDown();
    }
    Query mapping;
};

TEST_P(ConsumptionHistoryTest, EachPlatesLatestSuppliesBeforeTheMonthAheadAsFarAsTheirWarningsLook) {
    // The period: days 200 to 204; the month ahead of it from day 170.
    constexpr int kFrom = 200, kTo = 204, kMonthAhead = kFrom - epta::FuelWarnings::kPriceDays;
    QList<erpdb::SupplyRecord> loaded; // what the imports that are not cancelled hold
    QList<erpdb::SupplyRecord> file;
    const auto take = [&](const char* plate, int day, int hour) {
        erpdb::SupplyRecord r = supply(plate, day, 100000 + 10.0 * day, 1);
        r.moment = r.moment.addSecs(3600 * (hour - 8));
        file << r;
        loaded << r;
    };
    // More plates than are read one by one, each with more supplies before the month than are weighed, a
    // supply every day and a half.
    for (int p = 0; p <= epta::ConsumptionHistory::kFewPlates; ++p)
        for (int step = 0; 3 * step / 2 <= kTo; ++step)
            if (3 * step / 2 < kFrom - 40 || 3 * step / 2 >= kFrom - 20) // and none for a while before
                take(QStringLiteral("LNG%1").arg(p, 4, 10, QLatin1Char('0')).toLatin1().constData(),
                     3 * step / 2, 8 + 12 * (step % 2));
    // One supplied once a month, for two years before the period.
    for (int day = kFrom - 720; day <= kFrom; day += 30)
        take("RAR0001", day, 9);
    // One only before the month and one only after it: nothing to read before the month for the latter.
    take("OLD0001", kMonthAhead - 5, 10);
    take("NEW0001", kFrom + 1, 10);
    loadImport(*data, mapping, file, QStringLiteral("I"), 1, false);
    // Left out: a cancelled import's supply.
    loadImport(*data, mapping, {supply("LNG0000", kMonthAhead - 2, 1, 1)}, QStringLiteral("C"), 1, false);
    // Kept, as the load weighs it: another company's supply of the same plate; and, not being of the period's
    // plates, the other company's plate of the period brings no earlier history of its own.
    erpdb::SupplyRecord other = supply("LNG0001", kMonthAhead - 1, 1, 1);
    other.moment = other.moment.addSecs(1800);
    const erpdb::SupplyRecord otherEarly = supply("OTH0001", kMonthAhead - 60, 1, 1);
    const erpdb::SupplyRecord otherLate = supply("OTH0001", kFrom + 2, 1, 1);
    loadImport(*data, mapping, {other, otherEarly, otherLate}, QStringLiteral("P"), 2, false);
    loaded << other << otherLate;

    const QDateTime from(QDate(2024, 3, 1).addDays(kFrom), QTime(0, 0));
    const QDateTime to = epta::DateBounds::endOfDay(QDate(2024, 3, 1).addDays(kTo));
    const epta::ConsumptionHistory read = epta::ConsumptionHistory::read(1, from, to);

    // Expected: each plate's supplies from the month ahead on, and before it as many of its latest ones as
    // make the quantity's supplies before the period (every supply here has a consumption, and all are of
    // one material).
    const QDateTime monthAhead = from.addDays(-epta::FuelWarnings::kPriceDays);
    std::map<QString, QList<QDateTime>> expected;
    std::map<QString, int> before;
    std::sort(loaded.begin(), loaded.end(),
              [](const erpdb::SupplyRecord& a, const erpdb::SupplyRecord& b) { return a.moment > b.moment; });
    for (const erpdb::SupplyRecord& r : loaded) {
        const QString plate = r.plate;
        const bool weighed = plate != QStringLiteral("OLD0001") && plate != QStringLiteral("OTH0001");
        const bool kept =
            r.moment >= from || (weighed && before[plate] < epta::FuelWarnings::kQuantitySupplies);
        if (r.moment < from && weighed)
            ++before[plate];
        if (kept || r.moment >= monthAhead)
            expected[plate].prepend(r.moment);
    }
    std::map<QString, QList<QDateTime>> got;
    for (auto it = read.history().byPlate().cbegin(); it != read.history().byPlate().cend(); ++it)
        for (const epta::FuelSupply& s : it.value())
            got[it.key()] << s.moment;
    EXPECT_EQ(got.size(), expected.size());
    for (const auto& [plate, moments] : expected) {
        SCOPED_TRACE(plate.toStdString());
        EXPECT_EQ(got[plate], moments);
    }
    // The quantity's 50 before the period (with the month ahead's, none in its first ten days, then one a day
    // and a half from day 180), and the period's.
    EXPECT_EQ(got[QStringLiteral("LNG0000")].size(), epta::FuelWarnings::kQuantitySupplies + 3);
    EXPECT_EQ(got[QStringLiteral("RAR0001")].size(), 25);
    EXPECT_EQ(read.materialName(kDiesel), QStringLiteral("ÓLEO DIESEL S10"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsumptionHistoryTest, testsupport::allErpEngines(),
                         testsupport::erpEngineTestName);

} // namespace
