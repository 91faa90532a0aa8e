#include "LibraryFixture.h"

#include "platform/widgets/Application.h"

namespace testsupport {

void LibraryFixture::SetUp() {
    data = std::make_unique<erpdb::DataSetBuilder>(dir.path(QStringLiteral("erp.db")));
    attachLibrary(data->handle());
}

void LibraryFixture::attachLibrary(sqlite3* handle) {
    // No translation file in that folder: the screens keep their own texts.
    libraryContext = std::make_unique<shared::LibraryContext>(dir.path(QStringLiteral("sem-ini")));
    libraryContext->makeLibrary();
    module = &libraryContext->dataModule();
    module->Database1.attach({QStringLiteral("sqlite3"), handle});
    module->Database1.setTraceHandler(log.handler());
    platform::widgets::Application::instance().setExceptionHandler(
        [this](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });
}

void LibraryFixture::TearDown() {
    platform::widgets::Application::instance().clearExceptionHandler();
    // The host's connection outlives the library's hold on it.
    module = nullptr;
    libraryContext.reset();
    data.reset();
}

} // namespace testsupport
