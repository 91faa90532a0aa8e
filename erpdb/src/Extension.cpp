// The server side as a SQLite loadable extension, so the sqlite3 shell reaches the same routines and
// procedures as a host: `.load /path/erpdb`. Built against the system libsqlite3 the shell itself uses, so
// the engine's functions are called directly rather than through the extension API table.

#include "erpdb/ErpDb.h"

#include <cstring>
#include <exception>
#include <sqlite3.h>

extern "C" __attribute__((visibility("default"))) int sqlite3_erpdb_init(sqlite3* db, char** errorMessage,
                                                                         const sqlite3_api_routines*) {
    try {
        erpdb::installServerSide(db);
        return SQLITE_OK;
    } catch (const std::exception& error) {
        if (errorMessage)
            *errorMessage = sqlite3_mprintf("%s", error.what());
        return SQLITE_ERROR;
    }
}
