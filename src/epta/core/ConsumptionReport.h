#pragma once

#include "Consumption.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace epta {

// One supply of a plate and material within the report's period.
struct ConsumptionPoint {
    QDateTime moment;
    double litres = 0;
    std::optional<double> consumption; // km/l or l/h, as the row's unit
    // It carries a consumption, quantity or odometer warning: what the chart marks.
    bool flagged = false;
};

// One plate and ERP material over the report's period.
struct ConsumptionRow {
    QString plate;   // without blanks
    QString vehicle; // the ERP's vehicle of the plate; empty when none
    qint64 material = 0;
    QString materialName;
    ConsumptionUnit unit = ConsumptionUnit::KmPerLitre;
    int supplies = 0;
    double litres = 0;
    double distance = 0;           // km or hours of the supplies that have a consumption
    std::optional<double> average; // over the supplies that have a consumption
    std::optional<double> median;  // of their consumptions
    int warnings = 0;              // supplies with any of the fuel warnings
    std::vector<ConsumptionPoint> points;

    // How far the average is from the median on the side that loses fuel: below 1 is worse (less km/l, or
    // more l/h, than usual). None without both.
    std::optional<double> ratio() const;
};

// Consumption per plate and ERP material of a company's supplies over a period, across the imports that are
// not cancelled, with the fuel warnings each supply would carry; the worst ratio of average to median first.
class ConsumptionReport {
public:
    static std::vector<ConsumptionRow> read(int company, const QDateTime& from, const QDateTime& to);
    // The rows' order: the worst ratio first, rows without one last, then by plate and material.
    static void sort(std::vector<ConsumptionRow>& rows);
};

} // namespace epta
