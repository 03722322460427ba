#pragma once

namespace vendrisk {

// Where a control lies on one axis of its parent's client area.
struct TAxisSpan {
    int Position = 0;
    int Size = 0;
    bool operator==(const TAxisSpan&) const = default;
};

// The anchor rule for one axis: `base` is the span the control was placed at while the parent's
// client extent was `baseExtent`; the result is its span for the parent's `newExtent`.
// Anchored to both sides the edge distances stay; to one side that distance and the size stay;
// to neither the size stays and the centre keeps its share of the extent. Sizes stay >= 0.
TAxisSpan FollowAxis(TAxisSpan base, int baseExtent, int newExtent, bool lowSide, bool highSide);

}  // namespace vendrisk
