#pragma once

#include <QString>
#include <optional>

namespace shared {

// The clerk's wording of a MariaDB server's own errors, in the same words the embedded database uses for the
// same faults: a duplicate key, a foreign key, a value too long, a required column left empty, a lock wait
// that timed out, a deadlock, the connection lost. MariaDB's messages name the column or the key but not the
// table, nor a column's width, so the wording says what the message names.
class ServerErrorWording {
public:
    // The wording of `raw` when it is one of those errors; nothing otherwise.
    static std::optional<QString> word(const QString& raw);
    // Whether `raw` says the connection to the server was lost (the server stopped or was killed, the
    // network failed): then no statement can run on it, the wording included.
    static bool isConnectionLost(const QString& raw);
    // Why the server refused a new connection, when `raw` (the driver's text) says: a login or password it
    // does not accept, a database that does not exist or the login may not use, no server answering at the
    // address. Nothing otherwise.
    static std::optional<QString> wordRefusedConnection(const QString& raw);
};

} // namespace shared
