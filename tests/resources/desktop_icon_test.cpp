/*
 * Runs the icon generator in --png mode into temporary folders and reads the files back through
 * QImage. Each requested size must be a square with an alpha channel, transparent corners, an
 * opaque blue area and a white pixel on the arrow's shaft. Two runs for one size must give
 * identical bytes. Arguments that name no valid size must give exit status 2, and a missing output
 * folder must give 1.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <string>

#include "tests/resources/test_files.h"

namespace vendrisk {
namespace {

// The square icons installed for the desktop, read back by Qt's own PNG decoder.
TEST(DesktopIcon, EachSizeIsASquarePngWithATransparentBackground) {
    const testing::TempDir dir;
    const std::string folder = dir.Path().string();
    // The sizes follow the folder, and each one becomes its own file named "<size>.png".
    ASSERT_EQ(testing::RunProgram({VENDRISK_ICON_GENERATOR, "--png", folder, "16", "48", "256"}),
              0);
    for (int size : {16, 48, 256}) {
        SCOPED_TRACE(size);
        const QImage icon(QString::fromStdString(folder + "/" + std::to_string(size) + ".png"));
        ASSERT_FALSE(icon.isNull()) << "not a PNG Qt can read";
        EXPECT_EQ(icon.width(), size);
        EXPECT_EQ(icon.height(), size);
        ASSERT_TRUE(icon.hasAlphaChannel());
        // The tile's rounded corners let the desktop show through; its middle hides it.
        for (const auto& [x, y] :
             {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
            EXPECT_LT(icon.pixelColor(x, y).alpha(), 128) << "corner " << x << "," << y;
        }
        // The sample point is an eighth of the width in, on the middle row: (2, 8) for 16, and
        // (32, 128) for 256.
        const QColor middle_left = icon.pixelColor(size / 8, size / 2);
        EXPECT_EQ(middle_left.alpha(), 255);
        EXPECT_GT(middle_left.blue(), middle_left.red() + 60) << "the blue tile";
        // Integer division places the sample just below the centre: (8, 8) for 16, and (128, 140)
        // for 256.
        const QColor arrow_shaft = icon.pixelColor(size / 2, size * 55 / 100);
        EXPECT_GT(arrow_shaft.lightness(), 240) << "the white arrow";
    }
}

// A package built twice from the same sources holds the same icons.
TEST(DesktopIcon, SameSizeDrawsTheSameBytesEveryTime) {
    const testing::TempDir first, second;
    ASSERT_EQ(testing::RunProgram({VENDRISK_ICON_GENERATOR, "--png", first.Path().string(), "32"}),
              0);
    ASSERT_EQ(testing::RunProgram({VENDRISK_ICON_GENERATOR, "--png", second.Path().string(), "32"}),
              0);
    EXPECT_EQ(testing::ReadFile(first.Path() / "32.png"),
              testing::ReadFile(second.Path() / "32.png"));
}

TEST(DesktopIcon, GeneratorRefusesWhatIsNoIconSize) {
    const testing::TempDir dir;
    const std::string folder = dir.Path().string();
    // Refused: zero, a negative value, a unit suffix, an empty or non-numeric text, 1025, and a
    // number beyond any 64-bit integer.
    for (const char* size : {"0", "-16", "16px", "", "x", "1025", "99999999999999999999"}) {
        EXPECT_EQ(testing::RunProgram({VENDRISK_ICON_GENERATOR, "--png", folder, size}), 2)
            << '"' << size << '"';
    }
    // With no size at all, the call is refused with the same usage status.
    EXPECT_EQ(testing::RunProgram({VENDRISK_ICON_GENERATOR, "--png", folder}), 2);
    // A valid size with a folder that does not exist gives status 1, kept apart from the usage
    // status 2.
    EXPECT_EQ(testing::RunProgram({VENDRISK_ICON_GENERATOR, "--png",
                                   (dir.Path() / "no-such-folder").string(), "16"}),
              1);
}

}  // namespace
}  // namespace vendrisk
