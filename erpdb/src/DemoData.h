#pragma once

#include <QByteArray>
#include <QString>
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
};

const std::vector<DemoSupplyKind>& demoSupplyKinds();
// Active employees who work the pumps, and drivers registered as entities (CPF as stored).
const std::vector<std::int64_t>& demoAttendants();
const std::vector<const char*>& demoDriverCpfs();
const char* demoAttendantCpf(std::int64_t attendant);

// The demo rows, inside the caller's transaction; `folder` is where the database lives: the samples are
// copied into "<folder>/epta", which becomes the integration's file folder.
void insertDemoData(sqlite3* db, const QString& folder);

// A small 24-bit bitmap used as the current company's logo.
QByteArray demoLogo();

} // namespace erpdb::detail
