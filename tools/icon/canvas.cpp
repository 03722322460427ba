/*
 * Renders a scene by supersampling. Render splits each pixel into an 8-by-8 grid and asks Sample
 * for the colour of the topmost layer at each sample centre. Each pixel keeps two results: the
 * mean over the background, and the mean of only the covered samples with their share. Canvas
 * stores both row by row.
 */
#include "tools/icon/canvas.h"

#include <optional>
#include <utility>

namespace vendrisk {

namespace {

// Samples per pixel along each axis.
constexpr int kGrid = 8;

// The colour of the topmost layer holding the point, or nothing when no layer holds it.
std::optional<Colour> Sample(const Scene& scene, double x, double y) {
    // The scene's last layer is its top, so layers are searched from the end.
    for (auto layer = scene.rbegin(); layer != scene.rend(); ++layer) {
        if (layer->shape(x, y)) {
            return layer->fill(x, y);
        }
    }
    return std::nullopt;
}

void Add(Colour& sum, Colour c) {
    sum.red += c.red;
    sum.green += c.green;
    sum.blue += c.blue;
}

Colour Divide(Colour sum, double count) {
    return {sum.red / count, sum.green / count, sum.blue / count};
}

}  // namespace

Canvas::Canvas(int width, int height, std::vector<Colour> pixels, std::vector<Cover> covers)
    : width_(width), height_(height), pixels_(std::move(pixels)), covers_(std::move(covers)) {}

Canvas Render(int width, int height, Colour background, const Scene& scene) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<Colour> pixels;
    std::vector<Cover> covers;
    pixels.reserve(count);
    covers.reserve(count);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Colour's channels start at zero, so both sums start empty.
            Colour sum;
            Colour covered;
            int hits = 0;
            for (int sy = 0; sy < kGrid; ++sy) {
                for (int sx = 0; sx < kGrid; ++sx) {
                    const std::optional<Colour> c =
                        Sample(scene, x + (sx + 0.5) / kGrid, y + (sy + 0.5) / kGrid);
                    Add(sum, c.value_or(background));
                    if (c) {
                        Add(covered, *c);
                        ++hits;
                    }
                }
            }
            constexpr double kSamples = kGrid * kGrid;
            pixels.push_back(Divide(sum, kSamples));
            // Example: 16 of 64 samples hit gives share 0.25 and the mean of those 16 alone; no
            // hits gives black with share 0.
            covers.push_back({hits > 0 ? Divide(covered, hits) : Colour{}, hits / kSamples});
        }
    }
    return Canvas(width, height, std::move(pixels), std::move(covers));
}

Fill Plain(Colour colour) {
    return [colour](double, double) { return colour; };
}

}  // namespace vendrisk
