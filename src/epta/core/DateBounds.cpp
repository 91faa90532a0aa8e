#include "DateBounds.h"

namespace epta {

namespace {

// 0.99999 of a day, to the millisecond (86400000 * 0.99999).
constexpr int kDayEndMsecs = 86399136;

// `moment` moved by `msecs` on the wall clock. Stored date-times carry no time zone, so the move is made on
// the date and time alone: a change of summer time never shifts it by an hour.
QDateTime moved(const QDateTime& moment, qint64 msecs) {
    if (!moment.isValid())
        return {};
    const QDateTime naive = QDateTime(moment.date(), moment.time(), Qt::UTC).addMSecs(msecs);
    return QDateTime(naive.date(), naive.time());
}

} // namespace

QDateTime DateBounds::endOfDay(const QDate& day) {
    if (!day.isValid())
        return {};
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(kDayEndMsecs));
}

QDateTime DateBounds::sameMomentFrom(const QDateTime& moment) {
    return moved(moment, -kSameMomentMsecs);
}

QDateTime DateBounds::sameMomentTo(const QDateTime& moment) {
    return moved(moment, kSameMomentMsecs);
}

} // namespace epta
