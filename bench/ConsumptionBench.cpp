// What the "Consumo" tab costs to open: a year of daily supplies of 500 vehicles (about 180,000 lines, the
// sizes given as arguments otherwise: vehicles, then supplies per vehicle) loaded once on the demo database,
// then the tab shown for the whole year and for its last month: the report read and the grid filled. A third
// argument names a database file to keep the history in, reused as it is when it exists (for profiling the
// reading alone).
#include "epta/core/ConsumptionReport.h"
#include "epta/core/EptaStatements.h"
#include "epta/core/SupplyImporter.h"
#include "epta/screens/ConsumoTab.h"
#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"
#include "platform/db/Database.h"
#include "platform/db/UpdateSql.h"

#include <QApplication>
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

} // namespace

int main(int argc, char** argv) {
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

    const QDate last = first.addDays(perVehicle - 1);
    std::printf("%-14s %10s %14s %14s\n", "period", "rows", "report ms", "tab ms");
    for (const auto& [name, from] :
         {std::pair{"whole year", first}, std::pair{"last month", last.addDays(-29)}}) {
        const auto read = Clock::now();
        const auto rows = epta::ConsumptionReport::read(1, QDateTime(from, QTime(0, 0)),
                                                        QDateTime(last, QTime(23, 59, 59)));
        const double readMs = seconds(read) * 1000;

        epta::ConsumoTab tab;
        tab.resize(1200, 800);
        tab.show();
        QCoreApplication::processEvents();
        const auto opened = Clock::now();
        tab.mostrar(1, from, last);
        QCoreApplication::processEvents();
        const double tabMs = seconds(opened) * 1000;
        std::printf("%-14s %10zu %14.0f %14.0f\n", name, rows.size(), readMs, tabMs);
    }
    return 0;
}
