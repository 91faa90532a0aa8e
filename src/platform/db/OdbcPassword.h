#pragma once

#include <QProcessEnvironment>
#include <QString>

// The password of an ODBC login, a setting of the machine the host runs on: the environment variable
// EPTA_ODBC_PASSWORD, or the file named by EPTA_ODBC_PASSWORD_FILE, which only its owner may read. It never
// goes on the command line (every user of the machine sees a process's arguments), and messages never carry
// it. A data source may also keep it in odbc.ini, as its driver allows; then neither setting is needed.
class OdbcPassword {
public:
    static constexpr const char* kVariable = "EPTA_ODBC_PASSWORD";
    static constexpr const char* kFileVariable = "EPTA_ODBC_PASSWORD_FILE";

    // The configured password; empty when neither setting exists. Raises std::runtime_error with a
    // Portuguese message when both exist or the file cannot be used.
    static QString fromEnvironment(const QProcessEnvironment& environment);

    // `connectionString` with the password added as PWD; unchanged when `password` is empty. The value is
    // braced, so a ';' or '=' in it stays part of the password.
    static QString addTo(const QString& connectionString, const QString& password);

    // Whether a connection string carries a password of its own (PWD= or PASSWORD=).
    static bool carriedBy(const QString& connectionString);
};
