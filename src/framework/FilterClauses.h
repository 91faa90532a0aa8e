#pragma once

#include "platform/db/Param.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace platform::db {
class Query;
class UpdateSql;
} // namespace platform::db

namespace framework {

// One filter criterion as the user typed it.
struct FilterCriterion {
    QString CONECTOR;
    QString CAMPO;
    QString OPERADOR;
    QString VALOR1;
    QString VALOR2;
};

// The statement work of the filter dialog: the criteria list's definition, cutting the previous filter and
// the sort part out of a browse statement, and turning criteria into condition lines whose values are
// always bound parameters and whose fields are always the browse query's own, quoted.
class FilterClauses {
public:
    // The twelve operator words, in the order the operator box lists them.
    static const QStringList operators;
    // The prefix of the filter's own parameters (FILTRO_1, FILTRO_2 ...), made longer when the browse
    // statement already uses such a name.
    static const QString paramPrefix;

    // A typed value that is not a date (dd/mm/yyyy) on a date-time field.
    class InvalidDate : public std::runtime_error {
    public:
        InvalidDate() : std::runtime_error("invalid date") {}
    };
    // A typed value that is not a number on a numeric field, or an operator word that is not one of the
    // twelve: the candidate statement is invalid.
    class InvalidValue : public std::runtime_error {
    public:
        InvalidValue() : std::runtime_error("invalid value") {}
    };

    struct Parameter {
        QString name;
        QVariant value;
        platform::db::ParamKind kind;
    };
    struct Where {
        QStringList lines; // empty without criteria
        QList<Parameter> params;
    };

    // Gives `list` the in-memory criteria statement (CONECTOR 2, CAMPO 30, OPERADOR 15, VALOR1 40, VALOR2
    // 40, no row) and comment-only update statements, so posting and applying write nothing anywhere.
    static void defineCriteriaList(platform::db::Query& list, platform::db::UpdateSql& updates);
    // The rows of a criteria list, in order.
    static QList<FilterCriterion> readCriteria(platform::db::Query& list);

    // Cuts `working` at its last ORDER BY marker line (the sort part, moved into `sortPart`) and at its
    // last WHERE marker line (the previous filter, dropped). A marker on the first line counts as absent.
    static void cutStatement(QStringList& working, QStringList& sortPart);

    // The WHERE marker, "WHERE " and one line per criterion, the field kinds taken from `table`'s fields.
    // Raises the data layer's "field not found" error for a field `table` does not have, InvalidDate and
    // InvalidValue as above. `takenNames` are the parameter names the statement already uses.
    static Where where(const QList<FilterCriterion>& criteria, const platform::db::Query& table,
                       const QStringList& takenNames);

    // The date typed as dd/mm/yyyy (day and month may have one digit); invalid when it is no such date.
    static QDate readDate(const QString& typed);
};

} // namespace framework
