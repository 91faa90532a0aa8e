#include "WorkstationSettings.h"

#include "platform/db/RegionalSettings.h"
#include "platform/db/Session.h"

#include <QtGlobal>

namespace shared {

void WorkstationSettings::applyRegional(platform::db::RegionalSettings& settings) {
    settings.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    settings.decimalSeparator = QLatin1Char(',');
    settings.codePage = "Windows-1252";
    const QString separator = qEnvironmentVariable("EPTA_DECIMAL_SEPARATOR");
    if (separator.size() == 1)
        settings.decimalSeparator = separator.at(0);
    const QByteArray page = qgetenv("EPTA_CODE_PAGE");
    if (!page.isEmpty())
        settings.codePage = page;
}

void WorkstationSettings::install() {
    // The process's session stays the way to the connection: the data-access layer binds a dataset that names
    // no connection to the session's default, and the integration's datasets name none.
    platform::db::Session::defaultSession().setDefaultDatabaseName(databaseName());
    applyRegional(platform::db::RegionalSettings::current());
}

} // namespace shared
