/*
 * Turns the filter rows a user typed into SQL condition lines with bound values.
 * defineCriteriaList prepares the list the rows are typed into and readCriteria copies them out.
 * cutStatement splits a browse statement into its body and its sort part, and where builds the
 * lines that fit between the two. Those lines start with the WHERE marker, which is how a later
 * cutStatement finds and drops them.
 */
#include "FilterClauses.h"

#include "SearchClauses.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/RegionalSettings.h"
#include "platform/db/UpdateSql.h"

#include <QDate>

namespace framework {

using platform::db::FieldKind;
using platform::db::ParamKind;
using platform::db::Query;

// Each word here needs a row of the same spelling in the rules table, or ruleOf throws when the
// user picks it.
const QStringList FilterClauses::operators = {
    QStringLiteral("CONTENDO"), QStringLiteral("DENTRO"),      QStringLiteral("DIFERENTE"),
    QStringLiteral("ENTRE"),    QStringLiteral("FINALIZADO"),  QStringLiteral("IGUAL"),
    QStringLiteral("INICIADO"), QStringLiteral("MAIOR"),       QStringLiteral("MAIOR IGUAL"),
    QStringLiteral("MENOR"),    QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO"),
};

const QString FilterClauses::paramPrefix = QStringLiteral("FILTRO_");

namespace {

// The SQL of each operator word and how many values it takes from the row (-1: a list in VALOR1).
struct OperatorRule {
    const char* word;
    const char* condition;
    int values;
    // Wildcards joined to a text value inside its parameter, so the SQL itself holds just the
    // placeholder: INICIADO with AB binds AB%.
    const char* likeBefore;
    const char* likeAfter;
};

const OperatorRule rules[] = {
    {"IGUAL", "=", 1, "", ""},         {"DIFERENTE", "<>", 1, "", ""},   {"MAIOR", ">", 1, "", ""},
    {"MAIOR IGUAL", ">=", 1, "", ""},  {"MENOR", "<", 1, "", ""},        {"MENOR IGUAL", "<=", 1, "", ""},
    {"ENTRE", "BETWEEN", 2, "", ""},   {"INICIADO", "LIKE", 1, "", "%"}, {"FINALIZADO", "LIKE", 1, "%", ""},
    {"CONTENDO", "LIKE", 1, "%", "%"}, {"DENTRO", "IN", -1, "", ""},     {"NULO", "IS NULL", 0, "", ""},
};

// The match is exact and case-sensitive, so callers trim the word first; a blank word ends in
// InvalidValue.
const OperatorRule& ruleOf(const QString& word) {
    for (const OperatorRule& r : rules)
        if (word == QLatin1String(r.word))
            return r;
    throw FilterClauses::InvalidValue();
}

// The typed value in the kind of the field it is compared with.
FilterClauses::Parameter converted(const QString& typed, FieldKind kind, const QString& before,
                                   const QString& after) {
    // The name is left empty in each result; bind in where fills it in.
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::LargeText:
        return {{}, before + typed + after, ParamKind::Text};
    case FieldKind::DateTime: {
        const QDate date = FilterClauses::readDate(typed);
        if (!date.isValid())
            throw FilterClauses::InvalidDate();
        // The value is the start of the typed day: MAIOR 05/03/2024 also matches 10:30 on 5 March.
        return {{}, QDateTime(date, QTime(0, 0)), ParamKind::DateTime};
    }
    default: {
        const std::optional<double> number = platform::db::RegionalSettings::current().parseNumber(typed);
        if (!number)
            throw FilterClauses::InvalidValue();
        return {{}, *number, ParamKind::Number};
    }
    }
}

QString withoutQuotes(const QString& element) {
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (element.size() >= 2 && element.startsWith(QLatin1Char('\'')) && element.endsWith(QLatin1Char('\'')))
        return element.mid(1, element.size() - 2);
    return element;
}

} // namespace

void FilterClauses::defineCriteriaList(Query& list, platform::db::UpdateSql& updates) {
    list.sql().setLines({
        QStringLiteral("SELECT RPAD(' ', 2) CONECTOR,"),
        QStringLiteral("       RPAD(' ', 30) CAMPO,"),
        QStringLiteral("       RPAD(' ', 15) OPERADOR,"),
        QStringLiteral("       RPAD(' ', 40) VALOR1,"),
        QStringLiteral("       RPAD(' ', 40) VALOR2"),
        QStringLiteral("  FROM DUAL"),
        QStringLiteral(" WHERE 1 = 0"),
    });
    list.setCachedUpdates(true);
    list.setUpdateObject(&updates);
    updates.insertSql().setLines({QStringLiteral("/* inserido para permitir inserir */")});
    updates.modifySql().setLines({QStringLiteral("/* inserido para permitir alterar */")});
    updates.deleteSql().setLines({QStringLiteral("/* inserido para permitir excluir */")});
}

