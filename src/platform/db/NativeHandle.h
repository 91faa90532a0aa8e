#pragma once

#include <QString>

namespace platform::db {

// What a host hands over: the name of the client API the handle belongs to and the handle itself.
// Driver::find picks the driver by that name: "sqlite3" (a sqlite3*) or "odbc" (a connected SQLHDBC).
struct NativeHandle {
    QString clientApi;
    void* handle = nullptr;
};

} // namespace platform::db
