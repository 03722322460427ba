#include "tools/icon/canvas.h"

#include <utility>

namespace vendrisk {

namespace {

// Samples per pixel along each axis.
constexpr int kGrid = 8;

Colour Sample(const Scene& scene, Colour background, double x, double y) {
    for (auto layer = scene.rbegin(); layer != scene.rend(); ++layer) {
        if (layer->shape(x, y)) {
            return layer->fill(x, y);
        }
    }
    return background;
}

}  // namespace

Canvas::Canvas(int width, int height, std::vector<Colour> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

Canvas Render(int width, int height, Colour background, const Scene& scene) {
    std::vector<Colour> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Colour sum;
            for (int sy = 0; sy < kGrid; ++sy) {
                for (int sx = 0; sx < kGrid; ++sx) {
                    const Colour c =
                        Sample(scene, background, x + (sx + 0.5) / kGrid, y + (sy + 0.5) / kGrid);
                    sum.red += c.red;
                    sum.green += c.green;
                    sum.blue += c.blue;
                }
            }
            constexpr double kSamples = kGrid * kGrid;
            pixels.push_back({sum.red / kSamples, sum.green / kSamples, sum.blue / kSamples});
        }
    }
    return Canvas(width, height, std::move(pixels));
}

Fill Plain(Colour colour) {
    return [colour](double, double) { return colour; };
}

}  // namespace vendrisk
