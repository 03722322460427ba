#pragma once

#include <functional>
#include <vector>

namespace vendrisk {

// A colour with each channel from 0 to 1.
struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// A region of the picture: true for the points inside it. Points are in pixels, x to the right
// and y downwards from the top-left corner of the picture.
using Shape = std::function<bool(double x, double y)>;

// The colour a shape is filled with at a point.
using Fill = std::function<Colour(double x, double y)>;

struct Layer {
    Shape shape;
    Fill fill;
};

// A picture as a stack of filled shapes, the first at the bottom.
using Scene = std::vector<Layer>;

// What the scene's layers put on one pixel, the background left out: their mean colour and the
// share of the pixel they cover (0 where only the background shows, 1 where it shows nowhere).
struct Cover {
    Colour colour;
    double share = 0;
};

// A rendered picture: each pixel over the background, and the layers' cover of it alone for
// pictures that keep the background transparent.
class Canvas {
public:
    Canvas(int width, int height, std::vector<Colour> pixels, std::vector<Cover> covers);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Colour At(int x, int y) const { return pixels_[Index(x, y)]; }
    Cover CoverAt(int x, int y) const { return covers_[Index(x, y)]; }

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }

    int width_;
    int height_;
    std::vector<Colour> pixels_;
    std::vector<Cover> covers_;
};

// Renders the scene over the background. Each pixel is the mean of a grid of samples, and each
// sample takes the colour of the topmost layer that holds it: edges come out smooth, and the
// outcome depends on nothing but the scene.
Canvas Render(int width, int height, Colour background, const Scene& scene);

// A fill of one colour.
Fill Plain(Colour colour);

}  // namespace vendrisk
