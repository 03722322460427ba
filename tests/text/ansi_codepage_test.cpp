#include "text/ansi_codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace vendrisk {
namespace {

TEST(AnsiCodePageTest, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    // Long enough for the block-wise path, with the high bytes inside and outside a block.
    const std::string page = std::string(40, 'a') + all + all + "tail";
    const std::u16string wide = AnsiToWide(page);
    ASSERT_EQ(wide.size(), page.size());
    EXPECT_EQ(WideToAnsi(wide), page);
}

TEST(AnsiCodePageTest, DecodesWindows1252) {
    EXPECT_EQ(AnsiToWide(""), u"");
    EXPECT_EQ(AnsiToWide("Go! <a>"), u"Go! <a>");
    EXPECT_EQ(AnsiToWide("\x80\x8a\x9f\xa0\xe9\xff"), u"\u20ac\u0160\u0178\u00a0\u00e9\u00ff");
    // The unassigned bytes map to the control characters of the same value.
    EXPECT_EQ(AnsiToWide("\x81\x8d\x8f\x90\x9d"), u"\u0081\u008d\u008f\u0090\u009d");
    // UTF-8 passes byte for byte, one character per byte.
    EXPECT_EQ(AnsiToWide("caf\xc3\xa9"), u"caf\u00c3\u00a9");
    const std::string block(20, '\xe9');
    EXPECT_EQ(AnsiToWide(block), std::u16string(20, u'\u00e9'));
}

TEST(AnsiCodePageTest, EncodesWithDefaultCharacterAndNoBestFit) {
    EXPECT_EQ(WideToAnsi(u""), "");
    EXPECT_EQ(WideToAnsi(u"\u20ac\u2122\u0153\u00e9"), "\x80\x99\x9c\xe9");
    // Not in the code page: the controls 0x80-0x9F other than the five unassigned bytes, letters
    // with a look-alike (no best fit: not "l", "A", "-"), surrogates one by one.
    EXPECT_EQ(WideToAnsi(u"\u0080\u009f\u0142\u0100\u2010"), "?????");
    EXPECT_EQ(WideToAnsi(u"a\U0001F600b"), "a??b");
    EXPECT_EQ(WideToAnsi(std::u16string(u"\0x", 2)), std::string("\0x", 2));
}

}  // namespace
}  // namespace vendrisk
