#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <utility>

namespace platform::db {

// The prepared statements a connection keeps, by the text its engine got, and the lease under which one
// runs; both drivers keep theirs here. A statement in use by an outer one (a routine that runs a statement
// while its caller's is still stepping) is not lent twice: the caller prepares another, which its lease alone
// owns. Beyond the limit the cache starts over (screens reuse a few dozen texts; statements built from user
// filters should not pile up).
//
// `Prepared` frees its engine statement when destroyed, has `void reset()`, which makes it ready to run again
// (the cursor closed, the parameters unbound), and a `bool busy`.
template <typename Prepared> class StatementCache {
public:
    class Lease {
    public:
        Lease() = default;
        Lease(Prepared* p, bool owned) : m_p(p), m_owned(owned) {}
        Lease(Lease&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)), m_owned(other.m_owned) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (!m_p)
                return;
            m_p->reset();
            if (m_owned)
                delete m_p;
            else
                m_p->busy = false;
        }
        explicit operator bool() const { return m_p != nullptr; }
        Prepared& operator*() { return *m_p; }
        Prepared* operator->() { return m_p; }

    private:
        Prepared* m_p = nullptr;
        bool m_owned = false;
    };

    explicit StatementCache(int limit) : m_limit(limit) {}
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The kept statement of `sql` when it is free; an empty lease otherwise. `kept` says whether one is kept
    // at all (then it is in use).
    Lease lend(const QString& sql, bool* kept) {
        Prepared* p = m_cache.value(sql, nullptr);
        *kept = p != nullptr;
        if (!p || p->busy)
            return {};
        p->busy = true;
        return Lease(p, false);
    }

    // Keeps `prepared` as the statement of `sql` and lends it; when one is kept already (in use), `prepared`
    // is lent under its lease alone.
    Lease keep(const QString& sql, std::unique_ptr<Prepared> prepared) {
        if (m_cache.contains(sql))
            return Lease(prepared.release(), true);
        if (m_cache.size() >= m_limit) {
            for (auto it = m_cache.begin(); it != m_cache.end();) {
                if ((*it)->busy) {
                    ++it;
                    continue;
                }
                delete *it;
                it = m_cache.erase(it);
            }
        }
        Prepared* p = prepared.release();
        p->busy = true;
        m_cache.insert(sql, p);
        return Lease(p, false);
    }

    // Frees every kept statement; the connection does it before it closes its handle.
    void clear() {
        for (Prepared* p : std::as_const(m_cache))
            delete p;
        m_cache.clear();
    }

private:
    int m_limit;
    QHash<QString, Prepared*> m_cache;
};

} // namespace platform::db
