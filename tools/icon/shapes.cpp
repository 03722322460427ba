/*
 * Makes the shapes the icon is drawn from. Each function captures its parameters by value in a
 * closure that says whether a point lies inside. Polygon and LinkBand measure with the same
 * distance-to-segment helper, and Intersection combines two shapes.
 */
#include "tools/icon/shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vendrisk {

namespace {

double DistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // t is p's projection onto the segment, clamped to its ends; a zero-length segment measures
    // from a. For a=(0,0), b=(10,0), p=(15,3): t=1.5 becomes 1, distance 5.83.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = p.x - (a.x + t * dx);
    const double ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

bool InsidePolygon(const std::vector<Point>& corners, Point p) {
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Point& a = corners[i];
        const Point& b = corners[j];
        // Even-odd rule: counts the edges crossing the horizontal line through p to its right. The
        // first test makes a.y and b.y differ, so the division is never by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace

Shape RoundedRect(double left, double top, double right, double bottom, double radius) {
    return [=](double x, double y) {
        if (x < left || x > right || y < top || y > bottom) {
            return false;
        }
        // Outside the corner discs only near the corners.
        const double cx = std::clamp(x, left + radius, right - radius);
        const double cy = std::clamp(y, top + radius, bottom - radius);
        // The clamps give the nearest point of the rectangle shrunk by radius. With left=top=0 and
        // radius 16, the point (2,2) is about 19.8 from (16,16), so it falls outside.
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

Shape Disc(Point centre, double radius) {
    return [=](double x, double y) {
        return (x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y) <= radius * radius;
    };
}

Shape LinkBand(Point a, Point b, double inner, double outer) {
    return [=](double x, double y) {
        const double d = DistanceToSegment({x, y}, a, b);
        return d >= inner && d <= outer;
    };
}

Shape Polygon(std::vector<Point> corners, double grow) {
    return [corners = std::move(corners), grow](double x, double y) {
        if (InsidePolygon(corners, {x, y})) {
            return true;
        }
        for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
            // With grow 0, points lying exactly on an edge still count as inside.
            if (DistanceToSegment({x, y}, corners[j], corners[i]) <= grow) {
                return true;
            }
        }
        return false;
    };
}

Shape Intersection(Shape first, Shape second) {
    return [first = std::move(first), second = std::move(second)](double x, double y) {
        // The second shape is tested only where the first holds.
        return first(x, y) && second(x, y);
    };
}

}  // namespace vendrisk
