/*
 * Gives widget tests an open path from a table to a widget: a query with cached updates, the
 * statements that write its changes back, and a data source to bind to. Errors that reach the
 * application's handler are collected as text, so a test can check them. SetUp configures the
 * query but leaves opening it to the test, and TearDown undoes the links in reverse.
 */
#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/widgets/Application.h"
#include "support/DbFixture.h"

#include <QApplication>
#include <QStringList>

namespace testsupport {

// The database fixture with the item list open in a writable dataset (cached updates) behind a data
// source, and the application's error handler recording what it is given.
class WidgetsDbFixture : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        q.setName(QStringLiteral("qryItem"));
        q.sql().add(QStringLiteral("SELECT ID, NOME, PRECO, DATA, OBS FROM APP.ITEM"));
        q.sql().add(QStringLiteral("ORDER BY ID"));
        upd.insertSql().setText(QStringLiteral("INSERT INTO APP.ITEM (ID, NOME, PRECO, DATA, OBS)\n"
                                               "VALUES (:ID, :NOME, :PRECO, :DATA, :OBS)"));
        // Rows are found by :OLD_ID and the key is not among the columns set, so an update leaves
        // ID as it was.
        upd.modifySql().setText(QStringLiteral("UPDATE APP.ITEM SET NOME = :NOME, PRECO = :PRECO,\n"
                                               " DATA = :DATA, OBS = :OBS WHERE ID = :OLD_ID"));
        upd.deleteSql().setText(QStringLiteral("DELETE APP.ITEM WHERE ID = :OLD_ID"));
        q.setUpdateObject(&upd);
        q.setCachedUpdates(true);
        ds.setDataSet(&q);
        // The handler holds this fixture's address while the application object outlives it, which
        // is why TearDown clears it first.
        platform::widgets::Application::instance().setExceptionHandler(
            [this](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    }

    void TearDown() override {
        platform::widgets::Application::instance().clearExceptionHandler();
        // Detached before the query closes, so bound widgets are not told of the closing.
        ds.setDataSet(nullptr);
        q.close();
        DbFixture::TearDown();
    }

    // Runs the events already waiting, for work that widgets put off to the event loop.
    static void settle() { QApplication::processEvents(); }

    platform::db::Query q;
    platform::db::UpdateSql upd;
    platform::db::DataSource ds;
    QStringList errors;
};

} // namespace testsupport
