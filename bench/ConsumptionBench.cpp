// What the "Consumo" tab costs to open: a year of daily supplies of 500 vehicles (about 180,000 lines, the
// sizes given as arguments otherwise: vehicles, then supplies per vehicle) loaded once on the demo database,
// then the tab shown for the whole year, its last month and its last day: the report read and the grid
// filled. A third argument names a database file to keep the history in, reused as it is when it exists
// (for profiling the reading alone); `--next-day FILE` after it writes the supply file of the day after the
// year, one supply of each vehicle (for bench_load --file on a copy of that database: what the warnings cost
// a day's load of a large fleet with a year of history).
//
// Each period is timed in phases, each one the difference between two runs that stop at successive steps:
//  - floor: the statement the report runs, over the stretch it reads, its rows read into plain structs;
//  - history: the report's supplies read and put in order (ConsumptionHistory), less the floor;
//  - warnings: the whole report (rows, warnings, medians), less the history;
//  - grid: the tab opened (the report read again and the grid and chart filled), less the report.
#include "epta/core/ConsumptionHistory.h"
#include "epta/core/ConsumptionReport.h"
#include "epta/core/DateBounds.h"
#include "epta/core/EptaStatements.h"
#include "epta/core/FuelWarnings.h"
#include "epta/core/SupplyFacts.h"
#include "epta/core/SupplyImporter.h"
#include "epta/screens/ConsumoTab.h"
#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"
#include "platform/db/Database.h"
#include "platform/db/LocalZone.h"
#include "platform/db/UpdateSql.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A new import of company 1 holding `lines`, loaded without the warnings (only the history is wanted).
void load(platform::db::Query& mapping, double id, const QStringList& lines) {
    platform::db::Query header;
    header.sql().setLines(epta::EptaStatements::importacaoInsert());
    header.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(id);
    header.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
    header.paramByName(QStringLiteral("USUARIO_IMPORTACAO")).setAsString(QStringLiteral("VELDA"));
    header.paramByName(QStringLiteral("DATA_IMPORTACAO")).setAsDateTime(QDateTime::currentDateTime());
    header.paramByName(QStringLiteral("NOME_ARQUIVO")).setAsString(QStringLiteral("bench"));
    header.paramByName(QStringLiteral("EXTENSAO_ARQUIVO")).setAsString(QStringLiteral("txt"));
    header.paramByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("P"));
    header.execSql();
    platform::db::Query items;
    platform::db::UpdateSql update;
    epta::SupplyImporter::setUpItems(items, update, [id] { return id; });
    items.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(id);
    items.open();
    epta::SupplyImporter importer(items, {.company = 1, .productMapping = &mapping, .movementTypeSet = true});
    importer.setWarningsEnabled(false);
    importer.load(lines);
}

// The floor: the report's statement over the stretch it reads, from a month before `from` to `to` and, for
// the period's plates, as far back as their history goes (`back` days more), its rows copied into plain
// structs and nothing else.
std::size_t floorRead(const QDateTime& from, const QDateTime& to, int back) {
    platform::db::Query stretch;
    stretch.sql().setLines(epta::EptaStatements::abastecimentosDoConsumo());
    stretch.paramByName(QStringLiteral("DATA_DE"))
        .setAsDateTime(
            epta::DateBounds::sameMomentFrom(from.addDays(-epta::FuelWarnings::kPriceDays - back)));
    stretch.paramByName(QStringLiteral("DATA_ATE")).setAsDateTime(epta::DateBounds::sameMomentTo(to));
    stretch.open();
    const epta::SupplyFactsReader reader(stretch);
    std::vector<epta::SupplyFacts> rows;
    rows.reserve(std::size_t(stretch.recordCount()));
    for (int row = 0; row < stretch.recordCount(); ++row)
        rows.push_back(reader.at(row));
    return rows.size();
}

// The supply file of `day`: one supply of each vehicle stored, its odometer on from its highest reading.
void writeNextDay(const QString& path, const QDate& day) {
    platform::db::Query latest;
    latest.sql().setLines({QStringLiteral("SELECT REPLACE(T.IDENTIFICACAO_VEICULO, ' ', '') PLACA,"),
                           QStringLiteral("       MAX(T.HODOMETRO) HODOMETRO"),
                           QStringLiteral("  FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM T"),
                           QStringLiteral(" GROUP BY REPLACE(T.IDENTIFICACAO_VEICULO, ' ', '')"),
                           QStringLiteral(" ORDER BY 1")});
    latest.open();
    std::mt19937 random(13);
    std::uniform_real_distribution<double> litres(150, 250);
    QByteArray text;
    int v = 0;
    for (latest.first(); !latest.eof(); latest.next(), ++v) {
        erpdb::SupplyRecord r;
        r.plate = latest.fieldByName(QStringLiteral("PLACA")).asString();
        r.product = QStringLiteral("001");
        r.customId = QStringLiteral("FROTA");
        r.attendant = 101;
        r.moment = QDateTime(day, QTime(6, 0).addSecs(60 * v % 50000));
        r.quantity = std::round(litres(random) * 100) / 100;
        r.odometer = latest.fieldByName(QStringLiteral("HODOMETRO")).asFloat() + std::round(r.quantity * 10);
        r.unitPrice = 5.899;
        r.total = std::round(r.quantity * r.unitPrice * 100) / 100;
        r.receipt = 100000000 + v;
        text += erpdb::formatSupplyLine(r) + "\r\n";
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(path));
    std::printf("%d lines written to %s\n", v, qPrintable(path));
}

} // namespace

