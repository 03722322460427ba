#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vendrisk {

// One picture of an icon: rows top first, each pixel 0xAARRGGBB.
struct IcoImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// The pictures of an ICO file that are uncompressed bitmaps of 16 (5-5-5), 24 or 32 bits per
// pixel, with their masks applied; pictures in other formats are left out. The application's
// icon is a 16-bit one, which common image readers (Qt's among them) do not take. A damaged
// file gives no pictures at all.
std::vector<IcoImage> DecodeIco(std::string_view ico);

}  // namespace vendrisk
