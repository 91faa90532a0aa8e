/*
 * Cuts a script into single statements in one pass over its lines. Lines gather in `current`; the
 * first line of each statement sets `plSql`, which decides which end marker closes it. Tests use
 * the trimmed line, so indentation or a trailing carriage return doesn't hide a marker.
 */
#include "SqlPlusScript.h"

#include "erpdb/ErpDb.h"

#include <QRegularExpression>

namespace erpdb::detail {

namespace {

bool startsPlSqlUnit(const QString& line) {
    static const QRegularExpression unit(
        QStringLiteral(
            "^(CREATE\\s+(OR\\s+REPLACE\\s+)?(PACKAGE|PROCEDURE|FUNCTION|TRIGGER|TYPE)\\b|DECLARE\\b|"
            "BEGIN\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return unit.match(line).hasMatch();
}

} // namespace

QStringList SqlPlusScript::statements(const QString& text, const QString& name) {
    QStringList result;
    QStringList current;
    bool plSql = false;
    int firstLine = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int number = 0; number < lines.size(); ++number) {
        const QString& line = lines[number];
        const QString trimmed = line.trimmed();
        const bool comment = trimmed.startsWith(QLatin1String("--"));
        if (current.isEmpty()) {
            if (trimmed.isEmpty() || comment)
                continue;
            // Decided from this one line, so CREATE and the unit's keyword must stand on it
            // together; otherwise the text is cut as plain SQL.
            plSql = startsPlSqlUnit(trimmed);
            firstLine = number + 1;
        }
        if (plSql) {
            if (trimmed == QLatin1String("/")) {
                result << current.join(QLatin1Char('\n')).trimmed();
                current.clear();
            } else {
                // Semicolons inside a unit are ordinary text here.
                current << line;
            }
            continue;
        }
        current << line;
        // A comment such as "-- done;" inside a statement doesn't end it.
        if (!comment && trimmed.endsWith(QLatin1Char(';'))) {
            QString statement = current.join(QLatin1Char('\n')).trimmed();
            statement.chop(1);
            result << statement.trimmed();
            current.clear();
        }
    }
    // Leftover lines mean the end marker never came.
    if (!current.isEmpty())
        throw Error(
            QStringLiteral("O script %1 termina sem fechar o comando que começa na linha %2 (falta \"%3\").")
                .arg(name, QString::number(firstLine), plSql ? QStringLiteral("/") : QStringLiteral(";")));
    return result;
}

} // namespace erpdb::detail
