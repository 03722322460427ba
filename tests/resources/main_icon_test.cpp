/*
 * Checks the application icon file against a fixed layout. Its size and every header field must
 * match kFields, and its 16-bit pixels must leave the top bit clear with an all-zero mask. Counts
 * of gold, white and blue pixels must place the chain above the arrow on a blue tile.
 * MainIconPieces must join into the file, and the generator must rebuild the file, its image and
 * its pieces source byte for byte. The constants describe one 104x111 picture: 208 colour bytes
 * per row from offset 62 and a 1776-byte mask from offset 23150.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <string>

#include "resources/main_icon.h"
#include "tests/resources/test_files.h"

namespace vendrisk {
namespace {

using testing::ReadFile;
using testing::ReadU16;
using testing::ReadU32;

// That is 22 bytes of header and entry plus the 24904 bytes of image data.
constexpr std::size_t kIcoSize = 24926;
constexpr std::size_t kWidth = 104;
constexpr std::size_t kHeight = 111;
// The colour rows start after the 6-byte header, the 16-byte directory entry and the 40-byte
// bitmap header.
constexpr std::size_t kColourOffset = 62;
// Each row holds 104 pixels at 2 bytes, already a multiple of four, so no padding follows.
constexpr std::size_t kColourRowBytes = 208;
constexpr std::size_t kMaskOffset = 23150;
// A mask row is 104 bits, 13 bytes padded to 16, and 16 times 111 rows gives 1776.
constexpr std::size_t kMaskBytes = 1776;

std::string IconFile() {
    return ReadFile(VENDRISK_MAIN_ICON_FILE);
}

struct Field {
    const char* what;
    std::size_t offset;
    int size;  // bytes: 1, 2 or 4
    std::uint32_t value;
};

// The ICO layout the program's icon must have, field by field.
constexpr Field kFields[] = {
    {"reserved", 0, 2, 0},
    {"resource type (icon)", 2, 2, 1},
    {"number of images", 4, 2, 1},
    {"width", 6, 1, 104},
    {"height", 7, 1, 111},
    {"colour count", 8, 1, 0},
    {"reserved byte", 9, 1, 0},
    {"colour planes", 10, 2, 1},
    {"directory bits per pixel", 12, 2, 15},
    {"image data size", 14, 4, 24904},
    {"image data offset", 18, 4, 22},
    {"bitmap header size", 22, 4, 40},
    {"bitmap width", 26, 4, 104},
    {"bitmap height (colour and mask rows)", 30, 4, 222},
    {"bitmap planes", 34, 2, 1},
    {"bitmap bits per pixel", 36, 2, 16},
    {"compression", 38, 4, 0},
    {"bitmap image size", 42, 4, 23088},
    {"horizontal pixels per metre", 46, 4, 100},
    {"vertical pixels per metre", 50, 4, 100},
    {"colours used", 54, 4, 0},
    {"important colours", 58, 4, 0},
};

TEST(MainIcon, FileHasEveryFieldOfTheIconLayout) {
    const std::string ico = IconFile();
    ASSERT_EQ(ico.size(), kIcoSize);
    for (const Field& field : kFields) {
        std::uint32_t actual = 0;
        // Any size other than 1 or 2 is read as four bytes.
        switch (field.size) {
            case 1:
                actual = static_cast<unsigned char>(ico[field.offset]);
                break;
            case 2:
                actual = ReadU16(ico, field.offset);
                break;
            default:
                actual = ReadU32(ico, field.offset);
                break;
        }
        EXPECT_EQ(actual, field.value) << field.what << " at offset " << field.offset;
    }
    // The colour rows fill the space up to the mask exactly, and the mask runs to the end.
    EXPECT_EQ(kColourOffset + kColourRowBytes * kHeight, kMaskOffset);
    EXPECT_EQ(kMaskOffset + kMaskBytes, ico.size());
}

TEST(MainIcon, PixelsLeaveTheTopBitClearAndTheMaskIsAllZero) {
    const std::string ico = IconFile();
    for (std::size_t offset = kColourOffset; offset < kMaskOffset; offset += 2) {
        // At 16 bits the picture uses 5-5-5, which the directory records as 15 bits per pixel, so
        // bit 15 of every pixel stays 0.
        ASSERT_EQ(ReadU16(ico, offset) & 0x8000, 0) << "pixel at offset " << offset;
    }
    EXPECT_EQ(ico.find_first_not_of('\0', kMaskOffset), std::string::npos)
        << "a mask bit is set: that pixel would be transparent";
}

// Five bits a channel, red highest.
struct Pixel {
    unsigned red;
    unsigned green;
    unsigned blue;
};

Pixel PixelAt(const std::string& ico, std::size_t x, std::size_t y_from_top) {
    // With 111 rows, y_from_top 0 reads stored row 110 and y_from_top 110 reads stored row 0.
    const std::size_t row = kHeight - 1 - y_from_top;  // rows are stored bottom first
    const std::uint16_t value = ReadU16(ico, kColourOffset + row * kColourRowBytes + x * 2);
    return {value >> 10 & 31u, value >> 5 & 31u, value & 31u};
}

TEST(MainIcon, PictureIsUprightWithItsChainAboveTheArrowOnABlueTile) {
    const std::string ico = IconFile();
    std::size_t gold_top = 0, gold_bottom = 0, white_top = 0, white_bottom = 0, blue = 0;
    for (std::size_t y = 0; y < kHeight; ++y) {
        for (std::size_t x = 0; x < kWidth; ++x) {
            const Pixel p = PixelAt(ico, x, y);
            // 111 / 2 is 55, so rows 0 to 54 count as the top half and 55 to 110 as the bottom.
            const bool top = y < kHeight / 2;
            // Gold is strong red and green with little blue, on the 0 to 31 scale of each channel.
            if (p.red >= 26 && p.green >= 18 && p.blue <= 10) {
                ++(top ? gold_top : gold_bottom);
            } else if (p.red == 31 && p.green == 31 && p.blue == 31) {
                ++(top ? white_top : white_bottom);
            } else if (p.blue > p.red + 10) {
                ++blue;
            }
        }
    }
    // Read upside down, the chain would sit below the arrow.
    EXPECT_GT(gold_top, 400u);
    EXPECT_LT(gold_bottom, gold_top / 4);
    EXPECT_GT(white_bottom, 900u);
    EXPECT_GT(white_bottom, white_top * 2);
    // One third of the 11544 pixels is 3848.
    EXPECT_GT(blue, kWidth * kHeight / 3);
}

TEST(MainIcon, PiecesHaveTheirSizesAndJoinIntoTheIconFile) {
    // The fifteen sizes must add up to the 24926 bytes of the icon file.
    constexpr std::array<std::size_t, 15> kSizes = {2729, 1673, 1431, 1446, 1427, 1452, 1596, 1719,
                                                    1534, 1417, 2222, 2013, 1429, 1850, 988};
    const std::array<std::string_view, 15> pieces = MainIconPieces();
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].size(), kSizes[i]) << "piece " << i + 1;
        joined += pieces[i];
    }
    EXPECT_EQ(std::accumulate(kSizes.begin(), kSizes.end(), std::size_t{0}), kIcoSize);
    EXPECT_EQ(joined, IconFile());
}

TEST(MainIcon, GeneratorDrawsTheSameBytesEveryTime) {
    const testing::TempDir dir;
    const auto ico = dir.Path() / "icon.ico";
    const auto image = dir.Path() / "image.bin";
    const auto pieces = dir.Path() / "pieces.cpp";
    // Given three paths, the generator writes the ICO file, its image data from offset 22 on, and
    // the pieces source. All three are compared with the files in the build.
    ASSERT_EQ(testing::RunProgram(
                  {VENDRISK_ICON_GENERATOR, ico.string(), image.string(), pieces.string()}),
              0);
    EXPECT_EQ(ReadFile(ico), IconFile());
    EXPECT_EQ(ReadFile(image), IconFile().substr(22));
    EXPECT_EQ(ReadFile(pieces), ReadFile(VENDRISK_MAIN_ICON_PIECES_FILE));
}

TEST(MainIcon, GeneratorFailsWithoutItsOutputs) {
    const testing::TempDir dir;
    // With no arguments the generator reports usage status 2. With output paths whose folder is
    // missing it reports 1.
    EXPECT_EQ(testing::RunProgram({VENDRISK_ICON_GENERATOR}), 2);
    const auto missing = dir.Path() / "no-such-folder" / "x";
    EXPECT_EQ(testing::RunProgram(
                  {VENDRISK_ICON_GENERATOR, missing.string(), missing.string(), missing.string()}),
              1);
}

}  // namespace
}  // namespace vendrisk