QList<FilterCriterion> FilterClauses::readCriteria(Query& list) {
    QList<FilterCriterion> out;
    if (!list.isActive())
        return out;
    // Posts the row still being typed, so that it counts as a criterion.
    if (list.isEditing())
        list.post();
    // The loop moves the list's cursor, so the current row is remembered and restored afterwards
    // if there was one.
    const int keep = list.recNo();
    const auto text = [&list](const char* name) {
        return list.fieldByName(QString::fromLatin1(name)).asString();
    };
    for (list.first(); !list.eof(); list.next())
        out << FilterCriterion{text("CONECTOR"), text("CAMPO"), text("OPERADOR"), text("VALOR1"),
                               text("VALOR2")};
    if (keep > 0)
        list.setRecNo(keep);
    return out;
}

void FilterClauses::cutStatement(QStringList& working, QStringList& sortPart) {
    const auto lastLine = [&working](const QString& marker) {
        for (qsizetype i = working.size() - 1; i > 0; --i)
            if (working.at(i).contains(marker))
                return i;
        return qsizetype(-1); // the first line never counts
    };
    sortPart.clear();
    const qsizetype orderBy = lastLine(SearchClauses::orderByMarker);
    if (orderBy > 0) {
        sortPart = working.mid(orderBy);
        working.erase(working.begin() + orderBy, working.end());
    }
    const qsizetype where = lastLine(SearchClauses::whereMarker);
    if (where > 0)
        working.erase(working.begin() + where, working.end());
}

FilterClauses::Where FilterClauses::where(const QList<FilterCriterion>& criteria, const Query& table,
                                          const QStringList& takenNames) {
    QString prefix = paramPrefix;
    const auto clashes = [&takenNames](const QString& p) {
        for (const QString& name : takenNames)
            if (name.startsWith(p, Qt::CaseInsensitive))
                return true;
        return false;
    };
    // A taken name filtro_1 turns the prefix into XFILTRO_, since case is ignored. Each pass
    // lengthens the prefix, so the loop ends once it outgrows the taken names.
    while (clashes(prefix))
        prefix.prepend(QLatin1Char('X'));

    Where out;
    for (qsizetype row = 0; row < criteria.size(); ++row) {
        const FilterCriterion& c = criteria.at(row);
        const QString fieldName = c.CAMPO.trimmed();
        const FieldKind kind = table.fieldByName(fieldName).kind();
        const OperatorRule& rule = ruleOf(c.OPERADOR.trimmed());
        const auto bind = [&](const QString& typed) {
            Parameter p = converted(typed.trimmed(), kind, QString::fromLatin1(rule.likeBefore),
                                    QString::fromLatin1(rule.likeAfter));
            // Numbers run on across criteria: an ENTRE in the first row takes 1 and 2, and the
            // next row starts at 3.
            p.name = prefix + QString::number(out.params.size() + 1);
            out.params << p;
            return QLatin1Char(':') + p.name;
        };
        // Stays empty for NULO, whose condition needs no value and binds no parameter.
        QString valuePart;
        if (rule.values == 1) {
            valuePart = bind(c.VALOR1);
        } else if (rule.values == 2) {
            // Two statements rather than one expression, so VALOR1 is sure to get the lower
            // number.
            valuePart = bind(c.VALOR1);
            valuePart += QStringLiteral(" AND ") + bind(c.VALOR2);
        } else if (rule.values < 0) {
            // 'A', B becomes (:FILTRO_1, :FILTRO_2) with A and B bound. The split happens at each
            // comma, even inside quotes, and an empty VALOR1 still yields one element, so the
            // parentheses are not left empty.
            QStringList list;
            for (const QString& element : c.VALOR1.split(QLatin1Char(',')))
                list << bind(withoutQuotes(element.trimmed()));
            valuePart = QLatin1Char('(') + list.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        QString connector;
        // The first row opens the clause and its own CONECTOR is ignored; without rows no line is
        // written at all.
        if (row == 0) {
            out.lines << SearchClauses::whereMarker << QStringLiteral("WHERE ");
        } else {
            // Whatever is not OU, a blank included, joins with AND. No parentheses are added, so
            // AND binds tighter: A OU B followed by an AND with C means A OR (B AND C).
            connector =
                c.CONECTOR.trimmed() == QLatin1String("OU") ? QStringLiteral("OR") : QStringLiteral("AND");
        }
        out.lines << connector + QStringLiteral("  ") + SearchClauses::quotedName(fieldName) +
                         QLatin1Char(' ') + QString::fromLatin1(rule.condition) + QLatin1Char(' ') +
                         valuePart;
    }
    return out;
}

QDate FilterClauses::readDate(const QString& typed) {
    const QString text = typed.trimmed();
    // 5/3/2024 fails this two-digit form and passes the second one; 31/02/2024 fails both and
    // comes back invalid, which converted reports as InvalidDate.
    QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    return date;
}

} // namespace framework
