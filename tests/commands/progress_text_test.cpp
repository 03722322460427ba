#include "window/progress_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

namespace vendrisk {
namespace {

constexpr std::int64_t KB = 1024;

struct TextCase {
    const char* name;
    std::int64_t count;
    std::int64_t total;
    const char* separator;
    const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << '"' << c.expected << '"';
}

class ProgressTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ProgressTextTest, BuildsTheLine) {
    const TextCase& c = GetParam();
    EXPECT_EQ(ProgressText(c.name, c.count, c.total, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ProgressTextTest,
    ::testing::Values(
        // One space after the name, none before "KB", two before the percentage.
        TextCase{"a.zip", 1024 * KB, 4096 * KB, ".", "a.zip 1024KB of 4096KB  25.00 %"},
        // No download yet: the line starts with the space.
        TextCase{"", 1 * KB, 4 * KB, ".", " 1KB of 4KB  25.00 %"},
        // Whole kilobytes, rounded down; the percentage still uses the bytes.
        TextCase{"a", 1023, 4000, ".", "a 0KB of 3KB  25.58 %"},
        TextCase{"a", 1500, 1500, ".", "a 1KB of 1KB  100.00 %"},
        TextCase{"a", 0, 300, ".", "a 0KB of 0KB  0.00 %"},
        // The user's separator, whatever it is.
        TextCase{"a.zip", 1 * KB, 4 * KB, ",", "a.zip 1KB of 4KB  25,00 %"},
        TextCase{"a.zip", 1 * KB, 4 * KB, "\xD9\xAB",
                 "a.zip 1KB of 4KB  25\xD9\xAB"
                 "00 %"},
        // Size unknown (read until the server closes, or no transfer begun yet).
        TextCase{"a.zip", 12 * KB + 5, 0, ".", "a.zip 12KB"}, TextCase{"", 0, 0, ".", " 0KB"}));

struct PercentCase {
    std::int64_t count;
    std::int64_t total;
    const char* expected;
};

void PrintTo(const PercentCase& c, std::ostream* out) {
    *out << c.count << '/' << c.total;
}

class PercentageTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(PercentageTest, TwoDecimalsHalfUp) {
    const PercentCase& c = GetParam();
    EXPECT_EQ(FormatPercentage(c.count, c.total, "."), c.expected) << c.count << " of " << c.total;
}

INSTANTIATE_TEST_SUITE_P(
    Values, PercentageTest,
    ::testing::Values(PercentCase{4096, 4096, "100.00 %"}, PercentCase{1, 3, "33.33 %"},
                      PercentCase{2, 3, "66.67 %"}, PercentCase{1, 1'000'000, "0.00 %"},
                      PercentCase{0, 5, "0.00 %"}, PercentCase{1, 8, "12.50 %"},
                      PercentCase{1, 200, "0.50 %"}, PercentCase{3, 2, "150.00 %"},
                      // Exact binary halves of a hundredth go up, where printf's half-even
                      // rounding would give 3.12, 15.62 and 40.62.
                      PercentCase{1, 32, "3.13 %"}, PercentCase{5, 32, "15.63 %"},
                      PercentCase{13, 32, "40.63 %"}, PercentCase{3, 32, "9.38 %"},
                      // Just below a half stays down.
                      PercentCase{9'999'999, 1'000'000'000'000, "0.00 %"},
                      PercentCase{4'999, 1'000'000, "0.50 %"},
                      PercentCase{99'999, 100'000, "100.00 %"},
                      PercentCase{999'949, 1'000'000, "99.99 %"},
                      // Large counts do not overflow.
                      PercentCase{std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::max(), "100.00 %"}));

TEST(PercentageTest, HugeRatioKeepsEveryDigit) {
    // 2^62 / 1 * 100 = 461168601842738790400, exact in 64 bits of significand.
    EXPECT_EQ(FormatPercentage(std::int64_t{1} << 62, 1, "."), "461168601842738790400.00 %");
}

}  // namespace
}  // namespace vendrisk
