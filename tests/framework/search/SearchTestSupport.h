#pragma once

#include "platform/db/Query.h"
#include "support/LibraryFixture.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace searchtest {

// The lookup statement of the integration's material button.
inline const QString kMaterials = QStringLiteral(
    "SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM VELDA_MAT.MATERIAL WHERE SITUACAO = 'D' "
    "ORDER BY NOME");

// The library's fixture with a few materials.
class SearchFixture : public testsupport::LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        data->material(1001, QStringLiteral("ÓLEO DIESEL S10"))
            .material(1002, QStringLiteral("ÓLEO DIESEL S500"))
            .material(1008, QStringLiteral("ÓLEO DIESEL ADITIVADO"))
            .material(1003, QStringLiteral("GASOLINA COMUM"))
            .material(1004, QStringLiteral("ARLA 32"))
            .material(1005, QStringLiteral("GRAXA D'ÁGUA"))
            .material(1006, QStringLiteral("Óleo lubrificante"))
            .material(1007, QStringLiteral("ÓLEO VELHO"), QStringLiteral("I"));
    }

    // The statements that read rows, as the driver saw them.
    QStringList selects() const {
        QStringList out;
        for (const QString& s : log.sqls())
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
};

} // namespace searchtest
