/*
 * Encodes a rendered canvas as an ICO file holding one image. It writes, in file order, a six-byte
 * directory, its one entry, a 40-byte bitmap header, 16-bit pixels with five bits per channel, and
 * an AND mask. Only the pixels' colours are used; the cover shares are not read. The image starts
 * at kIcoImageOffset, which the entry records.
 */
#include "tools/icon/ico_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "tools/icon/byte_output.h"

namespace vendrisk {

namespace {

constexpr std::uint32_t kBitmapHeaderSize = 40;
constexpr std::int32_t kPixelsPerMetre = 100;

// Out-of-range channels are clamped; 0.5 becomes lround(15.5) = 16.
unsigned FiveBits(double channel) {
    return static_cast<unsigned>(std::lround(std::clamp(channel, 0.0, 1.0) * 31));
}

// Rows are padded to a multiple of four bytes.
std::uint32_t RowBytes(std::uint32_t bits) {
    // Example: 10 pixels at 16 bits are 160 bits, (160 + 31) / 32 = 5 words, 20 bytes; the 10-bit
    // mask row takes 4 bytes.
    return (bits + 31) / 32 * 4;
}

}  // namespace

std::string EncodeIco(const Canvas& picture) {
    const auto width = static_cast<std::uint32_t>(picture.Width());
    const auto height = static_cast<std::uint32_t>(picture.Height());
    // The entry stores each size in one byte, so sizes above 255 cannot be recorded here.
    if (width == 0 || height == 0 || width > 255 || height > 255) {
        throw std::invalid_argument("an icon directory entry holds sizes from 1 to 255");
    }
    const std::uint32_t colourBytes = RowBytes(width * 16) * height;
    const std::uint32_t maskBytes = RowBytes(width) * height;
    const std::uint32_t imageBytes = kBitmapHeaderSize + colourBytes + maskBytes;

    std::string out;
    out.reserve(kIcoImageOffset + imageBytes);
    // Directory: reserved, type 1 (icon), one image.
    PutU16Little(out, 0);
    PutU16Little(out, 1);
    PutU16Little(out, 1);
    // Its one entry.
    PutU8(out, width);
    PutU8(out, height);
    PutU8(out, 0);  // no palette
    PutU8(out, 0);
    PutU16Little(out, 1);   // planes
    PutU16Little(out, 15);  // bits that carry colour
    PutU32Little(out, imageBytes);
    PutU32Little(out, static_cast<std::uint32_t>(kIcoImageOffset));

    // Bitmap header; the height counts the colour rows and the mask rows.
    PutU32Little(out, kBitmapHeaderSize);
    PutU32Little(out, width);
    PutU32Little(out, height * 2);
    PutU16Little(out, 1);
    PutU16Little(out, 16);
    PutU32Little(out, 0);  // no compression
    PutU32Little(out, colourBytes);
    PutU32Little(out, kPixelsPerMetre);
    PutU32Little(out, kPixelsPerMetre);
    PutU32Little(out, 0);  // colours used
    PutU32Little(out, 0);  // important colours

    for (std::uint32_t row = 0; row < height; ++row) {
        // Bitmap rows run bottom-up, so the first row written is the picture's last.
        const int y = static_cast<int>(height - 1 - row);
        std::uint32_t written = 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            const Colour c = picture.At(static_cast<int>(x), y);
            // Five bits each for red, green and blue, with the top bit left zero.
            PutU16Little(out, FiveBits(c.red) << 10 | FiveBits(c.green) << 5 | FiveBits(c.blue));
            written += 2;
        }
        // With two bytes per pixel, an odd width leaves two bytes of padding.
        out.append(RowBytes(width * 16) - written, '\0');
    }
    // All mask bits are zero, so every pixel is opaque.
    out.append(maskBytes, '\0');
    return out;
}

}  // namespace vendrisk
