#pragma once

#include "platform/db/Database.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

struct sqlite3;

namespace testsupport {

// A real database file with a few plain tables and the dialect's schema table (schema "APP"), a host
// handle opened on it, and the "Data_Base" connection attached to that handle.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs SQL directly on the host's handle, outside the layer.
    void raw(const char* sql);
    long long count(const char* sql);

    TempDir dir;
    sqlite3* host = nullptr;
    std::unique_ptr<platform::db::Database> db;
};

} // namespace testsupport
