#include "LocalZone.h"

#include <QFileInfo>
#include <QtGlobal>
#include <ctime>

namespace platform::db {

bool LocalZone::pin() {
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return false;
    // The leading colon names a file, the same one the library reads when TZ is not set.
    qputenv("TZ", ":/etc/localtime");
    tzset();
    return true;
}

} // namespace platform::db
