#pragma once

#include "support/ErpFixture.h"

#include <QDir>
#include <QString>

namespace reporttest {

// Where tests leave the page images of the reports for a person to look at.
inline QString pageImagePath(const QString& name) {
    const QString folder = qEnvironmentVariableIsEmpty("EPTA_SCREENSHOT_DIR")
                               ? QStringLiteral(EPTA_SCREENSHOT_DIR)
                               : qEnvironmentVariable("EPTA_SCREENSHOT_DIR");
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}

// Adds a row to the accounting inconsistency table through the test's own connection.
inline void addInconsistency(erpdb::DataSetBuilder& data, int company, int key, const QString& kind,
                             const QString& document, const QString& description) {
    QString quoted = description;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    data.connection().exec(
        QStringLiteral(
            "INSERT INTO \"VELDA_FIS.INCONSISTENCIA_CONTABILIZACAO\" (CODIGO_EMPRESA, DATA, CHAVE, "
            "ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (%1, 2460660.5, %2, '%3', '%4', '%5')")
            .arg(company)
            .arg(key)
            .arg(kind, document, quoted));
}

} // namespace reporttest
