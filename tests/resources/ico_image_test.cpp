/*
 * Tests DecodeIco on ICO files built byte by byte. PutU16 and PutU32 write little-endian fields,
 * Bitmap lays out a 40-byte bitmap header followed by colour and mask rows, and Ico puts a 6-byte
 * header and one 16-byte directory entry per bitmap in front of them. The depth test decodes one
 * 2x2 picture at 16, 24 and 32 bits and compares ARGB pixels top row first. The damage test
 * overwrites single fields of a good file and expects nothing back. The last test decodes the
 * application icon joined from MainIconPieces.
 */
#include "resources/ico_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resources/main_icon.h"

namespace vendrisk {
namespace {

void PutU16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    // Shift binds tighter than &, so this writes the second-lowest byte.
    out.push_back(static_cast<char>(v >> 8 & 0xFF));
}

void PutU32(std::string& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// A bitmap image as an icon holds it, from its colour and mask rows as stored (bottom row first).
std::string Bitmap(int width, int height, int bits, const std::string& colour_rows,
                   const std::string& mask_rows) {
    std::string bitmap;
    PutU32(bitmap, 40);
    PutU32(bitmap, static_cast<std::uint32_t>(width));
    // The height counts colour and mask rows together, so a 2x2 picture stores 4.
    PutU32(bitmap, static_cast<std::uint32_t>(height * 2));
    PutU16(bitmap, 1);
    PutU16(bitmap, static_cast<std::uint32_t>(bits));
    PutU32(bitmap, 0);
    // The image size field counts the colour rows only, not the mask.
    PutU32(bitmap, static_cast<std::uint32_t>(colour_rows.size()));
    // The four remaining header fields: horizontal and vertical resolution, colours used and
    // important colours, all left at 0.
    for (int i = 0; i < 4; ++i) {
        PutU32(bitmap, 0);
    }
    return bitmap + colour_rows + mask_rows;
}

// An ICO file of these bitmap images, in this order. The directory entries name 2x2 pictures;
// the reader goes by the bitmap headers.
std::string Ico(const std::vector<std::string>& bitmaps) {
    std::string ico;
    PutU16(ico, 0);
    PutU16(ico, 1);
    PutU16(ico, static_cast<std::uint32_t>(bitmaps.size()));
    // The first image follows the 6-byte header and one 16-byte entry per bitmap, so a single
    // bitmap starts at offset 22.
    std::size_t offset = 6 + 16 * bitmaps.size();
    for (const std::string& bitmap : bitmaps) {
        // Width 2, height 2, colour count 0 and a reserved byte, followed by 1 plane and 16 bits
        // per pixel.
        ico += std::string{2, 2, 0, 0};
        PutU16(ico, 1);
        PutU16(ico, 16);
        PutU32(ico, static_cast<std::uint32_t>(bitmap.size()));
        PutU32(ico, static_cast<std::uint32_t>(offset));
        offset += bitmap.size();
    }
    for (const std::string& bitmap : bitmaps) {
        ico += bitmap;
    }
    return ico;
}

// Each int is narrowed to one byte, so 0xFF becomes byte 255.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// Mask rows of a 2x2 picture whose top-right pixel is transparent: the top row is stored last.
const std::string kTopRightMasked = Bytes({0, 0, 0, 0, 0x40, 0, 0, 0});

struct Case {
    const char* what;
    int bits;
    std::string colour_rows;  // bottom row: red, green; top row: blue, white
    std::string mask_rows;
    std::vector<std::uint32_t> expected;  // top row first
};

TEST(DecodeIco, ReadsEachDepthBottomRowFirstWithItsMask) {
    // In 5-5-5 form red occupies bits 10 to 14. So 0x00,0x7C reads as 0x7C00, pure red, and
    // 0x1F,0x00 reads as 0x001F, blue. The top row is blue then white, and the mask clears the
    // white pixel to 0x00000000. In the 24-bit case the bytes are blue, green, red, and each
    // 6-byte row gets 2 bytes of padding. In the 32-bit cases a nonzero alpha anywhere makes the
    // alpha bytes count, for example 128 giving 0x8000FF00. All-zero alphas leave the decision to
    // the mask.
    const std::vector<Case> cases = {
        {"16 bits, 5-5-5",
         16,
         Bytes({0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}),
         kTopRightMasked,
         {0xFF0000FF, 0x00000000, 0xFFFF0000, 0xFF00FF00}},
        {"24 bits, rows padded to four bytes",
         24,
         Bytes({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}),
         kTopRightMasked,
         {0xFF0000FF, 0x00000000, 0xFFFF0000, 0xFF00FF00}},
        {"32 bits with alpha: the alpha holds, the mask is ignored",
         32,
         Bytes({0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 255, 255, 255, 255, 64}),
         kTopRightMasked,
         {0xFF0000FF, 0x40FFFFFF, 0xFFFF0000, 0x8000FF00}},
        {"32 bits without alpha: the mask decides",
         32,
         Bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}),
         kTopRightMasked,
         {0xFF0000FF, 0x00000000, 0xFFFF0000, 0xFF00FF00}},
    };
    for (const Case& c : cases) {
        const std::vector<IcoImage> images =
            DecodeIco(Ico({Bitmap(2, 2, c.bits, c.colour_rows, c.mask_rows)}));
        ASSERT_EQ(images.size(), 1u) << c.what;
        EXPECT_EQ(images[0].width, 2) << c.what;
        EXPECT_EQ(images[0].height, 2) << c.what;
        EXPECT_EQ(images[0].argb, c.expected) << c.what;
    }
}

