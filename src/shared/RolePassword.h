#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace shared {

// The password of the database role VELDA_USER, needed only when the library opens a connection itself.
// It is a setting of the deployment, never part of the library: either the environment variable
// EPTA_ROLE_PASSWORD, or the file named by EPTA_ROLE_PASSWORD_FILE, which only its owner may read.
//
// The password ends up inside the SET ROLE statement (the role cannot take a bound parameter), so only
// upper-case letters A to Z and digits are accepted: no value from outside can change what the statement
// does. Messages never carry the password or any part of it.
class RolePassword {
public:
    static constexpr const char* kVariable = "EPTA_ROLE_PASSWORD";
    static constexpr const char* kFileVariable = "EPTA_ROLE_PASSWORD_FILE";

    // Reads and checks the password from the process's environment; raises a GeneralError with a
    // Portuguese message when it is missing, unreadable, exposed or malformed.
    static QString load();
    static QString fromEnvironment(const QProcessEnvironment& environment);

    // Raises a GeneralError unless `password` is one or more characters A to Z or 0 to 9.
    static void check(const QString& password, const QString& origin);

private:
    static QString readFile(const QString& path);
};

} // namespace shared
