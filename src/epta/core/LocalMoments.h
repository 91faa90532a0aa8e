#pragma once

#include <QDateTime>
#include <QHash>
#include <optional>

namespace epta {

// Local date-times as ms since the epoch, the time zone consulted once per day rather than at every
// conversion: converting a local QDateTime asks the C library's mktime, which looks at the zone's file
// again each time, and a report converts hundreds of thousands of moments.
//
// A day whose offset from UTC is the same at its first and its last millisecond converts by that offset
// (platform::db::LocalDateTimes::wholeDayOffset's); a day the clocks change on, or one that offset leaves
// out, converts each moment through QDateTime.
class LocalMoments {
public:
    // `moment` in ms since the epoch, as QDateTime::toMSecsSinceEpoch; an invalid moment before every valid
    // one (the lowest number).
    qint64 msecs(const QDateTime& moment);
    // The same clock time `days` days earlier (QDateTime::addDays(-days)), in ms since the epoch.
    qint64 daysBefore(const QDateTime& moment, int days);

private:
    // The day's offset from UTC (local minus UTC, ms), when it holds for the whole day.
    std::optional<qint64> offsetOf(const QDate& day);

    QHash<qint64, std::optional<qint64>> m_offsets; // julian day -> offset
    qint64 m_lastOffset = 0;                        // from UTC, the last whole day's: the next one's likely
};

} // namespace epta
