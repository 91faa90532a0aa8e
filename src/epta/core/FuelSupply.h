#pragma once

#include <QDateTime>
#include <QString>
#include <limits>
#include <optional>

namespace epta {

// One supply as the consumption rules weigh it.
struct FuelSupply {
    // Tells a supply apart when it may be given twice (the same supply in two imports); empty for none.
    QString key;
    double source = 0; // the import holding it: of two supplies with one key, the oldest import's is kept
                       // for none
    QDateTime moment;
    // The moment as ms since the epoch, once FuelHistory kept the supply: the rules compare moments many
    // times over, and a local QDateTime consults the time zone's rules at every comparison.
    std::optional<qint64> msecs;
    QString plate;       // without blanks
    qint64 material = 0; // the ERP's material the product maps to; 0 when it maps to none
    double odometer = 0; // 0 when not read
    double hourMeter = 0;
    double litres = 0;
    double unitPrice = 0;
    std::optional<double> company, station;
    QString product; // EPTA's product code

    // `msecs` when known, otherwise computed from `moment`; an invalid moment comes before every valid one,
    // as QDateTime orders them.
    qint64 when() const { return msecs ? *msecs : msecsOf(moment); }
    static qint64 msecsOf(const QDateTime& moment) {
        return moment.isValid() ? moment.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    }
};

} // namespace epta
