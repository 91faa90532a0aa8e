/*
 * Open addressing with linear probing over two parallel vectors, sized a power of two so that a
 * mask wraps the slot. A line of 0 marks a free slot, so digest 0 needs no special case.
 */
#include "FirstLineByDigest.h"

namespace epta {

namespace {

constexpr std::size_t kFirstCapacity = 1024;

// The digests come from a hash already; a multiplication spreads any that differ only in their high bits.
std::size_t home(quint64 digest, std::size_t capacity) {
    return std::size_t((digest * 0x9e3779b97f4a7c15ULL) >> 32) & (capacity - 1);
}

} // namespace

std::size_t FirstLineByDigest::slotOf(quint64 digest) const {
    const std::size_t mask = m_lines.size() - 1;
    std::size_t slot = home(digest, m_lines.size());
    while (m_lines[slot] != 0 && m_digests[slot] != digest)
        slot = (slot + 1) & mask;
    return slot;
}

int FirstLineByDigest::find(quint64 digest) const {
    return m_lines.empty() ? 0 : m_lines[slotOf(digest)];
}

int FirstLineByDigest::note(quint64 digest, int line) {
    Q_ASSERT(line > 0);
    // Keeps a free slot in every table, without which slotOf would never end for an unknown
    // digest. The first 1024 slots hold 896 digests; noting another doubles them. An empty table
    // also grows here.
    if ((std::size_t(m_size) + 1) * 8 > m_lines.size() * 7)
        grow();
    const std::size_t slot = slotOf(digest);
    if (m_lines[slot] != 0)
        return m_lines[slot];
    m_digests[slot] = digest;
    m_lines[slot] = line;
    ++m_size;
    return line;
}

void FirstLineByDigest::grow() {
    std::vector<quint64> digests = std::move(m_digests);
    std::vector<qint32> lines = std::move(m_lines);
    const std::size_t capacity = lines.empty() ? kFirstCapacity : lines.size() * 2;
    m_digests.assign(capacity, 0);
    m_lines.assign(capacity, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == 0)
            continue;
        // The home slot depends on the capacity, so each digest is placed afresh.
        const std::size_t slot = slotOf(digests[i]);
        m_digests[slot] = digests[i];
        m_lines[slot] = lines[i];
    }
}

} // namespace epta
