#include "SearchClauses.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlLines.h"

namespace framework {

using platform::db::DataSetError;
using platform::db::SqlLines;

const QString SearchClauses::whereMarker = QStringLiteral("/* Clausula WHERE */");
const QString SearchClauses::orderByMarker = QStringLiteral("/* Clausula ORDER BY */");
const QString SearchClauses::valueParam = QStringLiteral("VALOR_PESQUISA");

QStringList SearchClauses::framedStatement(const QString& sql, const QString& orderField) {
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), whereMarker,
                      orderByMarker};
    const QString order = orderField.trimmed();
    if (!order.isEmpty())
        lines << QStringLiteral("ORDER BY ") + quotedName(order);
    return lines;
}

QString SearchClauses::quotedName(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString SearchClauses::asciiUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

QString SearchClauses::asciiLower(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

bool SearchClauses::isRowId(const QString& fieldName) {
    return fieldName.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0;
}

SearchClauses::Condition SearchClauses::condition(const QString& column, const QString& operatorText,
                                                  CaseMode caseMode, const QString& typedText) {
    // The database's UPPER and LOWER change accented letters too; the typed text only has a to z changed,
    // so "ó" typed under upper case finds no "Ó". Users of the ERP know and type accents in capitals.
    QString expression;
    QString value;
    switch (caseMode) {
    case CaseMode::Upper:
        expression = QStringLiteral("UPPER(") + quotedName(column) + QLatin1Char(')');
        value = asciiUpper(typedText);
        break;
    case CaseMode::Lower:
        expression = QStringLiteral("LOWER(") + quotedName(column) + QLatin1Char(')');
        value = asciiLower(typedText);
        break;
    case CaseMode::Identical:
        expression = quotedName(column);
        value = typedText;
        break;
    }
    value = value.trimmed();

    // The typed value travels as a bound parameter, never spliced into the statement: a quote, a
    // comment or any other text in the box is searched for as it stands and cannot change the statement.
    const QString param = QLatin1Char(':') + valueParam;
    Condition result;
    if (operatorText == QLatin1String("Contendo")) {
        result = {QStringLiteral("LIKE ") + param, QLatin1Char('%') + value + QLatin1Char('%')};
    } else if (operatorText == QLatin1String("Iniciado")) {
        result = {QStringLiteral("LIKE ") + param, value + QLatin1Char('%')};
    } else if (operatorText == QLatin1String("Finalizado")) {
        result = {QStringLiteral("LIKE ") + param, QLatin1Char('%') + value};
    } else {
        static const QStringList comparisons{QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                             QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
        if (!comparisons.contains(operatorText))
            throw DataSetError(
                QStringLiteral("Operador de pesquisa desconhecido: \"%1\".").arg(operatorText));
        result = {operatorText + QLatin1Char(' ') + param, value};
    }
    result.predicateText = expression + QLatin1Char(' ') + result.predicateText;
    return result;
}

void SearchClauses::applyWhere(SqlLines& sql, const QString& predicateText) {
    const int where = sql.lastIndexContaining(whereMarker);
    if (where < 0)
        throw DataSetError(QStringLiteral("A instrução da pesquisa não tem a marca da cláusula WHERE."));
    const int orderBy = sql.lastIndexContaining(orderByMarker);
    // The previous search is whatever lies between the two markers; without an ORDER BY marker after it,
    // it runs to the end of the statement.
    const int end = orderBy > where ? orderBy : sql.count();
    sql.beginUpdate();
    for (int i = where; i < end; ++i)
        sql.removeAt(where);
    sql.insert(where, whereMarker);
    sql.insert(where + 1, QStringLiteral("WHERE ") + predicateText);
    sql.endUpdate();
}

void SearchClauses::applyOrderBy(SqlLines& sql, const QString& fieldName) {
    int orderBy = sql.lastIndexContaining(orderByMarker);
    if (orderBy < 0)
        orderBy = sql.count();
    sql.beginUpdate();
    while (sql.count() > orderBy)
        sql.removeAt(orderBy);
    sql.add(orderByMarker);
    sql.add(QStringLiteral("ORDER BY ") + quotedName(fieldName));
    sql.endUpdate();
}

QString SearchClauses::reorderedStatement(const QString& text, const QString& fieldName) {
    // The final line break belongs to neither clause.
    QString body = text;
    while (body.endsWith(QLatin1Char('\n')) || body.endsWith(QLatin1Char('\r')))
        body.chop(1);

    const QString where = QStringLiteral("where");
    const QString orderBy = QStringLiteral("order by");
    const int wherePos = body.indexOf(where, 0, Qt::CaseInsensitive);
    // An ORDER BY before the condition (inside a sub-select) is part of what comes before it.
    const int orderPos = body.indexOf(orderBy, wherePos < 0 ? 0 : wherePos, Qt::CaseInsensitive);

    int beforeEnd = body.size();
    if (wherePos >= 0)
        beforeEnd = wherePos;
    else if (orderPos >= 0)
        beforeEnd = orderPos;
    // Trailing blanks of the part before are dropped so that clicking again and again does not grow the
    // statement by the blank that precedes " where".
    QString before = body.left(beforeEnd);
    while (!before.isEmpty() && before.back().isSpace())
        before.chop(1);

    QString condition;
    if (wherePos >= 0) {
        const int start = wherePos + where.size() + 1;
        const int end = orderPos >= 0 ? orderPos : body.size();
        condition = start < end ? body.mid(start, end - start) : QString();
    }
    QString ordering;
    if (orderPos >= 0)
        ordering = body.mid(orderPos + orderBy.size() + 1);

    const QString quoted = quotedName(fieldName);
    QString result = before;
    if (!condition.trimmed().isEmpty())
        result += QStringLiteral(" where ") + condition.trimmed();
    if (ordering != quoted) {
        const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
        const bool wasAscending = body.contains(QStringLiteral(" order by ") + quoted + ascending);
        result += QStringLiteral(" order by ") + quoted +
                  (wasAscending ? QStringLiteral(" DESC /* ORDER DESC */") : ascending);
    }
    return result;
}

} // namespace framework
