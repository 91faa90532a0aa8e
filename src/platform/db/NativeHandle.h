#pragma once

#include <QString>

namespace platform::db {

// What a host hands over: the name of the client API the handle belongs to and the handle itself.
// The only API this layer speaks is "sqlite3", whose handle is a sqlite3*.
struct NativeHandle {
    QString clientApi;
    void* handle = nullptr;
};

} // namespace platform::db
