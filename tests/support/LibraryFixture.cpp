#include "LibraryFixture.h"

#include "platform/widgets/Application.h"
#include "shared/LibraryObjects.h"

namespace testsupport {

void LibraryFixture::SetUp() {
    data = std::make_unique<erpdb::DataSetBuilder>(dir.path(QStringLiteral("erp.db")));
    attachLibrary(data->handle());
}

void LibraryFixture::attachLibrary(sqlite3* handle) {
    // No translation file in that folder: the screens keep their own texts.
    module = std::make_unique<shared::TDataModule_Library>(dir.path(QStringLiteral("sem-ini")));
    module->Database1.attach({QStringLiteral("sqlite3"), handle});
    module->Database1.setTraceHandler(log.handler());
    shared::DataModule_Library = module.get();
    platform::widgets::Application::instance().setExceptionHandler(
        [this](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });
}

void LibraryFixture::TearDown() {
    platform::widgets::Application::instance().clearExceptionHandler();
    shared::DataModule_Library = nullptr;
    // The host's connection outlives the library's hold on it.
    module.reset();
    data.reset();
}

} // namespace testsupport
