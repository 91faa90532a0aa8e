#pragma once

#include "platform/db/Query.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace shared {

// The queries of the small routines that run the same statement again and again (a sequence's next value, a
// column of a register row, once per line of a load): one query per statement text, on the connection the
// session names, its text read, translated and prepared once. A lease opens nothing; it hands the query
// over closed and closes it again when it ends, also when the statement failed, so no rows are held between
// calls. A query still in use (a routine that runs inside another's statement) is not lent twice: the inner
// call gets a query of its own for the lease alone. Beyond the limit the kept queries start over (texts
// built from a caller's filter should not pile up).
class KeptQueries {
public:
    class Lease {
    public:
        Lease(platform::db::Query* query, bool* busy, std::unique_ptr<platform::db::Query> own);
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        platform::db::Query& operator*() { return *m_query; }
        platform::db::Query* operator->() { return m_query; }

    private:
        platform::db::Query* m_query;
        bool* m_busy;
        std::unique_ptr<platform::db::Query> m_own;
    };

    // This thread's queries on the connection `databaseName`.
    static KeptQueries& of(const QString& databaseName);

    explicit KeptQueries(QString databaseName) : m_databaseName(std::move(databaseName)) {}
    // The query of the statement of `lines`; it runs on the connection the session names when it opens.
    Lease lend(const QStringList& lines);

private:
    struct Kept {
        std::unique_ptr<platform::db::Query> query;
        bool busy = false;
    };
    std::unique_ptr<platform::db::Query> made(const QStringList& lines) const;

    QString m_databaseName;
    QHash<QString, std::shared_ptr<Kept>> m_kept;
};

} // namespace shared
