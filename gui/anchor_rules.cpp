#include "gui/anchor_rules.h"

#include <algorithm>
#include <cstdint>

namespace vendrisk {

namespace {

// numerator / denominator rounded to the nearest integer, halves away from zero (denominator > 0).
std::int64_t DivideRounded(std::int64_t numerator, std::int64_t denominator) {
    if (numerator >= 0) {
        return (2 * numerator + denominator) / (2 * denominator);
    }
    return -((-2 * numerator + denominator) / (2 * denominator));
}

}  // namespace

TAxisSpan FollowAxis(TAxisSpan base, int baseExtent, int newExtent, bool lowSide, bool highSide) {
    const int change = newExtent - baseExtent;
    TAxisSpan span = base;
    if (lowSide && highSide) {
        span.Size = base.Size + change;
    } else if (highSide) {
        span.Position = base.Position + change;
    } else if (!lowSide && baseExtent > 0) {
        // The centre keeps its share of the extent (halves of odd sums truncated toward zero).
        const std::int64_t end = std::int64_t{base.Position} + base.Size;
        const std::int64_t centre = (std::int64_t{base.Position} + end) / 2;
        const std::int64_t newCentre = DivideRounded(centre * newExtent, baseExtent);
        span.Position = static_cast<int>(newCentre - base.Size / 2);
    }
    span.Size = std::max(span.Size, 0);
    return span;
}

}  // namespace vendrisk
