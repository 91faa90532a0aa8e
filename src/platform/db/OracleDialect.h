#pragma once

#include "SqlDialect.h"

namespace platform::db {

// The ERP's own Oracle server: every statement goes as it is written; an anonymous block runs on the server
// as one statement.
class OracleDialect : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("Oracle"); }
    void load(const CatalogQuery&) override {}
    const TranslatedStatement& translate(const QString& oracleSql) override;
    bool releasesSavepoints() const override { return false; }

    // BEGIN or DECLARE opens an anonymous block.
    static bool isBlock(const QString& sql);

private:
    TranslatedStatement m_last;
};

} // namespace platform::db
