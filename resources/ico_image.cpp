/*
 * Decodes an ICO file into pictures whose rows run top first, each pixel as 0xAARRGGBB. DecodeIco
 * reads the directory header and its entries, checks each entry's byte range against the file, and
 * hands that slice to DecodeBitmap. DecodeBitmap checks the bitmap header, reads the colour rows
 * bottom-up through ColourAt, then applies the one-bit mask rows. Every multi-byte field is
 * little-endian and is read through Byte, U16 and U32, which check no bounds themselves. A bad
 * directory or entry range drops every picture, while a bitmap that fails its own checks is only
 * skipped.
 */
#include "resources/ico_image.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace vendrisk {

namespace {

// Sizes of the ICO directory header and of each directory entry, and the smallest bitmap header
// accepted; kMaxSide bounds the width and half the stored height.
constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint32_t kBitmapHeaderSize = 40;
constexpr int kMaxSide = 256;

// The cast to unsigned char comes before widening, so a byte of 0x80 or more is not sign-extended
// into the upper bits.
std::uint32_t Byte(std::string_view data, std::size_t at) {
    return static_cast<unsigned char>(data[at]);
}

// Callers check the bounds first.
std::uint32_t U16(std::string_view data, std::size_t at) {
    return Byte(data, at) | Byte(data, at + 1) << 8;
}

// Little-endian: the bytes 01 02 03 04 read as 0x04030201.
std::uint32_t U32(std::string_view data, std::size_t at) {
    return U16(data, at) | U16(data, at + 2) << 16;
}

// Each stored row is padded to a whole number of 32-bit words: 20 pixels at 24 bits are 480 bits,
// giving (480 + 31) / 32 * 4 = 60 bytes, and a 20-pixel mask row of 20 bits takes 4 bytes.
std::size_t RowBytes(std::size_t bits) {
    return (bits + 31) / 32 * 4;
}

// 5 bits widened to 8, so that 31 becomes 255.
std::uint32_t Widen5(std::uint32_t value) {
    // The top three bits are copied into the bottom three, so 16 becomes 128 | 4 = 132.
    return value << 3 | value >> 2;
}

// Reads pixel x of one stored row. A 16-bit pixel is 5-5-5 with its top bit ignored, and a 24-bit
// pixel is stored blue, green, red; both get full alpha, which the mask may clear later.
// DecodeBitmap passes only 16, 24 or 32, so the default case reads only 32-bit pixels.
std::uint32_t ColourAt(std::string_view row, int x, std::uint32_t bits) {
    switch (bits) {
        case 16: {
            const std::uint32_t v = U16(row, static_cast<std::size_t>(x) * 2);
            return 0xFF000000u | Widen5(v >> 10 & 31) << 16 | Widen5(v >> 5 & 31) << 8 |
                   Widen5(v & 31);
        }
        case 24: {
            const std::size_t at = static_cast<std::size_t>(x) * 3;
            return 0xFF000000u | Byte(row, at + 2) << 16 | Byte(row, at + 1) << 8 | Byte(row, at);
        }
        default:
            return U32(row, static_cast<std::size_t>(x) * 4);  // B, G, R, A in memory
    }
}

// One bitmap image (header, colour rows, mask rows), or nothing when it is not one we read.
std::optional<IcoImage> DecodeBitmap(std::string_view image) {
    // The first header field is the header's own size, and the colour rows start right after it,
    // so a header larger than 40 bytes is accepted and skipped over.
    if (image.size() < kBitmapHeaderSize || U32(image, 0) < kBitmapHeaderSize) {
        return std::nullopt;
    }
    const auto width = static_cast<std::int32_t>(U32(image, 4));
    // The stored height covers the colour rows and the mask rows together, which is why it must be
    // even and is halved below.
    const auto double_height = static_cast<std::int32_t>(U32(image, 8));
    const std::uint32_t bits = U16(image, 14);
    const std::uint32_t compression = U32(image, 16);
    if (width < 1 || width > kMaxSide || double_height < 2 || double_height > 2 * kMaxSide ||
        double_height % 2 != 0 || compression != 0 || (bits != 16 && bits != 24 && bits != 32)) {
        return std::nullopt;
    }
    const int height = double_height / 2;
    const std::size_t colour_row = RowBytes(static_cast<std::size_t>(width) * bits);
    const std::size_t mask_row = RowBytes(static_cast<std::size_t>(width));
    const std::size_t colour_start = U32(image, 0);
    const std::size_t mask_start = colour_start + colour_row * static_cast<std::size_t>(height);
    // The check subtracts colour_start from the size rather than adding it to a length. Example: a
    // 16x16 24-bit picture needs 48 + 4 bytes per row, so 832 bytes after its header.
    if (colour_start > image.size() ||
        image.size() - colour_start < (colour_row + mask_row) * static_cast<std::size_t>(height)) {
        return std::nullopt;
    }

    IcoImage out{width, height, {}};
    out.argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Only 32-bit pixels can have a zero alpha byte here; for the other depths this flag is set
    // but not consulted.
    bool any_alpha = false;
    for (int y = 0; y < height; ++y) {
        const auto stored = static_cast<std::size_t>(height - 1 - y);  // bottom row first
        // This substr stays inside the range checked above, because stored is at most height - 1.
        const std::string_view row = image.substr(colour_start + stored * colour_row, colour_row);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = ColourAt(row, x, bits);
            any_alpha = any_alpha || (pixel >> 24) != 0;
            out.argb.push_back(pixel);
        }
    }
    // A 32-bit picture carries its own alpha; when all of it is zero, the mask decides, as it
    // does for the other depths.
    const bool use_mask = bits != 32 || !any_alpha;
    for (int y = 0; y < height && use_mask; ++y) {
        const auto stored = static_cast<std::size_t>(height - 1 - y);
        const std::string_view row = image.substr(mask_start + stored * mask_row, mask_row);
        for (int x = 0; x < width; ++x) {
            // Mask bits are packed most significant first: x = 10 reads byte 1, bit 7 - 2 = 5. A
            // set bit clears the whole pixel to 0, and a clear bit forces full alpha.
            const bool transparent =
                (Byte(row, static_cast<std::size_t>(x) / 8) >> (7 - x % 8) & 1) != 0;
            std::uint32_t& pixel = out.argb[static_cast<std::size_t>(y * width + x)];
            pixel = transparent ? 0 : (pixel | 0xFF000000u);
        }
    }
    return out;
}

}  // namespace

