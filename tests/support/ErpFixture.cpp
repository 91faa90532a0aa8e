#include "ErpFixture.h"

namespace testsupport {

void ErpFixture::SetUp() {
    data = std::make_unique<erpdb::DataSetBuilder>(dir.path(QStringLiteral("erp.db")));
    db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
    db->attach({QStringLiteral("sqlite3"), data->handle()});
    db->setTraceHandler(log.handler());
}

void ErpFixture::TearDown() {
    // The host's connection outlives the library's hold on it.
    db.reset();
    data.reset();
}

} // namespace testsupport
