#pragma once

#include "erpdb/DataSetBuilder.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/MessageBoxes.h"
#include "shared/LibraryObjects.h"
#include "shared/SharedTestSupport.h"
#include "shared/TDataModule_Library.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace formstest {

// A fresh ERP database with a few cost objects, the library's data module attached to the host's
// connection as in the product (so screens find "Data_Base" and the language dispatcher), every statement
// traced, message boxes scripted, and the errors that reach the application's handler collected.
class FormsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::make_unique<erpdb::DataSetBuilder>(dir.path(QStringLiteral("erp.db")));
        data->costObject(100, QStringLiteral("FROTA PESADA"))
            .costObject(101, QStringLiteral("ADMINISTRAÇÃO"))
            .costObject(102, QStringLiteral("MÁQUINAS"));
        data->vehicle(1, QStringLiteral("ABC 1234"), 100).vehicle(2, QStringLiteral("XYZ 9876"), 100);
        module = std::make_unique<shared::TDataModule_Library>(dir.path(QString()));
        module->Database1.attach({QStringLiteral("sqlite3"), data->handle()});
        module->Database1.setTraceHandler(log.handler());
        shared::DataModule_Library = module.get();
        platform::widgets::Application::instance().setExceptionHandler(
            [this](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    }
    void TearDown() override {
        platform::widgets::Application::instance().clearExceptionHandler();
        shared::DataModule_Library = nullptr;
        module.reset();
        data.reset();
    }

    void restrict(bool noInsert, bool noUpdate, bool noDelete) {
        data->connection().setRestrictions(noInsert, noUpdate, noDelete);
    }
    QString scalar(const QString& sql) { return data->connection().scalar(sql); }
    int costObjects() {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM \"VELDA_GER.OBJETO_CUSTO\"")).toInt();
    }

    // Shows `form` and waits until it is the active window, so that focus and keys behave as on a desktop.
    static void showActive(QWidget& form) {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    static void waitActive(QWidget* form) {
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    }
    // A key pressed where the focus is, as the keyboard would deliver it.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // Types `text` into `edit` as a user would (starting the dataset's edit through the control).
    static void typeInto(QWidget* edit, const QString& text) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    testsupport::TempDir dir;
    std::unique_ptr<erpdb::DataSetBuilder> data;
    std::unique_ptr<shared::TDataModule_Library> module;
    sharedtest::StatementLog log;
    platform::widgets::ScriptedMessageBoxes boxes;
    QStringList errors;
};

} // namespace formstest
