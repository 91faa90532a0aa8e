#pragma once

#include <QString>

namespace platform::db {
class Query;
}
namespace platform::widgets {
class DbGrid;
}

namespace framework {

// Re-sorting a grid's query by a click on a column title. The statement keeps its sort part after its last
// line holding the ORDER BY marker; the click replaces that part with the clicked column's field, so two
// clicks never leave two clauses behind.
class TitleSorting {
public:
    static constexpr const char* kWhereMarker = "/* Clausula WHERE */";
    static constexpr const char* kOrderByMarker = "/* Clausula ORDER BY */";

    // The clause for a field: its name in double quotes (a double quote inside doubled), then the direction.
    static QString orderByClause(const QString& fieldName, const QString& direction = {});
    // Rewrites the sort part of `query`'s statement to `clause` and reopens it.
    static void sortBy(platform::db::Query& query, const QString& clause);
    // A plain grid: ascending by the column's field.
    static void sortPlain(platform::widgets::DbGrid* grid, int column);
    // A grid view: a column shown ascending turns descending, any other starts ascending; the view then
    // shows the new order on the column.
    static void sortToggling(platform::widgets::DbGrid* grid, int column);
};

} // namespace framework