TEST(DecodeIco, GivesNothingForDamagedFilesAndSkipsFormatsItDoesNotRead) {
    // 0x001F is full blue in 5-5-5 form, and the clear mask keeps every pixel opaque, giving
    // 0xFF0000FF.
    const std::string bitmap = Bitmap(2, 2, 16, Bytes({0x1F, 0, 0x1F, 0, 0x1F, 0, 0x1F, 0}),
                                      std::string(8, '\0'));  // all blue
    const std::string good = Ico({bitmap});
    ASSERT_EQ(DecodeIco(good).size(), 1u);
    // Returns a copy of the good file with the given bytes written over it from offset at.
    auto with = [&](std::size_t at, std::initializer_list<int> values) {
        std::string copy = good;
        copy.replace(at, values.size(), Bytes(values));
        return copy;
    };
    struct Damaged {
        const char* what;
        std::string bytes;
    };
    // Offsets 2 and 4 are the header's type and entry count, and 14 and 18 are the entry's size
    // and offset. The bitmap header starts at 22, so 26 is its width, 30 its height, 36 its bit
    // count and 38 its compression. For the mask cut, the entry size becomes 55 (56 minus 1), and
    // the file loses its last byte to match.
    const std::vector<Damaged> damaged = {
        {"empty", ""},
        {"directory cut short", good.substr(0, 5)},
        {"entry cut short", good.substr(0, 20)},
        {"a cursor, not an icon", with(2, {2, 0})},
        {"more entries than the file holds", with(4, {2, 0})},
        {"image past the end", with(14, {0xFF, 0, 0, 0})},
        {"offset past the end", with(18, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"mask rows cut short",
         with(14, {static_cast<int>(bitmap.size() - 1), 0}).substr(0, good.size() - 1)},
        {"bitmap header too small", with(22, {12, 0, 0, 0})},
        {"header size beyond the image", with(22, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"zero width", with(26, {0, 0, 0, 0})},
        {"negative width", with(26, {0xFE, 0xFF, 0xFF, 0xFF})},
        {"odd height", with(30, {3, 0, 0, 0})},
        {"huge height", with(30, {0, 0, 0, 0x40})},
        {"compressed", with(38, {1, 0, 0, 0})},
        {"8 bits with a palette", with(36, {8, 0})},
    };
    for (const Damaged& d : damaged) {
        EXPECT_TRUE(DecodeIco(d.bytes).empty()) << d.what;
    }
    // Pictures in formats it does not read are left out, the others kept.
    std::string png = bitmap;
    // The first four bytes, the header size field, become the PNG signature's start, so this image
    // is in a format the reader does not decode.
    png.replace(0, 4, "\x89PNG");
    std::string palette = bitmap;
    // Offset 14 of the bitmap header is its bit count, set here to 8.
    palette[14] = 8;
    // A lone 8-bit picture empties the whole result, but beside a readable one only it and the PNG
    // are dropped.
    const std::vector<IcoImage> kept = DecodeIco(Ico({png, bitmap, palette}));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].argb, std::vector<std::uint32_t>(4, 0xFF0000FF));
    // An icon directory with no entries yields no pictures.
    EXPECT_TRUE(DecodeIco(Ico({})).empty());
}

TEST(DecodeIco, ReadsTheApplicationIconAsOneOpaquePicture) {
    std::string ico;
    for (std::string_view piece : MainIconPieces()) {
        ico += piece;
    }
    const std::vector<IcoImage> images = DecodeIco(ico);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 104);
    EXPECT_EQ(images[0].height, 111);
    ASSERT_EQ(images[0].argb.size(), 104u * 111u);
    for (std::uint32_t pixel : images[0].argb) {
        ASSERT_EQ(pixel >> 24, 0xFFu);
    }
    // The top row is the last one stored.
    const std::size_t top_row = 62 + 110 * 208;
    // Byte offsets 104 and 105 of the row hold pixel 52, which is argb[52] in the decoded top row.
    const auto stored =
        static_cast<std::uint32_t>(static_cast<unsigned char>(ico[top_row + 104]) |
                                   static_cast<unsigned char>(ico[top_row + 105]) << 8);
    const std::uint32_t pixel = images[0].argb[52];
    // Bits 19 to 23 are the top five bits of the decoded red byte. They must equal the stored red
    // bits 10 to 14, and likewise for green and blue.
    EXPECT_EQ(pixel >> 19 & 31, stored >> 10 & 31);
    EXPECT_EQ(pixel >> 11 & 31, stored >> 5 & 31);
    EXPECT_EQ(pixel >> 3 & 31, stored & 31);
}

}  // namespace
}  // namespace vendrisk
