#pragma once

#include "JulianDay.h"

#include <QDateTime>
#include <array>
#include <limits>
#include <optional>

namespace platform::db {

// Local date-times from stored Julian day numbers, the time zone consulted once per day rather than for
// every value. Making a local QDateTime from its date and time asks the C library's mktime for the offset
// from UTC, a search over the zone's rules; a statement reading a year of supplies makes one per row. Within
// a day whose offset is the same at its first and its last millisecond, a moment is made from its UTC
// milliseconds instead, which needs only the cheaper conversion from UTC; a day the clocks change on (and a
// day outside the years the C library's zone rules are used for in both directions) is made as
// fromJulianDay makes it. Either way the value is fromJulianDay's, its time zone, offset and daylight time
// included.
//
// Keeps what it learnt of each day: one per run of a statement, not across a change of the time zone.
class LocalDateTimes {
public:
    QDateTime fromJulianDay(double julianDay);

private:
    // The day's offset (local minus UTC, ms), when it holds for the whole day.
    std::optional<qint64> offsetOf(qint64 day);
    static std::optional<qint64> wholeDayOffset(qint64 day);

    // What is known of a day, in a table of its own indexed by the day: it takes no memory from the heap
    // while a statement's rows are read, and holds more than a year of days without two sharing a place.
    struct Day {
        qint64 day = std::numeric_limits<qint64>::min(); // none yet
        qint32 offset = 0;
        bool whole = false; // the offset holds for the whole day
    };
    static constexpr int kDays = 512;
    std::array<Day, kDays> m_days;
};

} // namespace platform::db
