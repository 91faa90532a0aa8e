#include "KeptQueries.h"

#include <map>

namespace shared {

namespace {

// Screens call these routines with a few dozen texts at most.
constexpr qsizetype kMaxKeptQueries = 64;

} // namespace

KeptQueries::Lease::Lease(platform::db::Query* query, bool* busy, std::unique_ptr<platform::db::Query> own)
    : m_query(own ? own.get() : query), m_busy(own ? nullptr : busy), m_own(std::move(own)) {
    if (m_busy)
        *m_busy = true;
}

KeptQueries::Lease::~Lease() {
    m_query->close();
    // Between calls the query is no dataset of the connection: it is looked up by name again when it next
    // opens, so a connection replaced under the name is the one it then runs on, and a connection closing
    // meanwhile has nothing of it to let go.
    const QString name = m_query->databaseName();
    m_query->setDatabaseName(name);
    if (m_busy)
        *m_busy = false;
}

KeptQueries& KeptQueries::of(const QString& databaseName) {
    // Per thread: a query belongs to the thread that runs it, as its connection does.
    thread_local std::map<QString, std::unique_ptr<KeptQueries>> all;
    auto& kept = all[databaseName];
    if (!kept)
        kept = std::make_unique<KeptQueries>(databaseName);
    return *kept;
}

std::unique_ptr<platform::db::Query> KeptQueries::made(const QStringList& lines) const {
    auto query = std::make_unique<platform::db::Query>(m_databaseName);
    query->sql().setLines(lines);
    return query;
}

KeptQueries::Lease KeptQueries::lend(const QStringList& lines) {
    // The statement's text, as the query joins its lines.
    const QString sql = lines.join(QLatin1Char('\n'));
    std::shared_ptr<Kept> kept = m_kept.value(sql);
    if (kept && kept->busy)
        return Lease(nullptr, nullptr, made(lines));
    if (!kept) {
        if (m_kept.size() >= kMaxKeptQueries) {
            for (auto it = m_kept.begin(); it != m_kept.end();)
                it = (*it)->busy ? std::next(it) : m_kept.erase(it);
        }
        kept = std::make_shared<Kept>();
        kept->query = made(lines);
        m_kept.insert(sql, kept);
    }
    platform::db::Query& query = *kept->query;
    return Lease(&query, &kept->busy, nullptr);
}

} // namespace shared
