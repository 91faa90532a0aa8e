/*
 * Replaces each value with its rank among the distinct values and keeps the ranks as one row of
 * bits per level, reordering them by that bit before going down a level. A query walks the levels
 * from the top, narrowing its stretch to the side that holds the k-th value and gaining one bit of
 * its rank each time. The index does not change once built. The static `of` needs no index and
 * partly sorts its own copy instead.
 */
#include "RangeMedian.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace epta {

// Adds the ones of the full words before `n`, counted at build time, to those among the low bits
// of its own word: for n = 70 that is onesBefore[1] plus bits 0 to 5 of words[1].
std::size_t RangeMedian::Bits::ones(std::size_t n) const {
    const std::size_t word = n / 64;
    const std::size_t bit = n % 64;
    std::size_t count = onesBefore[word];
    if (bit != 0)
        count += std::size_t(std::popcount(words[word] & ((std::uint64_t(1) << bit) - 1)));
    return count;
}

RangeMedian::RangeMedian(const std::vector<double>& values) : m_size(values.size()), m_sorted(values) {
    std::sort(m_sorted.begin(), m_sorted.end());
    m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
    std::vector<std::uint32_t> ranks(m_size);
    for (std::size_t i = 0; i < m_size; ++i)
        ranks[i] =
            std::uint32_t(std::lower_bound(m_sorted.begin(), m_sorted.end(), values[i]) - m_sorted.begin());

    // As many levels as the highest rank has bits: 5 distinct values have ranks up to 4, so 3
    // levels. A single distinct value would need none and still gets one.
    const int levels = std::max(1, int(std::bit_width(m_sorted.empty() ? 0u : m_sorted.size() - 1)));
    m_levels.resize(std::size_t(levels));
    std::vector<std::uint32_t> next(m_size);
    for (int level = 0; level < levels; ++level) {
        const int bit = levels - 1 - level;
        Bits& bits = m_levels[std::size_t(level)];
        // The extra word lets ones(m_size) read its entry when the size is a multiple of 64: for
        // 128 values it reads index 2.
        bits.words.assign(m_size / 64 + 1, 0);
        bits.onesBefore.assign(m_size / 64 + 1, 0);
        for (std::size_t i = 0; i < m_size; ++i)
            if ((ranks[i] >> bit) & 1u)
                bits.words[i / 64] |= std::uint64_t(1) << (i % 64);
        for (std::size_t w = 1; w < bits.words.size(); ++w)
            bits.onesBefore[w] = bits.onesBefore[w - 1] + std::uint32_t(std::popcount(bits.words[w - 1]));
        // The zeros first, then the ones, each in the order they had: the next level's order.
        std::size_t zeros = 0;
        for (std::size_t i = 0; i < m_size; ++i)
            if (((ranks[i] >> bit) & 1u) == 0)
                next[zeros++] = ranks[i];
        // Where the ones begin in the next level's order; kth adds it to the positions that go to
        // that side.
        bits.zeros = zeros;
        std::size_t one = zeros;
        for (std::size_t i = 0; i < m_size; ++i)
            if ((ranks[i] >> bit) & 1u)
                next[one++] = ranks[i];
        ranks.swap(next);
    }
}

// For 30, 10, 20 the ranks are 2, 0, 1. kth(0, 3, 1) finds two zeros at the high bit, so it keeps
// them as [0, 2) with k = 1; at the low bit there is one zero, so k becomes 0 and the rank 1,
// which is the value 20.
double RangeMedian::kth(std::size_t first, std::size_t last, std::size_t k) const {
    assert(first <= last && last <= m_size && k < last - first);
    std::uint32_t rank = 0;
    for (const Bits& bits : m_levels) {
        const std::size_t onesFirst = bits.ones(first);
        const std::size_t onesLast = bits.ones(last);
        const std::size_t zeros = (last - first) - (onesLast - onesFirst);
        rank <<= 1;
        if (k < zeros) {
            // What remains of a position after taking off the ones before it is the number of
            // zeros before it, which is its place among the zeros of the next level.
            first -= onesFirst;
            last -= onesLast;
        } else {
            k -= zeros;
            rank |= 1u;
            first = bits.zeros + onesFirst;
            last = bits.zeros + onesLast;
        }
    }
    return m_sorted[rank];
}

double RangeMedian::of(std::vector<double> values) {
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 != 0)
        return upper;
    // nth_element left nothing greater than `upper` before the middle, so the largest value there
    // is the lower middle one: for 4, 1, 3, 2 these are 3 and 2, and the median 2.5.
    const double lower = *std::max_element(values.begin(), values.begin() + std::ptrdiff_t(middle));
    return (lower + upper) / 2;
}

double RangeMedian::median(std::size_t first, std::size_t last) const {
    // An empty stretch breaks kth's precondition, as k = 0 is not below a count of 0.
    const std::size_t count = last - first;
    const double upper = kth(first, last, count / 2);
    if (count % 2 != 0)
        return upper;
    return (kth(first, last, count / 2 - 1) + upper) / 2;
}

} // namespace epta
