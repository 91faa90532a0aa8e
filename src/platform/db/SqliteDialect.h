#pragma once

#include "SqlDialect.h"
#include "SqlTranslator.h"

namespace platform::db {

// The embedded engine reached through its ODBC driver: the statements go through the embedded dialect's
// translator (quoted "SCHEMA.OBJECT" names, routines, blocks split into steps), with the schema names the
// database lists in its SQL_DIALECT_SCHEMA table.
class SqliteDialect : public SqlDialect {
public:
    QString name() const override { return QStringLiteral("SQLite"); }
    void load(const CatalogQuery& query) override;
    const TranslatedStatement& translate(const QString& oracleSql) override;
    bool isEmbedded() const override { return true; }

    SqlTranslator& translator() { return m_translator; }

private:
    SqlTranslator m_translator;
};

} // namespace platform::db
