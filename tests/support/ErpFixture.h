#pragma once

#include "erpdb/DataSetBuilder.h"
#include "platform/db/Database.h"
#include "support/QtPrinters.h"
#include "support/StatementLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// A fresh ERP database file with the schema only, the host's connection on it (the builder's), and a
// "Data_Base" of its own attached to that handle with its statements traced; for the rules and statements
// that need no data module.
class ErpFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir dir;
    std::unique_ptr<erpdb::DataSetBuilder> data;
    std::unique_ptr<platform::db::Database> db;
    StatementLog log;
};

} // namespace testsupport
