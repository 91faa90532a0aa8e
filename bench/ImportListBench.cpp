// The main screen's import list on a large database: 100,000 imports of 10 companies over two years with
// 1,000,000 lines. Refreshes the list of one company for one month through Query, as the screen does,
// and prints the time of each refresh.
#include "epta/core/DateBounds.h"
#include "epta/core/EptaStatements.h"
#include "erpdb/ErpDb.h"
#include "platform/db/Database.h"
#include "platform/db/JulianDay.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// Together these give 10,000 imports per company and 1,000,000 lines.
constexpr int kCompanies = 10;
constexpr int kImports = 100000;
constexpr int kLinesPerImport = 10;

// Writes straight through SQLite, in one transaction so that a million inserts do not each pay for
// a commit. The tables must exist already, which createDatabase sees to in main.
void fill(sqlite3* db) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int c = 1; c <= kCompanies; ++c) {
        // The text from sqlite3_mprintf is allocated by SQLite and has to be given back with
        // sqlite3_free.
        char* sql = sqlite3_mprintf(
            "INSERT INTO \"VELDA_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (%d, 'Empresa %d')", c,
            c);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_free(sql);
    }
    sqlite3_stmt* header = nullptr;
    sqlite3_stmt* line = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" (ID_IMPORTACAO_DADOS_EPTA, CODIGO_EMPRESA,"
        " USUARIO_IMPORTACAO, DATA_IMPORTACAO, NOME_ARQUIVO, EXTENSAO_ARQUIVO, SITUACAO)"
        " VALUES (?1, ?2, 'VELDA', ?3, 'abast', 'txt', ?4)",
        -1, &header, nullptr);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" (ID_IMPORTACAO_DADOS_EPTA_ITEM,"
        " ID_IMPORTACAO_DADOS_EPTA, IDENTIFICACAO_VEICULO, IDENTIFICADOR_PRODUTO, CODIGO_EMPRESA,"
        " QUANTIDADE, NUMERO_REQUISICAO) VALUES (?1, ?2, 'ABC1234', '001', ?3, 45.5, ?4)",
        -1, &line, nullptr);
    const double start = platform::db::toJulianDay(QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
    const char* states[] = {"P", "I", "R", "C"};
    long long lineId = 0;
    for (int i = 1; i <= kImports; ++i) {
        // Company and state both follow from the import's number: import 2 is company 3 in state
        // R, import 12 is company 3 in state P.
        const int company = 1 + i % kCompanies;
        const char* state = states[i % 4];
        sqlite3_bind_int(header, 1, i);
        sqlite3_bind_int(header, 2, company);
        // Spreads the imports evenly over 730 days and adds up to 0.96 of a day to vary the time.
        // Import 50000 lands 365 days on plus 0.45, which is 1 January 2024 at 10:48.
        sqlite3_bind_double(header, 3, start + (i * 730.0) / kImports + (i % 97) / 100.0);
        // SQLITE_STATIC lets SQLite use the text without copying it, which holds because the
        // states are string literals.
        sqlite3_bind_text(header, 4, state, -1, SQLITE_STATIC);
        sqlite3_step(header);
        sqlite3_reset(header);
        for (int l = 0; l < kLinesPerImport; ++l) {
            // The line number runs on across imports, so it stays unique from 1 to 1,000,000.
            sqlite3_bind_int64(line, 1, ++lineId);
            sqlite3_bind_int(line, 2, i);
            sqlite3_bind_int(line, 3, company);
            // Lines of an R import carry their own id as the request number. The others must bind
            // null explicitly, since a reset keeps the values bound for the previous line.
            if (state[0] == 'R')
                sqlite3_bind_int64(line, 4, lineId);
            else
                sqlite3_bind_null(line, 4);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(header);
    sqlite3_finalize(line);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Gathers the statistics SQLite's planner chooses indexes by, so it has to come after the rows
    // are in.
    sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
}

} // namespace

int main() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.db"));
    erpdb::createDatabase(path, erpdb::DataSet::Empty);
    erpdb::Connection connection = erpdb::openDatabase(path);
    const auto filling = Clock::now();
    fill(connection.handle());
    std::printf("database: %d imports, %d lines, %d companies (filled in %.1f s)\n", kImports,
                kImports * kLinesPerImport, kCompanies,
                std::chrono::duration<double>(Clock::now() - filling).count());

    // Declared after the connection whose handle it borrows, so it is destroyed before it; the
    // temporary directory, declared first, goes last.
    platform::db::Database db(QStringLiteral("Data_Base"));
    db.attach({QStringLiteral("sqlite3"), connection.handle()});
    platform::db::Query list;
    list.sql().setLines(epta::EptaStatements::importacoes());
    list.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(3);
    // A month well inside the two years filled, holding about 100,000 / 730 * 31 / 10, or some
    // 425, imports of company 3.
    list.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(QDate(2024, 3, 1));
    list.paramByName(QStringLiteral("DATA_FINAL_LIMITE"))
        .setAsDateTime(epta::DateBounds::endOfDay(QDate(2024, 3, 31)));
    for (const char* p : {"PENDENTE", "IMPORTADO", "PROCESSADO", "CANCELADO"})
        list.paramByName(QString::fromLatin1(p)).setAsFloat(1);
    std::vector<double> times;
    int rows = 0;
    for (int round = 0; round < 5; ++round) {
        const auto t = Clock::now();
        // Closing first makes open run the statement again, and both calls count in the refresh
        // time.
        list.close();
        list.open();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        rows = list.recordCount();
    }
    std::sort(times.begin(), times.end());
    std::printf("refresh of one company for one month: %d imports listed\n", rows);
    std::printf("  first %.1f ms, median %.1f ms, worst %.1f ms (aim: under 300 ms)\n", times.front(),
                times[times.size() / 2], times.back());
    return 0;
}
