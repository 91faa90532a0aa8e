#include "epta/core/FirstLineByDigest.h"

#include <gtest/gtest.h>

namespace {

TEST(FirstLineByDigest, KeepsTheFirstLineOfEachDigestAcrossGrowth) {
    // Digests that differ only in their high bits, or only in their low bits, and zero: many share a slot
    // before the table spreads them, and the table grows several times.
    epta::FirstLineByDigest table;
    constexpr int kLines = 20000;
    const auto digestOf = [](int i) { return i % 2 == 0 ? quint64(i) << 40 : quint64(i); };
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(table.note(digestOf(i), i + 1), i + 1) << i;
    EXPECT_EQ(table.size(), kLines);
    for (int i = 0; i < kLines; ++i) {
        EXPECT_EQ(table.find(digestOf(i)), i + 1) << i;
        EXPECT_EQ(table.note(digestOf(i), kLines + i + 1), i + 1) << "a later line never replaces the first";
    }
    EXPECT_EQ(table.size(), kLines);
    EXPECT_EQ(table.find(quint64(kLines + 1)), 0);
    EXPECT_EQ(table.find(quint64(3) << 40), 0);
    EXPECT_EQ(epta::FirstLineByDigest().find(0), 0);
}

} // namespace
