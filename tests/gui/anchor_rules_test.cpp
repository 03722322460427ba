/*
 * Table test for FollowAxis, which places a control along one axis when its parent's extent
 * changes from baseExtent to newExtent, given which sides are anchored. Anchored at both sides,
 * the size changes by the difference and is clamped at zero: 234 + 300 - 357 = 177, while 234 -
 * 257 gives 0. Anchored at the high side alone, the position shifts by the difference: 478 + 100 =
 * 578. Anchored at neither side, the centre keeps its share: the centre 168 + 20 = 188, scaled by
 * 457/357, is about 240.7, and less half the size that rounds to 221.
 */
#include "gui/anchor_rules.h"

#include <gtest/gtest.h>

namespace vendrisk {
namespace {

// low and high say which sides are anchored; base is the span as stored at baseExtent.
struct AxisCase {
    const char* what;
    TAxisSpan base;
    int baseExtent;
    int newExtent;
    bool low;
    bool high;
    TAxisSpan expected;
};

// Test names show what the case is about.
void PrintTo(const AxisCase& c, std::ostream* out) {
    *out << c.what;
}

class FollowAxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(FollowAxisTest, GivesTheSpanOfTheRule) {
    const AxisCase& c = GetParam();
    EXPECT_EQ(FollowAxis(c.base, c.baseExtent, c.newExtent, c.low, c.high), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FollowAxisTest,
    ::testing::Values(
        AxisCase{"both sides keep both distances", {6, 552}, 565, 665, true, true, {6, 652}},
        AxisCase{"both sides shrink", {112, 234}, 357, 300, true, true, {112, 177}},
        AxisCase{"both sides never below zero", {112, 234}, 357, 100, true, true, {112, 0}},
        AxisCase{"low side keeps place and size", {24, 25}, 54, 500, true, false, {24, 25}},
        AxisCase{"high side moves by the change", {478, 75}, 565, 665, false, true, {578, 75}},
        AxisCase{"high side may go negative", {345, 12}, 357, 0, false, true, {-12, 12}},
        AxisCase{"centre keeps its share", {168, 40}, 357, 457, false, false, {221, 40}},
        AxisCase{"centre unchanged at stored extent", {168, 40}, 357, 357, false, false, {168, 40}},
        AxisCase{"centre rounds a half away from zero", {0, 2}, 2, 3, false, false, {1, 2}},
        AxisCase{"centre of a small extent", {168, 40}, 357, 123, false, false, {45, 40}},
        AxisCase{"centre at zero extent", {168, 40}, 357, 0, false, false, {-20, 40}},
        AxisCase{"centre of negative position", {-10, 4}, 100, 50, false, false, {-6, 4}},
        AxisCase{"centre with no stored extent stays", {5, 10}, 0, 100, false, false, {5, 10}}));

}  // namespace
}  // namespace vendrisk
