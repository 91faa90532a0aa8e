/*
 * Prefixes the ERP's schema names wherever they occur in a text; an empty prefix leaves the text
 * unchanged.
 */
#include "SchemaNames.h"

#include "erpdb/ServerDb.h"

#include <QRegularExpression>

namespace erpdb::detail {

SchemaNames::SchemaNames(QString prefix) : m_prefix(std::move(prefix).toUpper()) {}

QString SchemaNames::apply(const QString& text) const {
    if (m_prefix.isEmpty())
        return text;
    static const QRegularExpression names(
        QStringLiteral("\\b(%1)\\b").arg(serverSchemas().join(QLatin1Char('|'))),
        QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    // The match keeps its own case: with prefix T_, a listed velda_fro becomes T_velda_fro, which
    // a second pass skips because an underscore is no word boundary.
    result.replace(names, m_prefix + QStringLiteral("\\1"));
    return result;
}

QStringList SchemaNames::schemas() const {
    QStringList result;
    for (const QString& schema : serverSchemas())
        result << m_prefix + schema;
    return result;
}

} // namespace erpdb::detail
