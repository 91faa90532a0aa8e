#pragma once

#include "JulianDay.h"

#include <QDateTime>
#include <array>
#include <limits>
#include <memory>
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

    // Whether a day (a Julian day number) is one of those Qt converts through the C library both ways, from
    // the day after its clock begins to the last whole year of a 32-bit clock.
    static bool coversDay(qint64 day);
    // The day's offset from UTC (local minus UTC, ms) when it holds from its first to its last millisecond,
    // as the C library's zone rules give it, which is what a local QDateTime of that day gets: none on a day
    // the clocks change on and on a day coversDay leaves out. Asks the library for two or three moments from
    // UTC, its cheap way; making QDateTimes of the day's first and last moments would ask for the day's
    // clock times, its search. `guess`, an offset the day probably has (a nearby day's), saves one of them.
    static std::optional<qint64> wholeDayOffset(qint64 day, qint64 guess = 0);

private:
    // The day's offset (local minus UTC, ms), when it holds for the whole day.
    std::optional<qint64> offsetOf(qint64 day);

    // What is known of a day, in a table of its own indexed by the day: one allocation when the first
    // date-time is read, none per row, and more than a year of days without two sharing a place. Most
    // statements read no date-time (or none at all), so the table is not made with the reader: making and
    // clearing its 8 KiB for every run of a statement cost more than the small statements themselves.
    struct Day {
        qint64 day = std::numeric_limits<qint64>::min(); // none yet
        qint32 offset = 0;
        bool whole = false; // the offset holds for the whole day
    };
    static constexpr int kDays = 512;
    std::unique_ptr<std::array<Day, kDays>> m_days;
    qint64 m_lastOffset = 0; // the last whole day's, the next one's likely offset
};

} // namespace platform::db
