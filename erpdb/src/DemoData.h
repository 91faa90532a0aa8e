#pragma once

#include "SqlValue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <sqlite3.h>
#include <vector>

namespace erpdb::detail {

// The demo company every sample and generated file is written for.
constexpr int DemoCompany = 1;

// A plate and product the demo parameters accept, with what a supply of it looks like.
struct DemoSupplyKind {
    const char* plate;    // as EPTA writes it, without spaces
    const char* product;  // EPTA product code
    const char* customId; // EPTA's identifier of the vehicle
    double unitPrice;
    double typicalQuantity;
    // What the vehicle runs on a litre of it; 0 for an additive dosed with the fuel (ARLA).
    double kmPerLitre;
};

const std::vector<DemoSupplyKind>& demoSupplyKinds();
// Active employees who work the pumps, and drivers registered as entities (CPF as stored).
const std::vector<std::int64_t>& demoAttendants();
const std::vector<const char*>& demoDriverCpfs();
const char* demoAttendantCpf(std::int64_t attendant);

// One table's demo rows: the values of each row in the order of `columns`.
struct DemoTable {
    QString name; // SCHEMA.TABLE
    QStringList columns;
    std::vector<std::vector<SqlValue>> rows;
};

// Every demo row, for the embedded database and for a server alike, table after table in an order that writes
// every row after those it references; `eptaFolder` becomes the integration's file folder.
std::vector<DemoTable> demoRows(const QString& eptaFolder);

// Copies the sample supply files into "<folder>/epta" (a file already there stays) and answers that folder.
QString writeDemoSamples(const QString& folder);

// The demo rows, inside the caller's transaction; `folder` is where the database lives: the samples are
// copied into "<folder>/epta", which becomes the integration's file folder.
void insertDemoData(sqlite3* db, const QString& folder);

// A small 24-bit bitmap used as the current company's logo.
QByteArray demoLogo();

} // namespace erpdb::detail
