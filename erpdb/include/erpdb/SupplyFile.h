#pragma once

// EPTA supply files: one supply per line in fixed columns, 202 characters, Windows-1252, CR LF, comma as the
// decimal separator, dates dd/mm/yyyy and times hh:mm:ss. Writing them for the samples, the demo folder and
// benchmarks.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace erpdb {

struct SupplyRecord {
    int sequence = 1;           // positions 1-4, not read by the integration
    QString plate = {};         // 5-11
    double odometer = 0;        // 12-21
    double hourMeter = 0;       // 22-31
    QString customId = {};      // 32-51
    int company = 1;            // 52-54
    int branch = 1;             // 55-57
    int station = 1;            // 58-62
    int tank = 1;               // 63-67
    int pump = 1;               // 68-72
    int nozzle = 1;             // 73-77
    QString product = {};       // 78-80
    QDateTime moment = {};      // 81-90 date, 91-98 time
    std::int64_t attendant = 0; // 99-117
    double quantity = 0;        // 118-128
    QString attendantCpf = {};  // 129-142
    QString driverCpf = {};     // 143-156, zero-filled to 14 digits
    double unitPrice = 0;       // 157-162
    double total = 0;           // 163-172
    std::int64_t receipt = 0;   // 173-182
    double totalizer = 0;       // 183-202
};

// One line of exactly 202 characters in Windows-1252, without its line end.
QByteArray formatSupplyLine(const SupplyRecord& record);

// Windows-1252 bytes of a text; characters the code page lacks become '?'.
QByteArray toWindows1252(const QString& text);

// A file of `lines` supplies that all pass the integration's checks on the demo data set for an import of
// `company` (the demo plates, products, attendants and drivers), each line ended by CR LF. The same seed
// gives the same file. From the middle of the file on, every third supply of `losingPlate` (a demo plate,
// when given) runs 40 % fewer kilometres on the litres it takes: fuel going somewhere else than its engine.
QByteArray generateSupplyFile(int lines, int company = 1, std::uint32_t seed = 1,
                              const QString& losingPlate = {});

// The plates of the demo data set's vehicles, as the generated files write them.
QStringList demoPlates();

// The sample supply files kept with the database and copied into the demo's EPTA folder.
QStringList sampleFileNames();
QByteArray sampleFile(const QString& name);

} // namespace erpdb
