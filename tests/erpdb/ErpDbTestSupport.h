/*
 * Gives the database tests a way to read and compare what a database holds, and a small register
 * to run the EPTA procedures on. EptaRegister writes its rows through a builder and keeps the ids
 * it gets back; EptaFixture owns such a builder on a file, fills it through EptaRegister and adds
 * calls to process, undo and photograph an import. rows throws on an SQL error, while errorOf
 * returns the error as text, so a test can expect a refusal.
 */
#pragma once

#include "erpdb/DataSetBuilder.h"
#include "erpdb/ErpDb.h"

#include <QString>
#include <QStringList>
#include <sqlite3.h>
#include <stdexcept>

namespace erpdbtest {

// Every row of a query, columns joined by '|' and rows by '\n' (null as "NULL"); used to compare what a
// database holds before and after an operation.
inline QString rows(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    // On failure stmt stays null, so there is nothing to finalize before the throw.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("prepare failed: ") + sqlite3_errmsg(db));
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList columns;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            // Asked before the text is read, because a null gives no text pointer and would look
            // like an empty string. A stored text NULL and a real null come out the same.
            if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                columns << QStringLiteral("NULL");
            else
                columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
        }
        lines << columns.join(QLatin1Char('|'));
    }
    // Copied before sqlite3_finalize, because the engine owns the message and may change it in a
    // later call. Finalizing before the throw releases the statement on both paths.
    const std::string error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error("step failed: " + error);
    // No rows give an empty text, which callers test with isEmpty. A single empty column gives the
    // same result, so those queries select a value that is not blank.
    return lines.join(QLatin1Char('\n'));
}

// Runs one statement and returns the engine's error text, or an empty text when it succeeded.
inline QString errorOf(sqlite3* db, const QString& sql) {
    char* message = nullptr;
    // No callback is passed, so result rows are dropped. That suits the procedures, which are
    // started by a SELECT and matter for their effects.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    QString text = rc == SQLITE_OK ? QString() : QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    // The text was already copied into a QString, and freeing a null pointer does nothing.
    sqlite3_free(message);
    return text;
}

// A small register for the EPTA procedures: one company, one mapped diesel, a plate row with everything a
// requisition needs, and an import in state 'I' with two clean lines; written by any builder (a file's or a
// server's).
struct EptaRegister {
    // All the work happens in the constructor, and the builder is not kept, so the ids stay usable
    // after it is gone. Referenced rows come before the rows that name them. Product 005 has a
    // material but no plate row, and 007 has no material, which gives tests something to fail on.
    explicit EptaRegister(erpdb::DataSetBuilder& data) {
        data.company(1, QStringLiteral("Transportes São João Ltda"))
            .company(2, QStringLiteral("Expresso Serra Azul S.A."))
            .material(1001, QStringLiteral("ÓLEO DIESEL S10"))
            .material(1005, QStringLiteral("ARLA 32"))
            .movementType(10, QStringLiteral("REQUISIÇÃO DE COMBUSTÍVEL"))
            .costObject(100, QStringLiteral("FROTA PESADA"))
            .vehicle(501, QStringLiteral("ABC1234"), 100)
            .vehicle(502, QStringLiteral("BRA2E19"), 100)
            .vehicle(503, QStringLiteral("GHI9012"), 100, true)
            .account(1, 1, QStringLiteral("3"), QStringLiteral("CUSTOS"))
            .account(4, 1, QStringLiteral("31101"), QStringLiteral("COMBUSTÍVEIS"), 1, true)
            .account(6, 1, QStringLiteral("31103"), QStringLiteral("ARLA 32"), 1, false)
            .employee(101, QStringLiteral("JOSÉ CARLOS DA SILVA"))
            .productMapping(QStringLiteral("001"), QStringLiteral("DIESEL S10"), 1001)
            .productMapping(QStringLiteral("005"), QStringLiteral("ARLA 32"), 1005)
            .productMapping(QStringLiteral("007"), QStringLiteral("GASOLINA ADITIVADA"), std::nullopt)
            .plateParameter({.plate = QStringLiteral("ABC 1234"),
                             .material = 1001,
                             .account = 4,
                             .costObject = 100,
                             .vehicle = 501})
            .plateParameter({.plate = QStringLiteral("BRA 2E19"),
                             .material = 1001,
                             .account = 4,
                             .costObject = 100,
                             .vehicle = 502})
            .settings(10, QStringLiteral("/tmp/epta"));
        importId = data.importHeader({.company = 1, .situacao = QStringLiteral("I")});
        // The total fits the other two numbers: 150.5 * 5.899 is 887.7995, rounded to 887.80.
        firstLine = data.importLine(importId, {.plate = QStringLiteral("ABC1234"),
                                               .product = QStringLiteral("001"),
                                               .attendant = 101,
                                               .quantity = 150.5,
                                               .unitPrice = 5.899,
                                               .total = 887.80,
                                               .supplied = QDateTime(QDate(2024, 3, 1), QTime(8, 15)),
                                               .receipt = 4711});
        // This line falls in the year before the first one and has no receipt number; 200 * 5.899
        // is exactly 1179.80.
        secondLine = data.importLine(importId, {.plate = QStringLiteral("BRA2E19"),
                                                .product = QStringLiteral("001"),
                                                .attendant = 101,
                                                .quantity = 200,
                                                .unitPrice = 5.899,
                                                .total = 1179.80,
                                                .supplied = QDateTime(QDate(2023, 12, 31), QTime(23, 50))});
    }

    std::int64_t importId = 0;
    std::int64_t firstLine = 0;
    std::int64_t secondLine = 0;
};

// The register on a file of its own.
struct EptaFixture {
    // The register object lives only for this constructor, so its ids are copied into the fixture.
    explicit EptaFixture(const QString& path) : data(path) {
        const EptaRegister epta(data);
        importId = epta.importId;
        firstLine = epta.firstLine;
        secondLine = epta.secondLine;
    }

    // The handle belongs to data and must not be closed or used after the fixture is gone.
    sqlite3* db() const { return data.handle(); }

    // What processing and undoing may change.
    QString snapshot() const {
        // The sort orders make two snapshots of the same rows equal as text, and the -- lines keep
        // a row of one table from being taken for a row of the next.
        return rows(db(), QStringLiteral("SELECT * FROM \"VELDA_MAT.REQUISICAO\" ORDER BY 1, 2")) + "\n--\n" +
               rows(db(), QStringLiteral("SELECT * FROM \"VELDA_MAT.REQUISICAO_ITEM\" ORDER BY 1, 2, 3")) +
               "\n--\n" +
               rows(db(),
                    QStringLiteral("SELECT * FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM\" ORDER BY 1")) +
               "\n--\n" +
               rows(db(), QStringLiteral("SELECT * FROM \"VELDA_FRO.IMPORTACAO_DADOS_EPTA\" ORDER BY 1"));
    }

    // The procedure is an SQL function whose quoted name includes the dots. The result is the
    // engine's error text, empty on success.
    QString process(std::int64_t id) const {
        return errorOf(
            db(), QStringLiteral("SELECT \"VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.PROCESSAR_IMPORTACAO\"(%1)")
                      .arg(id));
    }
    QString undo(std::int64_t id) const {
        return errorOf(
            db(),
            QStringLiteral("SELECT \"VELDA_FRO.PKG_IMPORTACAO_DADOS_EPTA.DESFAZER_IMPORTACAO\"(%1)").arg(id));
    }

    erpdb::DataSetBuilder data;
    std::int64_t importId = 0;
    std::int64_t firstLine = 0;
    std::int64_t secondLine = 0;
};

} // namespace erpdbtest
