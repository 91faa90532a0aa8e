#pragma once

#include <QDateTime>

namespace platform::db {

// Date-times are stored as Julian day numbers (REAL): whole days plus the fraction of the day, so day
// arithmetic in statements (a date plus 0.99999) works as on an Oracle server. Values are naive local
// date-times: no time zone is attached or converted.
double toJulianDay(const QDateTime& value);
QDateTime fromJulianDay(double julianDay);

// A stored Julian day number as the civil date's Julian day and the milliseconds since its midnight, to the
// nearest millisecond (a day fraction a hair short of midnight is the next day's midnight).
struct CivilMoment {
    qint64 day = 0;
    int msecs = 0;
};
CivilMoment civilMoment(double julianDay);

} // namespace platform::db
