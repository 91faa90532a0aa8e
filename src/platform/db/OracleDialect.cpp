/*
 * Passes each statement on unchanged and only marks whether it is an anonymous block, judged by
 * its first significant token.
 */
#include "OracleDialect.h"

#include "SqlTokenizer.h"

namespace platform::db {

bool OracleDialect::isBlock(const QString& sql) {
    for (const SqlToken& token : SqlTokenizer::tokenize(sql)) {
        if (!token.isSignificant())
            continue;
        return token.isWord(QLatin1String("BEGIN")) || token.isWord(QLatin1String("DECLARE"));
    }
    return false;
}

// The answer refers to m_last, which the next call overwrites.
const TranslatedStatement& OracleDialect::translate(const QString& oracleSql) {
    m_last.kind =
        isBlock(oracleSql) ? TranslatedStatement::Kind::ServerBlock : TranslatedStatement::Kind::Plain;
    m_last.sql = oracleSql;
    return m_last;
}

} // namespace platform::db
