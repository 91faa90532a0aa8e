#pragma once

#include "erpdb/DataSetBuilder.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/MessageBoxes.h"
#include "shared/LibraryObjects.h"
#include "shared/TDataModule_Library.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace searchtest {

// The lookup statement of the integration's material button.
inline const QString kMaterials = QStringLiteral(
    "SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM VELDA_MAT.MATERIAL WHERE SITUACAO = 'D' "
    "ORDER BY NOME");

// A fresh ERP database with a few materials, the library's data module attached to it as in the product,
// every statement traced and every error that escapes a handler recorded instead of shown.
class SearchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::make_unique<erpdb::DataSetBuilder>(dir.path(QStringLiteral("erp.db")));
        data->material(1001, QStringLiteral("ÓLEO DIESEL S10"))
            .material(1002, QStringLiteral("ÓLEO DIESEL S500"))
            .material(1008, QStringLiteral("ÓLEO DIESEL ADITIVADO"))
            .material(1003, QStringLiteral("GASOLINA COMUM"))
            .material(1004, QStringLiteral("ARLA 32"))
            .material(1005, QStringLiteral("GRAXA D'ÁGUA"))
            .material(1006, QStringLiteral("Óleo lubrificante"))
            .material(1007, QStringLiteral("ÓLEO VELHO"), QStringLiteral("I"));
        module = std::make_unique<shared::TDataModule_Library>(dir.path(QString()));
        module->Database1.attach({QStringLiteral("sqlite3"), data->handle()});
        module->Database1.setTraceHandler([this](const QString& sql, const platform::db::ParamList& params) {
            QStringList values;
            for (int i = 0; i < params.count(); ++i)
                values << params.at(i).name() + QLatin1Char('=') + params.at(i).value().toString();
            statements << sql;
            statementParams << values;
        });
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

    // The statements that read rows, as the driver saw them.
    QStringList selects() const {
        QStringList out;
        for (const QString& s : statements)
            if (s.startsWith(QLatin1String("SELECT * FROM (")))
                out << s;
        return out;
    }

    // Values of one column over every row of a dataset, as texts.
    static QStringList column(const platform::db::Query& query, int field) {
        QStringList out;
        for (int row = 0; row < query.recordCount(); ++row)
            out << query.valueAt(row, field).toString();
        return out;
    }

    testsupport::TempDir dir;
    std::unique_ptr<erpdb::DataSetBuilder> data;
    std::unique_ptr<shared::TDataModule_Library> module;
    platform::widgets::ScriptedMessageBoxes boxes;
    QStringList statements;
    QList<QStringList> statementParams;
    QStringList errors;
};

} // namespace searchtest
