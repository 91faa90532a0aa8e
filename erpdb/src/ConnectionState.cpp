/*
 * Gives each connection its own clock; an offset of 0.5 puts it twelve hours ahead.
 */
#include "ConnectionState.h"

#include "Sqlite.h"

#include <QDateTime>

namespace erpdb::detail {

double ConnectionState::sysdate() const {
    return toJulianDay(QDateTime::currentDateTime()) + clockOffsetDays;
}

} // namespace erpdb::detail
