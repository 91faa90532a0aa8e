#pragma once

#include "Driver.h"

#include <functional>

struct sqlite3;

namespace platform::db {

// The embedded engine's driver: client API "sqlite3", the handle a sqlite3*. A connection opened here
// names its file in the "SERVER NAME" parameter, runs in WAL mode with a busy timeout, and gets the
// installed initializer (the database's server-side routines, for instance) before any statement.
class SqliteDriver : public Driver {
public:
    static SqliteDriver& instance();

    QString clientApi() const override { return QStringLiteral("sqlite3"); }
    std::unique_ptr<Connection> attach(void* handle) override;
    std::unique_ptr<Connection> open(const QStringList& params) override;

    // What a connection opened here needs before use; a failing initializer closes it again.
    void setConnectionInitializer(std::function<void(sqlite3*)> initializer) {
        m_initializer = std::move(initializer);
    }

private:
    SqliteDriver() = default;

    std::function<void(sqlite3*)> m_initializer;
};

} // namespace platform::db
