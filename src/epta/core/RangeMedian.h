#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace epta {

// The median of any stretch [first, last) of a fixed list of numbers, each answered in a few steps however
// long the stretch: a station's unit prices over the month before each of its supplies, asked once per
// supply. Built once over the list (a wavelet matrix over the values' ranks); the answer is the one `of`
// gives for the same values: the middle one, or the mean of the two middle ones.
class RangeMedian {
public:
    RangeMedian() = default;
    explicit RangeMedian(const std::vector<double>& values);

    std::size_t size() const { return m_size; }
    // The k-th smallest (from 0) of the values at [first, last); k must be below last - first.
    double kth(std::size_t first, std::size_t last, std::size_t k) const;
    // The median of the values at [first, last), which must not be empty.
    double median(std::size_t first, std::size_t last) const;
    // The median of `values`, which must not be empty, without an index: for a few values asked once.
    static double of(std::vector<double> values);

private:
    // One level's bits, with the count of ones before each word so that a rank costs a word's count.
    struct Bits {
        std::vector<std::uint64_t> words;
        std::vector<std::uint32_t> onesBefore; // per word
        std::size_t zeros = 0;
        // The ones among the first `n` bits.
        std::size_t ones(std::size_t n) const;
    };

    std::size_t m_size = 0;
    std::vector<double> m_sorted; // the distinct values, ascending: a rank's value
    std::vector<Bits> m_levels;   // the rank's highest bit first
};

} // namespace epta
