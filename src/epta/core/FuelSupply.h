#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace epta {

// One supply as the consumption rules weigh it.
struct FuelSupply {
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
