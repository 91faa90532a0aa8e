#pragma once

#include "erpdb/DataSetBuilder.h"
#include "platform/widgets/MessageBoxes.h"
#include "shared/LibraryContext.h"
#include "shared/TDataModule_Library.h"
#include "support/QtPrinters.h"
#include "support/StatementLog.h"
#include "support/TempDir.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

struct sqlite3;

namespace testsupport {

// The library as a host starts it: a fresh ERP database file (schema only; a test adds its rows through
// `data`), the library's context made the library's, its data module attached to the host's connection
// (so screens find "Data_Base" and the language dispatcher), every statement it runs traced in `log`, message
// boxes answered from a script in `boxes`, and every error that reaches the application's handler collected
// in `errors` instead of shown.
class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the library's context and attaches its data module to `handle`, for a test that opens a
    // database of its own instead of calling SetUp (the handle must outlive TearDown).
    void attachLibrary(sqlite3* handle);

    TempDir dir;
    std::unique_ptr<erpdb::DataSetBuilder> data;
    // A test registers the dialogs its screens open here.
    std::unique_ptr<shared::LibraryContext> libraryContext;
    shared::TDataModule_Library* module = nullptr; // the context's
    StatementLog log;
    platform::widgets::ScriptedMessageBoxes boxes;
    QStringList errors;
};

} // namespace testsupport
