#include "LocalDateTimes.h"

#include <cstdlib>

namespace platform::db {

namespace {

constexpr qint64 kMsecsPerDay = 86400000;
// 1970-01-01, the first day of the C library's clock.
constexpr qint64 kEpochDay = 2440588;

// The days converted by their offset: those on which both of Qt's conversions are known to ask the C
// library, from the day after its clock begins to the last whole year of a 32-bit clock.
const qint64 kFirstDay = QDate(1970, 1, 2).toJulianDay();
const qint64 kLastDay = QDate(2037, 12, 31).toJulianDay();

} // namespace

std::optional<qint64> LocalDateTimes::wholeDayOffset(qint64 day) {
    if (day < kFirstDay || day > kLastDay)
        return std::nullopt;
    const QDate date = QDate::fromJulianDay(day);
    const QTime first(0, 0);
    const QTime last(23, 59, 59, 999);
    const QDateTime dayFirst(date, first);
    const QDateTime dayLast(date, last);
    // A day that begins in a clock time the change skipped is a day of change too.
    if (!dayFirst.isValid() || !dayLast.isValid())
        return std::nullopt;
    const qint64 wallFirst = (day - kEpochDay) * kMsecsPerDay;
    const qint64 offset = wallFirst - dayFirst.toMSecsSinceEpoch();
    if (wallFirst + last.msecsSinceStartOfDay() - dayLast.toMSecsSinceEpoch() != offset ||
        std::abs(offset) >= kMsecsPerDay)
        return std::nullopt;
    // The way back from UTC must land on the same clock time and the same daylight time.
    const QDateTime back = QDateTime::fromMSecsSinceEpoch(wallFirst - offset, Qt::LocalTime);
    if (back != dayFirst || back.date() != date || back.time() != first ||
        back.isDaylightTime() != dayFirst.isDaylightTime())
        return std::nullopt;
    return offset;
}

std::optional<qint64> LocalDateTimes::offsetOf(qint64 day) {
    Day& known = m_days[std::size_t(day & (kDays - 1))];
    if (known.day != day) {
        const std::optional<qint64> offset = wholeDayOffset(day);
        known.day = day;
        known.whole = offset.has_value();
        known.offset = qint32(offset.value_or(0));
    }
    return known.whole ? std::optional<qint64>(known.offset) : std::nullopt;
}

QDateTime LocalDateTimes::fromJulianDay(double julianDay) {
    const CivilMoment moment = civilMoment(julianDay);
    if (const auto offset = offsetOf(moment.day))
        return QDateTime::fromMSecsSinceEpoch(
            (moment.day - kEpochDay) * kMsecsPerDay + moment.msecs - *offset, Qt::LocalTime);
    return platform::db::fromJulianDay(julianDay);
}

} // namespace platform::db
