/*
 * Looks up drivers by client API name in one fixed list, which also supplies the names for error
 * messages, and reads values out of "NAME=value" lines.
 */
#include "Driver.h"

#include "OdbcDriver.h"
#include "SqliteDriver.h"

#include <array>

namespace platform::db {

namespace {

// Every driver of the layer. A new one goes here.
std::array<Driver*, 2> drivers() {
    return {&SqliteDriver::instance(), &OdbcDriver::instance()};
}

} // namespace

Driver* Driver::find(const QString& clientApi) {
    for (Driver* driver : drivers())
        if (driver->clientApi().compare(clientApi, Qt::CaseInsensitive) == 0)
            return driver;
    return nullptr;
}

QStringList Driver::clientApis() {
    QStringList names;
    for (Driver* driver : drivers())
        names << driver->clientApi();
    return names;
}

QString paramValue(const QStringList& params, const QString& name) {
    for (const QString& line : params) {
        // Only the first "=" splits the line, so "A=b=c" gives "b=c" for A. The first matching
        // line wins, and blanks around the name or value are kept.
        const int eq = int(line.indexOf(QLatin1Char('=')));
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return {};
}

} // namespace platform::db
