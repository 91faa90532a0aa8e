/*
 * Sorts a grid by rewriting the end of its SQL statement and reopening the query, so the database
 * does the ordering. Both click handlers go from grid to query to field name, build a clause with
 * orderByClause() and pass it to sortBy(). They do nothing when any of these links is missing.
 */
#include "TitleSorting.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/widgets/DbGrid.h"

#include <QApplication>

namespace framework {

using platform::db::Query;
using platform::widgets::DbGrid;

namespace {

// The busy cursor for as long as the reopening lasts, also when it fails.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors and expects one restore for each set; a copy would restore twice.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

Query* queryOf(const DbGrid* grid) {
    return grid && grid->dataSource() ? grid->dataSource()->dataSet() : nullptr;
}

} // namespace

// The direction is appended as given, so it must be a valid SQL keyword or empty, which leaves the
// database's default of ascending. DATA with DESC gives ORDER BY "DATA" DESC.
QString TitleSorting::orderByClause(const QString& fieldName, const QString& direction) {
    QString quoted = fieldName;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    QString clause = QStringLiteral("ORDER BY \"") + quoted + QLatin1Char('"');
    if (!direction.isEmpty())
        clause += QLatin1Char(' ') + direction;
    return clause;
}

// A statement with a sort clause of its own must have the marker line before it, or a second
// clause is added after the first.
void TitleSorting::sortBy(Query& query, const QString& clause) {
    platform::db::SqlLines& sql = query.sql();
    sql.beginUpdate();
    const int order = sql.lastIndexContaining(QString::fromLatin1(kOrderByMarker));
    // A marker on the first line is no marker: the statement's own text starts there.
    if (order > 0) {
        while (sql.count() > order)
            sql.removeAt(sql.count() - 1);
    }
    if (!sql.text().contains(QString::fromLatin1(kWhereMarker)))
        sql.add(QString::fromLatin1(kWhereMarker));
    sql.add(QString::fromLatin1(kOrderByMarker));
    sql.add(clause);
    sql.endUpdate();
    query.open();
}

void TitleSorting::sortPlain(DbGrid* grid, int column) {
    WaitCursor wait;
    Query* query = queryOf(grid);
    const QString fieldName = query ? grid->fieldNameAt(column) : QString();
    if (fieldName.isEmpty())
        return;
    sortBy(*query, orderByClause(fieldName));
}

void TitleSorting::sortToggling(DbGrid* grid, int column) {
    WaitCursor wait;
    Query* query = queryOf(grid);
    const QString fieldName = query ? grid->fieldNameAt(column) : QString();
    if (fieldName.isEmpty())
        return;
    // Read before the query is reopened, from the order the view shows now: a first click gives
    // ASC, the second DESC, the third ASC again.
    const bool descending = grid->isSorted(column) && grid->sortOrder(column) == Qt::AscendingOrder;
    sortBy(*query, orderByClause(fieldName, descending ? QStringLiteral("DESC") : QStringLiteral("ASC")));
    // Comes last, so the title keeps its earlier arrow if reopening throws.
    grid->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

} // namespace framework