std::vector<IcoImage> DecodeIco(std::string_view ico) {
    // The directory starts with a reserved zero and the type 1, followed by the number of entries.
    if (ico.size() < kDirectorySize || U16(ico, 0) != 0 || U16(ico, 2) != 1) {
        return {};
    }
    const std::size_t count = U16(ico, 4);
    // All entries must fit before any is read: 3 entries need 6 + 48 = 54 bytes.
    if (ico.size() < kDirectorySize + count * kEntrySize) {
        return {};
    }
    std::vector<IcoImage> images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kDirectorySize + i * kEntrySize;
        // Bytes 8 and 12 of an entry give the picture's length and its offset from the start of
        // the file. The entry's other fields go unread, because the bitmap header carries the
        // dimensions.
        const std::size_t size = U32(ico, entry + 8);
        const std::size_t offset = U32(ico, entry + 12);
        // A range outside the file discards the pictures already decoded as well, not just this
        // entry.
        if (offset > ico.size() || size > ico.size() - offset) {
            return {};
        }
        // A picture that DecodeBitmap refuses, such as a compressed one, is left out and the walk
        // goes on.
        if (auto image = DecodeBitmap(ico.substr(offset, size))) {
            images.push_back(std::move(*image));
        }
    }
    return images;
}

}  // namespace vendrisk
