#include "JulianDay.h"

#include <cmath>

namespace platform::db {

namespace {
constexpr qint64 kMsecsPerDay = 86400000;
}

double toJulianDay(const QDateTime& value) {
    // A Julian day starts at noon: midnight of a civil date is that date's number minus one half.
    return double(value.date().toJulianDay()) - 0.5 +
           double(value.time().msecsSinceStartOfDay()) / kMsecsPerDay;
}

CivilMoment civilMoment(double julianDay) {
    const double shifted = julianDay + 0.5;
    qint64 day = qint64(std::floor(shifted));
    qint64 msecs = std::llround((shifted - double(day)) * kMsecsPerDay);
    if (msecs >= kMsecsPerDay) {
        ++day;
        msecs -= kMsecsPerDay;
    }
    return {day, int(msecs)};
}

QDateTime fromJulianDay(double julianDay) {
    const CivilMoment moment = civilMoment(julianDay);
    return QDateTime(QDate::fromJulianDay(moment.day), QTime::fromMSecsSinceStartOfDay(moment.msecs));
}

} // namespace platform::db
