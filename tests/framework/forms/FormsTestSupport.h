#pragma once

#include "support/LibraryFixture.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace formstest {

// The library's fixture with a few cost objects and vehicles.
class FormsFixture : public testsupport::LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        data->costObject(100, QStringLiteral("FROTA PESADA"))
            .costObject(101, QStringLiteral("ADMINISTRAÇÃO"))
            .costObject(102, QStringLiteral("MÁQUINAS"));
        data->vehicle(1, QStringLiteral("ABC 1234"), 100).vehicle(2, QStringLiteral("XYZ 9876"), 100);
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
};

} // namespace formstest
