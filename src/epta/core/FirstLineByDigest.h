#pragma once

#include <QtGlobal>
#include <vector>

namespace epta {

// The first line that held each digest, for digests noted one per line of a long import: an open table of
// digests and lines side by side (twelve bytes a slot, at least seven slots in eight used before it grows),
// where a hash of strings would spend several times that on every line.
class FirstLineByDigest {
public:
    // The first line (from 1) noted with `digest`; 0 when none was.
    int find(quint64 digest) const;
    // Notes `line` (from 1) for `digest` unless a line is noted for it already; answers the line noted first.
    int note(quint64 digest, int line);
    int size() const { return m_size; }

private:
    std::size_t slotOf(quint64 digest) const;
    void grow();

    std::vector<quint64> m_digests;
    std::vector<qint32> m_lines; // 0: an empty slot
    int m_size = 0;
};

} // namespace epta
