#include "LocalMoments.h"

#include "platform/db/LocalDateTimes.h"

#include <limits>

namespace epta {

namespace {

constexpr qint64 kMsPerDay = 24LL * 3600 * 1000;
constexpr qint64 kEpochDay = 2440588; // 1970-01-01

qint64 wallClock(const QDate& day, const QTime& time) {
    return day.toJulianDay() * kMsPerDay + time.msecsSinceStartOfDay();
}

} // namespace

std::optional<qint64> LocalMoments::offsetOf(const QDate& day) {
    const auto known = m_offsets.constFind(day.toJulianDay());
    if (known != m_offsets.constEnd())
        return *known;
    if (platform::db::LocalDateTimes::coversDay(day.toJulianDay())) {
        // The wall clock here counts from the first Julian day, not from 1970.
        const std::optional<qint64> utc =
            platform::db::LocalDateTimes::wholeDayOffset(day.toJulianDay(), m_lastOffset);
        if (utc)
            m_lastOffset = *utc;
        const std::optional<qint64> offset =
            utc ? std::optional<qint64>(*utc + kEpochDay * kMsPerDay) : std::nullopt;
        m_offsets.insert(day.toJulianDay(), offset);
        return offset;
    }
    // Outside those days Qt converts a moment by its own rules: the day's, through QDateTime.
    const QTime first(0, 0);
    const QTime last(23, 59, 59, 999);
    const QDateTime dayFirst(day, first);
    const QDateTime dayLast(day, last);
    // A day that begins in a clock time the change skipped is a day of change too.
    std::optional<qint64> offset;
    if (dayFirst.isValid() && dayLast.isValid()) {
        const qint64 atFirst = wallClock(day, first) - dayFirst.toMSecsSinceEpoch();
        if (wallClock(day, last) - dayLast.toMSecsSinceEpoch() == atFirst)
            offset = atFirst;
    }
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
    const QDate day = moment.date().addDays(-days);
    if (const auto offset = offsetOf(day); offset && day.isValid())
        return wallClock(day, moment.time()) - *offset;
    return moment.addDays(-days).toMSecsSinceEpoch();
}

} // namespace epta
