#pragma once

#include <QString>

namespace platform::db {
class RegionalSettings;
}

namespace shared {

// What the library hands the platform layer at start-up: the name of its connection, which datasets use
// when they name none, and the workstation's regional settings for reading supply files.
class WorkstationSettings {
public:
    // The connection the host hands over and every statement of the library runs on.
    static QString databaseName() { return QStringLiteral("Data_Base"); }

    // The library's regional defaults (dates dd/mm/yyyy, decimal comma, Windows-1252 for files without
    // a byte-order mark), then EPTA_DECIMAL_SEPARATOR (one character) and EPTA_CODE_PAGE (a code page
    // name such as "ISO-8859-15") from the environment over them; what is not set keeps the default.
    static void applyRegional(platform::db::RegionalSettings& settings);

    // Both of the above on the process-wide objects.
    static void install();
};

} // namespace shared
