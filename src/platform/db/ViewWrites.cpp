/*
 * Retargets an UPDATE or DELETE by rewriting only the table name at the head of its text, after
 * checking that the column kept apart appears nowhere in that text.
 */
#include "ViewWrites.h"

#include <QRegularExpression>

namespace platform::db {

QString ViewWrites::redirect(const QString& engineSql) const {
    if (m_views.isEmpty())
        return engineSql;
    static const QRegularExpression target(
        QStringLiteral("^\\s*(UPDATE|DELETE\\s+FROM)\\s+(\"((?:[^\"]|\"\")+)\"|([A-Za-z_][A-Za-z0-9_$.]*))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = target.match(engineSql);
    if (!match.hasMatch())
        return engineSql;
    // Group 3 holds a quoted name, whose doubled quotes become single ones; group 4 holds a bare
    // name.
    const QString name = match.captured(3).isEmpty()
                             ? match.captured(4)
                             : match.captured(3).replace(QLatin1String("\"\""), QLatin1String("\""));
    for (const View& view : m_views) {
        if (name.compare(view.name, Qt::CaseInsensitive) != 0)
            continue;
        // The neighbours must not be name characters: for a column DOC, `"DOC"` and `V.DOC` count
        // as naming it, `DOC_ID` does not.
        const QRegularExpression apart(QStringLiteral("(^|[^A-Za-z0-9_$])%1($|[^A-Za-z0-9_$])")
                                           .arg(QRegularExpression::escape(view.apartColumn)),
                                       QRegularExpression::CaseInsensitiveOption);
        if (apart.match(engineSql).hasMatch())
            return engineSql;
        QString own = view.ownTable;
        own.replace(QLatin1Char('"'), QLatin1String("\"\""));
        QString redirected = engineSql;
        // Only group 2 is replaced, so `UPDATE V SET A = 1` becomes `UPDATE "T" SET A = 1`.
        redirected.replace(match.capturedStart(2), match.capturedLength(2),
                           QLatin1Char('"') + own + QLatin1Char('"'));
        return redirected;
    }
    return engineSql;
}

} // namespace platform::db
