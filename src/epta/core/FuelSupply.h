#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace epta {

// One supply as the consumption rules weigh it.
struct FuelSupply {
    // Tells a supply apart when it may be given twice (the same supply in two imports); empty for none.
    QString key;
    double source = 0; // the import holding it: of two supplies with one key, the oldest import's is kept
                       // for none
    QDateTime moment;
    QString plate;       // without blanks
    qint64 material = 0; // the ERP's material the product maps to; 0 when it maps to none
    double odometer = 0; // 0 when not read
    double hourMeter = 0;
    double litres = 0;
    double unitPrice = 0;
    std::optional<double> company, station;
    QString product; // EPTA's product code
};

} // namespace epta
