/*
 * Converts local date-times to milliseconds by subtracting a day's cached UTC offset from the
 * clock time. msecs and daysBefore both go through offsetOf, which fills the cache, and both leave
 * to QDateTime the days without a single offset and the moments not in local time.
 */
#include "LocalMoments.h"

#include "platform/db/LocalDateTimes.h"

#include <limits>

namespace epta {

namespace {

constexpr qint64 kMsPerDay = 24LL * 3600 * 1000;
constexpr qint64 kEpochDay = 2440588; // 1970-01-01

// The clock time as if the clock were UTC, in ms since the epoch.
qint64 wallClock(const QDate& day, const QTime& time) {
    // 01:00 on 1970-01-02 gives 86400000 + 3600000 = 90000000; with an offset of -10800000 (UTC-3)
    // the callers get 100800000, which is 04:00 UTC.
    return (day.toJulianDay() - kEpochDay) * kMsPerDay + time.msecsSinceStartOfDay();
}

} // namespace

std::optional<qint64> LocalMoments::offsetOf(const QDate& day) {
    const auto known = m_offsets.constFind(day.toJulianDay());
    if (known != m_offsets.constEnd())
        return *known;
    // None outside the days Qt converts through the C library: a moment there converts through QDateTime.
    const std::optional<qint64> offset =
        platform::db::LocalDateTimes::wholeDayOffset(day.toJulianDay(), m_lastOffset);
    if (offset)
        m_lastOffset = *offset;
    // An empty answer is stored too, so a day without one offset is not examined again.
    m_offsets.insert(day.toJulianDay(), offset);
    return offset;
}

qint64 LocalMoments::msecs(const QDateTime& moment) {
    if (!moment.isValid())
        return std::numeric_limits<qint64>::min();
    if (moment.timeSpec() != Qt::LocalTime)
        return moment.toMSecsSinceEpoch();
    const QDate day = moment.date();
    if (const auto offset = offsetOf(day))
        return wallClock(day, moment.time()) - *offset;
    return moment.toMSecsSinceEpoch();
}

qint64 LocalMoments::daysBefore(const QDateTime& moment, int days) {
    if (!moment.isValid())
        return std::numeric_limits<qint64>::min();
    if (moment.timeSpec() != Qt::LocalTime)
        return moment.addDays(-days).toMSecsSinceEpoch();
    // The offset must be the earlier day's, since a clock change may lie between it and the
    // moment's own day.
    const QDate day = moment.date().addDays(-days);
    if (const auto offset = offsetOf(day); offset && day.isValid())
        return wallClock(day, moment.time()) - *offset;
    return moment.addDays(-days).toMSecsSinceEpoch();
}

} // namespace epta