int main(int argc, char** argv) {
    platform::db::LocalZone::pin(); // as epta-host does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int vehicles = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 500;
    const int perVehicle = argc > 2 ? std::max(2, QByteArray(argv[2]).toInt()) : 360;

    QTemporaryDir dir;
    const QString path = argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.filePath(QStringLiteral("demo.db"));
    const bool reused = QFileInfo::exists(path);
    if (!reused)
        erpdb::createDatabase(path, erpdb::DataSet::Demo);
    erpdb::Connection connection = erpdb::openDatabase(path);
    connection.setCompany(1);
    platform::db::Database db(QStringLiteral("Data_Base"));
    db.attach({QStringLiteral("sqlite3"), connection.handle()});
    platform::db::Query mapping;
    mapping.sql().setLines(epta::EptaStatements::deParaProdutos());
    mapping.open();

    // Each vehicle once a day through the year, about 10 km/l; the months as twelve imports.
    const auto built = Clock::now();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> litres(150, 250);
    std::uniform_real_distribution<double> pace(9.0, 11.0);
    std::vector<double> odometer(size_t(vehicles), 100000);
    const QDate first(2024, 1, 1);
    const int months = 12;
    for (int month = 0; month < months && !reused; ++month) {
        QStringList lines;
        for (int day = perVehicle * month / months; day < perVehicle * (month + 1) / months; ++day)
            for (int v = 0; v < vehicles; ++v) {
                erpdb::SupplyRecord r;
                r.plate = QStringLiteral("BEN%1").arg(v, 4, 10, QLatin1Char('0'));
                r.product = QStringLiteral("001");
                r.customId = QStringLiteral("FROTA");
                r.attendant = 101;
                r.moment = QDateTime(first.addDays(day), QTime(6, 0).addSecs(60 * v % 50000));
                r.quantity = std::round(litres(random) * 100) / 100;
                odometer[size_t(v)] += std::round(r.quantity * pace(random));
                r.odometer = odometer[size_t(v)];
                r.unitPrice = 5.899;
                r.total = std::round(r.quantity * r.unitPrice * 100) / 100;
                r.receipt = std::int64_t(day) * vehicles + v + 1;
                lines << QString::fromLatin1(erpdb::formatSupplyLine(r));
            }
        load(mapping, month + 1, lines);
    }
    std::printf("%d vehicles, %d supplies, built in %.1f s\n", vehicles, vehicles * perVehicle,
                seconds(built));
    if (argc > 5 && QByteArray(argv[4]) == "--next-day") {
        writeNextDay(QString::fromLocal8Bit(argv[5]), first.addDays(perVehicle));
        return 0;
    }

    const QDate last = first.addDays(perVehicle - 1);
    // How far back before the month ahead of a period the report reads: as far as the warnings of each
    // plate's first supply in the period look (the quantity's supplies, of which the month ahead holds one a
    // day here), a quarter more for the pace not being even.
    const int back =
        int(std::ceil((epta::FuelWarnings::kQuantitySupplies - epta::FuelWarnings::kPriceDays) * 1.25));
    std::printf("%-12s %6s %8s %9s %10s %11s %8s %9s\n", "period", "rows", "read", "floor ms", "history ms",
                "warnings ms", "grid ms", "total ms");
    for (const auto& [name, from] :
         {std::pair{"whole year", first}, std::pair{"last month", last.addDays(-29)},
          std::pair{"last day", last}}) {
        const QDateTime start(from, QTime(0, 0));
        const QDateTime end = epta::DateBounds::endOfDay(last);
        auto mark = Clock::now();
        const std::size_t read = floorRead(start, end, from == first ? 0 : back);
        const double floorMs = seconds(mark) * 1000;

        mark = Clock::now();
        epta::ConsumptionHistory::read(1, start, end).history().byPlate(); // read and put in order
        const double historyMs = seconds(mark) * 1000;

        mark = Clock::now();
        const auto rows = epta::ConsumptionReport::read(1, start, end);
        const double reportMs = seconds(mark) * 1000;

        epta::ConsumoTab tab;
        tab.resize(1200, 800);
        tab.show();
        QCoreApplication::processEvents();
        mark = Clock::now();
        tab.mostrar(1, from, last);
        QCoreApplication::processEvents();
        const double tabMs = seconds(mark) * 1000;
        std::printf("%-12s %6zu %8zu %9.0f %10.0f %11.0f %8.0f %9.0f\n", name, rows.size(), read, floorMs,
                    historyMs - floorMs, reportMs - historyMs, tabMs - reportMs, tabMs);
    }
    return 0;
}
