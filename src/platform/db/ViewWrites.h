#pragma once

#include <QList>
#include <QString>

namespace platform::db {

// Views of the embedded database that stand for a table whose large column is kept apart (in a table of its
// own): the view joins the two and its triggers write through it. A write through a view makes the engine
// read each row's every column first, the large one included, so an UPDATE or DELETE of such a view that does
// not name the column kept apart goes to the view's own table instead, which holds every other column (a
// DELETE reaches the column's table by its cascade).
class ViewWrites {
public:
    struct View {
        QString name;        // as the engine's SQL names it, without quotes
        QString ownTable;    // the table of every column but the one kept apart
        QString apartColumn; // the column kept apart
    };

    void setViews(const QList<View>& views) { m_views = views; }
    bool isEmpty() const { return m_views.isEmpty(); }

    // `engineSql` with its target changed when it writes to a listed view without naming the column kept
    // apart; otherwise unchanged.
    QString redirect(const QString& engineSql) const;

private:
    QList<View> m_views;
};

} // namespace platform::db
