#pragma once

#include "epta/core/ConsumptionReport.h"

#include <QDate>
#include <QJsonObject>
#include <QStringList>
#include <vector>

// The consumption report of `epta-host consumption`: the screen's table as aligned text for a person, or
// one JSON object for scripts and monitoring.
class ConsumptionText {
public:
    // A title line with the company and period, the columns' titles and one line per row.
    static QStringList lines(int company, const QDate& from, const QDate& to,
                             const std::vector<epta::ConsumptionRow>& rows);
    // The numbers as numbers (null when there is none), and the screen's texts beside them.
    static QJsonObject json(int company, const QDate& from, const QDate& to,
                            const std::vector<epta::ConsumptionRow>& rows);
};
