#include "tools/icon/picture.h"

#include <cmath>

#include "tools/icon/shapes.h"

namespace vendrisk {

namespace {

constexpr Colour kPage{1.0, 1.0, 1.0};
constexpr Colour kTileTop{0.22, 0.58, 0.98};
constexpr Colour kTileBottom{0.05, 0.24, 0.64};
constexpr Colour kShadow{0.03, 0.14, 0.40};
constexpr Colour kArrow{1.0, 1.0, 1.0};
constexpr Colour kLinkRim{0.04, 0.12, 0.34};
constexpr Colour kLink{1.0, 0.76, 0.16};

Colour Mix(Colour a, Colour b, double t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
            a.blue + (b.blue - a.blue) * t};
}

Point Offset(Point p, Point direction, double distance) {
    return {p.x + direction.x * distance, p.y + direction.y * distance};
}

// A chain link lying along a segment: a dark rim, the gold ring inside it.
struct Link {
    Point a;
    Point b;
};

struct LinkSize {
    double inner;
    double outer;
    double rim;
};

void AddLink(Scene& scene, const Link& link, const LinkSize& size, const Shape& clip) {
    scene.push_back(
        {Intersection(LinkBand(link.a, link.b, size.inner - size.rim, size.outer + size.rim), clip),
         Plain(kLinkRim)});
    scene.push_back(
        {Intersection(LinkBand(link.a, link.b, size.inner, size.outer), clip), Plain(kLink)});
}

}  // namespace

Canvas DrawLinkGrabberIcon(int width, int height) {
    const double w = width;
    const double h = height;
    Scene scene;

    // The tile, lighter at the top.
    scene.push_back({RoundedRect(0, 0, w, h, w * 0.16),
                     [h](double, double y) { return Mix(kTileTop, kTileBottom, y / h); }});

    // The down arrow, with a shadow below it so it stands off the tile.
    const double cx = w / 2;
    const double shaft_half = w * 0.115;
    const double head_half = w * 0.30;
    const double shaft_top = h * 0.42;
    const double head_top = h * 0.62;
    const double tip = h * 0.91;
    const std::vector<Point> arrow = {{cx - shaft_half, shaft_top},
                                      {cx + shaft_half, shaft_top},
                                      {cx + shaft_half, head_top},
                                      {cx + head_half, head_top},
                                      {cx, tip},
                                      {cx - head_half, head_top},
                                      {cx - shaft_half, head_top}};
    std::vector<Point> shadow = arrow;
    for (Point& p : shadow) {
        p.y += h * 0.03;
    }
    scene.push_back({Polygon(shadow, 1.0), Plain(kShadow)});
    scene.push_back({Polygon(arrow, 1.0), Plain(kArrow)});

    // Two chain links on a rising diagonal across the top of the arrow, each one's end passing
    // through the other's opening.
    const Point centre{cx, h * 0.31};
    const double diagonal = 1 / std::sqrt(2.0);
    const Point along{diagonal, -diagonal};  // towards the upper right
    const Point across{diagonal, diagonal};  // towards the lower right
    const double half_length = w * 0.075;
    const LinkSize size{w * 0.06, w * 0.115, w * 0.022};
    const double spacing = half_length + w * 0.02;
    const Point lower_centre = Offset(centre, along, -spacing);
    const Point upper_centre = Offset(centre, along, spacing);
    const Link lower{Offset(lower_centre, along, -half_length),
                     Offset(lower_centre, along, half_length)};
    const Link upper{Offset(upper_centre, along, -half_length),
                     Offset(upper_centre, along, half_length)};
    const Shape everywhere = [](double, double) { return true; };
    AddLink(scene, lower, size, everywhere);
    AddLink(scene, upper, size, everywhere);
    // Of their two crossings, the one on the lower-right side of the chain has the lower link
    // in front.
    const Shape lower_right = [centre, across](double x, double y) {
        return (x - centre.x) * across.x + (y - centre.y) * across.y > 0;
    };
    AddLink(scene, lower, size, Intersection(lower_right, Disc(centre, size.outer * 2)));

    return Render(width, height, kPage, scene);
}

}  // namespace vendrisk
