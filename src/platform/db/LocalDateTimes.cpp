#include "LocalDateTimes.h"

#include <cstdlib>
#include <ctime>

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

bool LocalDateTimes::coversDay(qint64 day) {
    return day >= kFirstDay && day <= kLastDay;
}

namespace {

// A date as the C library's local time holds it.
struct CivilDate {
    int year = 0, month = 0, day = 0;
};

// Whether the C library's local time is that date and clock time.
bool isClock(const std::tm& local, const CivilDate& date, int hour, int minute, int second) {
    return local.tm_year + 1900 == date.year && local.tm_mon + 1 == date.month && local.tm_mday == date.day &&
           local.tm_hour == hour && local.tm_min == minute && local.tm_sec == second;
}

} // namespace

std::optional<qint64> LocalDateTimes::wholeDayOffset(qint64 day, qint64 guess) {
    if (!coversDay(day))
        return std::nullopt;
    CivilDate date;
    QDate::fromJulianDay(day).getDate(&date.year, &date.month, &date.day);
    const qint64 wallFirst = (day - kEpochDay) * 86400; // the day's first second as if the clock were UTC
    // The offset in force at the day's first second: a guess, then the offset in force at the guess.
    std::tm local{};
    long offset = long(guess / 1000);
    bool settled = false;
    for (int attempt = 0; attempt < 3 && !settled; ++attempt) {
        const std::time_t at = std::time_t(wallFirst - offset);
        if (!localtime_r(&at, &local))
            return std::nullopt;
        settled = local.tm_gmtoff == offset;
        offset = local.tm_gmtoff;
    }
    // A day that begins in a clock time the change skipped is a day of change too.
    if (!settled || !isClock(local, date, 0, 0, 0) || std::abs(qint64(offset)) >= 86400)
        return std::nullopt;
    // The same offset and daylight time at its last second.
    const int daylight = local.tm_isdst;
    const std::time_t last = std::time_t(wallFirst - offset + 86399);
    if (!localtime_r(&last, &local) || local.tm_gmtoff != offset || local.tm_isdst != daylight ||
        !isClock(local, date, 23, 59, 59))
        return std::nullopt;
    return qint64(offset) * 1000;
}

std::optional<qint64> LocalDateTimes::offsetOf(qint64 day) {
    if (!m_days)
        m_days = std::make_unique<std::array<Day, kDays>>();
    Day& known = (*m_days)[std::size_t(day & (kDays - 1))];
    if (known.day != day) {
        const std::optional<qint64> offset = wholeDayOffset(day, m_lastOffset);
        if (offset)
            m_lastOffset = *offset;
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
