#pragma once

#include "TranslatedStatement.h"
#include "ViewWrites.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform::db {

// Turns statements written in the Oracle dialect into the embedded engine's SQL. It works on
// tokens, so string literals, quoted names and comments are never touched. What it does not know is
// passed on unchanged: the engine's own error then reaches the user.
class SqlTranslator {
public:
    // Schema names (compared without regard to case) whose objects are stored as one quoted name
    // "SCHEMA.OBJECT". Changing them forgets every cached translation.
    void setSchemas(const QStringList& schemaNames);
    QStringList schemas() const;
    // Views whose writes that leave their column apart alone go to their own table (see ViewWrites);
    // applied to every plain statement. Changing them forgets every cached translation.
    void setViewWrites(const ViewWrites& writes);

    // The translation of `oracleSql`; computed once per distinct text and cached. The reference stays
    // valid until the cache is cleared (setSchemas, clearCache, or a new text past the cache's limit):
    // copy what is needed before translating anything else.
    const TranslatedStatement& translate(const QString& oracleSql);

    // Without the cache (tests, diagnostics).
    TranslatedStatement translateUncached(const QString& oracleSql) const;

    void clearCache() { m_cache.clear(); }

    static constexpr int kMaxCachedTranslations = 4096;

private:
    QSet<QString> m_schemas; // upper case
    ViewWrites m_viewWrites;
    // Held by pointer so that a returned reference survives the hash growing.
    QHash<QString, std::shared_ptr<const TranslatedStatement>> m_cache;
};

} // namespace platform::db
