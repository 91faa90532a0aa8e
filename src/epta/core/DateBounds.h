#pragma once

#include <QDate>
#include <QDateTime>

namespace epta {

// The bounds our statements compare dates with, computed here and bound as parameters. A date plus a
// number is a number of days on Oracle and on the embedded database but a number of seconds on MariaDB,
// so no statement adds to a date: each compares plain date-times, and every engine compares the same
// instants.
class DateBounds {
public:
    // A supply's moment is kept to the second; half a second either way absorbs the conversions, so a
    // stored moment within this distance of a line's moment is the same moment.
    static constexpr qint64 kSameMomentMsecs = 500;

    // The last instant of a period that ends on `day`: the day plus 0.99999 of a day (23:59:59.136), so an
    // import created at 23:59:59 of the final date is listed. Invalid for an invalid day (nothing listed).
    static QDateTime endOfDay(const QDate& day);
    // The first and the last instant still taken for `moment` (half a second before and after it). Invalid
    // for an invalid moment.
    static QDateTime sameMomentFrom(const QDateTime& moment);
    static QDateTime sameMomentTo(const QDateTime& moment);
};

} // namespace epta
