#include "SqliteDialect.h"

namespace platform::db {

void SqliteDialect::load(const CatalogQuery& query) {
    // A database without the table simply has no schema names to translate.
    m_translator.setSchemas(query(QStringLiteral("SELECT NAME FROM SQL_DIALECT_SCHEMA")));
}

const TranslatedStatement& SqliteDialect::translate(const QString& oracleSql) {
    return m_translator.translate(oracleSql);
}

} // namespace platform::db
