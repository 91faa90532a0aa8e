/*
 * Rebuilds a statement token by token, swapping each bind parameter for `?` and listing its name
 * in the same step, so marker n always pairs with name n.
 */
#include "PositionalMarkers.h"

#include "SqlTokenizer.h"

namespace platform::db {

PositionalMarkers PositionalMarkers::from(const QString& namedSql) {
    PositionalMarkers result;
    result.sql.reserve(namedSql.size());
    for (const SqlToken& token : SqlTokenizer::tokenize(namedSql)) {
        if (token.kind == SqlToken::Kind::BindParameter) {
            result.sql += QLatin1Char('?');
            result.names << token.text.mid(1).toString().toUpper();
        } else {
            result.sql += token.text;
        }
    }
    return result;
}

} // namespace platform::db
