#pragma once

#include <vector>

#include "tools/icon/canvas.h"

namespace vendrisk {

struct Point {
    double x = 0;
    double y = 0;
};

// An axis-aligned rectangle with rounded corners.
Shape RoundedRect(double left, double top, double right, double bottom, double radius);

// A disc.
Shape Disc(Point centre, double radius);

// The band between two distances from the segment from `a` to `b`: a rounded ring, the shape of
// a chain link.
Shape LinkBand(Point a, Point b, double inner, double outer);

// A polygon, grown outwards by `grow` pixels (with rounded corners) when `grow` is positive.
Shape Polygon(std::vector<Point> corners, double grow = 0);

// The points inside both shapes.
Shape Intersection(Shape first, Shape second);

}  // namespace vendrisk
