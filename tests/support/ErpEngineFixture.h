#pragma once

#include "support/ErpEngineDatabase.h"

#include <gtest/gtest.h>

namespace testsupport {

// For INSTANTIATE_TEST_SUITE_P: every engine, each test named after its engine.
inline auto allErpEngines() {
    return ::testing::Values(ErpEngine::Embedded, ErpEngine::SqliteOdbc, ErpEngine::Server);
}
inline std::string erpEngineTestName(const ::testing::TestParamInfo<ErpEngine>& info) {
    return nameOf(info.param);
}

// A suite run once per engine, on the ERP's database of ErpEngineDatabase: the schema only, unless the suite
// asks for the demo data set.
class ErpEngineFixture : public ::testing::TestWithParam<ErpEngine>, protected ErpEngineDatabase {
protected:
    void SetUp() override { open(GetParam(), dataSet()); }
    void TearDown() override { close(); }
    virtual erpdb::DataSet dataSet() const { return erpdb::DataSet::Empty; }
};

} // namespace testsupport
