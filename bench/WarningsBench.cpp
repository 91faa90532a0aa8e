// What the warnings cost when an import is opened: a generated supply file (10,000 lines, or the sizes given
// as arguments) loaded twice into two imports on the demo database, then every line of the second import
// (each one already imported by the first) checked again as the detail screen does when it opens it.
// Prints the time of the check and the time per line. The load itself, warnings included, is bench_load's.
#include "epta/core/EptaStatements.h"
#include "epta/core/SupplyImporter.h"
#include "epta/core/SupplyWarnings.h"
#include "erpdb/ErpDb.h"
#include "erpdb/SupplyFile.h"
#include "platform/db/Database.h"
#include "platform/db/UpdateSql.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

// A new import of company 1 holding `lines`; answers its key.
double load(platform::db::Query& mapping, const QStringList& lines) {
    static double next = 0;
    const double id = ++next;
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
    importer.load(lines);
    return id;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (const int lines = QByteArray(argv[i]).toInt(); lines > 0)
            sizes << lines;
    if (sizes.isEmpty())
        sizes = {10000};
    std::printf("%8s %14s %16s\n", "lines", "open check s", "ms/line");
    for (int size : sizes) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("demo.db"));
        erpdb::createDatabase(path, erpdb::DataSet::Demo);
        erpdb::Connection connection = erpdb::openDatabase(path);
        connection.setCompany(1);
        platform::db::Database db(QStringLiteral("Data_Base"));
        db.attach({QStringLiteral("sqlite3"), connection.handle()});
        platform::db::Query mapping;
        mapping.sql().setLines(epta::EptaStatements::deParaProdutos());
        mapping.open();
        const QStringList lines = QString::fromLatin1(erpdb::generateSupplyFile(size, 1, 3))
                                      .trimmed()
                                      .split(QStringLiteral("\r\n"));
        load(mapping, lines);
        const double second = load(mapping, lines);

        platform::db::Query items;
        items.sql().setLines(epta::EptaStatements::itens());
        items.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(second);
        items.open();
        const auto start = Clock::now();
        epta::SupplyWarnings warnings(second);
        warnings.checkAll(items);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%8d %14.3f %16.4f   (%d lines with warnings)\n", size, seconds, 1000.0 * seconds / size,
                    warnings.linesWithWarnings());
        std::fflush(stdout);
        mapping.close();
        items.close();
    }
    return 0;
}
