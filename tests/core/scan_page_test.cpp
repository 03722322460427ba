#include "core/scan_page.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "literal_scan.h"
#include "text/ansi_codepage.h"

namespace vendrisk {
namespace {

using testing::LiteralScan;
using testing::ScanEvent;

// The walk over the page's bytes in the code page, its links read back as 16-bit text to set
// beside the literal walk over the 16-bit page text.
std::vector<ScanEvent> Scan(std::u16string_view page) {
    std::vector<ScanEvent> events;
    ScanPage(
        WideToAnsi(page), [&](std::string_view link) { events.emplace_back(AnsiToWide(link)); },
        [&](std::int32_t position) { events.emplace_back(position); });
    return events;
}

ScanEvent P(std::int32_t position) {
    return position;
}
ScanEvent Link(std::u16string_view link) {
    return std::u16string(link);
}

struct ScanCase {
    std::u16string page;
    std::vector<ScanEvent> events;
};

TEST(ScanPageTest, EdgeCases) {
    const std::vector<ScanCase> cases = {
        {u"<p>See http://p/a<br><a href=\"/b\">B</a></p>",
         {P(14), Link(u"http://p/a"), P(30), Link(u"/b")}},
        {u"<a href=\"http://p/c\">C</a></p>", {P(9), P(16), Link(u"http://p/c")}},
        {u"<a href=\"/go?to=http://p/d\">D</a></p>", {P(9), P(23), Link(u"http://p/d")}},
        {u"<a href=\"/e\">123456", {P(9)}},
        {u"<a href=\"/e\">1234567", {P(9), Link(u"/e")}},
        {u"123456789http://x", {}},
        {u"123456789http://xy", {P(16)}},
        {u"<p>see http://p/r", {P(14)}},
        {u"<a href=\"https://p/f\">F</a> https://p/g<br></p>", {P(9), Link(u"https://p/f")}},
        {u"<A HREF=\"/h\">H</A> HTTP://p/i<br> Href=\"/j\"</p>", {}},
        {u"<a href=\"\">x</a></p>", {P(9), Link(u"")}},
        {u"<a href=\"http://\">x</a></p>", {P(9), P(16), Link(u"http://")}},
        {u"<a href=http://p/m title=x>M</a></p></body>", {P(15), Link(u"http://p/m title=x>M")}},
        {u"<a href=\"/it's\">S</a></p>", {P(9), Link(u"/it")}},
        {u"http://p/o href=\"/q\"</p></body>", {P(7), P(17), Link(u"/q")}},
        {u"http://x", {}},
        {u"http://xy", {P(7)}},
        {u"", {}},
        // Tokens that only look alike.
        {u"<a href='/k'>K</a></p></body>", {}},
        {u"<a\nhref=\"/k\">K</a></p></body>", {}},
        {u"<a\thref=\"/k\">K</a></p></body>", {}},
        {u"<a href = \"/l\">L</a></p></body>", {}},
        // Everything but the three end characters belongs to the link.
        {u"go http://p/n\nmore text\there<br></p></body>",
         {P(10), Link(u"http://p/n\nmore text\there")}},
        // NUL and other controls are ordinary characters.
        {std::u16string(u"http://a\0b\"12345678", 19),
         {P(7), Link(std::u16string(u"http://a\0b", 10))}},
        // The href token inside a link starts it again, empty.
        {u"http://p/s href=\"\"12345678", {P(7), P(17), Link(u"")}},
        // Links back to back: the end character of one is examined before the next token.
        {u" href=\"a\" href=\"b\"12345678", {P(7), Link(u"a"), P(16), Link(u"b")}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(std::string(c.page.begin(), c.page.end()));
        EXPECT_EQ(Scan(c.page), c.events);
        EXPECT_EQ(LiteralScan(c.page), c.events);
    }
}

TEST(ScanPageTest, ProgressOnlyIsReportedWithoutLinkReceiver) {
    std::vector<std::int32_t> positions;
    ScanPage("<p>See http://p/a<br><a href=\"/b\">B</a></p>", nullptr,
             [&](std::int32_t position) { positions.push_back(position); });
    EXPECT_EQ(positions, (std::vector<std::int32_t>{14, 30}));
}

TEST(ScanPageTest, ReceiverFailureEndsTheWalk) {
    std::vector<std::string> links;
    const auto onLink = [&](std::string_view link) {
        links.emplace_back(link);
        if (links.size() == 2) {
            throw std::runtime_error("stop");
        }
    };
    EXPECT_THROW(ScanPage(" href=\"a\" href=\"b\" href=\"c\"12345678", onLink, nullptr),
                 std::runtime_error);
    EXPECT_EQ(links, (std::vector<std::string>{"a", "b"}));
}

// The fast walk against the literal one, on pages dense with token pieces and end characters so
// that tokens and ends fall on every offset of the vector blocks and near the page end.
TEST(ScanPageTest, MatchesLiteralWalkOnRandomPages) {
    const std::u16string alphabet = u"http:// href=\"'<x\n\u00e9\u20ac";
    const std::vector<std::u16string> pieces = {u"http://", u" href=\"", u"\"", u"'", u"<"};
    std::mt19937 random(20261214);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t length = random() % 80;
        std::u16string page;
        while (page.size() < length) {
            if (random() % 4 == 0) {
                page += pieces[random() % pieces.size()];
            } else {
                page += alphabet[random() % alphabet.size()];
            }
        }
        SCOPED_TRACE(std::string(page.begin(), page.end()));
        ASSERT_EQ(Scan(page), LiteralScan(page));
    }
}

TEST(ScanPageTest, LongLinkWithoutEndIsDropped) {
    std::u16string page = u"<a href=\"/x";
    page.append(3'000'000, u'a');
    page += u"\"";
    EXPECT_EQ(Scan(page), (std::vector<ScanEvent>{P(9)}));
    page += u"12345678";
    const std::vector<ScanEvent> events = Scan(page);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<std::u16string>(events[1]).size(), 3'000'002u);
}

}  // namespace
}  // namespace vendrisk
