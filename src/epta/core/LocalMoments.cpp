#include "LocalMoments.h"

#include <limits>

namespace epta {

namespace {

constexpr qint64 kMsPerDay = 24LL * 3600 * 1000;

qint64 wallClock(const QDate& day, const QTime& time) {
    return day.toJulianDay() * kMsPerDay + time.msecsSinceStartOfDay();
}

} // namespace

std::optional<qint64> LocalMoments::offsetOf(const QDate& day) {
    const auto known = m_offsets.constFind(day.toJulianDay());
    if (known != m_offsets.constEnd())
        return *known;
    const QTime first(0, 0);
    const QTime last(23, 59, 59, 999);
    const qint64 atFirst = wallClock(day, first) - QDateTime(day, first).toMSecsSinceEpoch();
    const qint64 atLast = wallClock(day, last) - QDateTime(day, last).toMSecsSinceEpoch();
    const std::optional<qint64> offset = atFirst == atLast ? std::optional<qint64>(atFirst) : std::nullopt;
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
