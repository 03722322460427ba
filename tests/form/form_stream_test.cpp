/*
 * Tests the binary form stream. WriteFormStream and ReadFormStream must round-trip every value
 * kind, agree with the text form, and produce exactly one byte layout per form. Further tests pin
 * that layout, the length prefix, the limit kMaxFormNesting and the names both writers refuse. The
 * reader is also fed damaged and truncated bytes, which must all raise EReadError. Hex and
 * DeepStream build raw bytes by hand, giving the reader input the writer would never make.
 */
#include "classes/form_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "classes/exception.h"
#include "classes/form_text.h"

namespace vendrisk {
namespace {

using Bytes = std::string;

// Each int becomes one char, so Hex({0xFF}) is the single byte 0xFF.
Bytes Hex(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes) {
        out.push_back(static_cast<char>(b));
    }
    return out;
}

// A form with every kind of value, integers at each width's edges, strings with every byte,
// and objects three levels deep.
TStoredObject EveryKindOfValue() {
    std::string allBytes;
    for (int b = 0; b < 256; ++b) {
        allBytes.push_back(static_cast<char>(b));
    }
    TStoredObject root{"TForm1", "Form1", {}, {}};
    // Each integer width's limits and the values just past them, e.g. 127 and 128 or 32767 and
    // 32768. This covers each width and each move to the next one up.
    for (std::int64_t v :
         {std::int64_t{0}, std::int64_t{-128}, std::int64_t{127}, std::int64_t{128},
          std::int64_t{-129}, std::int64_t{-32768}, std::int64_t{32767}, std::int64_t{32768},
          std::int64_t{-32769}, std::int64_t{std::numeric_limits<std::int32_t>::min()},
          std::int64_t{std::numeric_limits<std::int32_t>::max()},
          std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1,
          std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        root.Properties.emplace_back("Value", v);
    }
    root.Properties.emplace_back("Visible", true);
    root.Properties.emplace_back("Enabled", false);
    root.Properties.emplace_back("Caption", std::string("Vendrisk 'links' Grüße"));
    root.Properties.emplace_back("Empty", std::string());
    root.Properties.emplace_back("AllBytes", allBytes);
    root.Properties.emplace_back("Long", std::string(20000, 'x'));
    root.Properties.emplace_back("OnClick", TIdent{"FormClick"});
    root.Properties.emplace_back("Anchors", TSetValue{{"akTop", "akLeft", "akRight"}});
    root.Properties.emplace_back("NoAnchors", TSetValue{});
    root.Properties.emplace_back("Request.Accept", std::string("text/html, */*"));
    TStoredObject edit{"TEdit", "Edit1", {{"Text", std::string("http://")}}, {}};
    TStoredObject group{"TGroupBox", "GroupBox1", {{"Width", std::int64_t{569}}}, {edit}};
    root.Children = {group, TStoredObject{"TButton", "Button1", {}, {}}};
    return root;
}

TEST(FormStream, EveryValueKindAndNestingRoundTrips) {
    TStoredObject form = EveryKindOfValue();
    Bytes bytes = WriteFormStream(form);
    EXPECT_TRUE(bytes.starts_with("TPF0"));
    EXPECT_EQ(ReadFormStream(bytes), form);
    EXPECT_EQ(WriteFormStream(ReadFormStream(bytes)), bytes);  // one spelling per form
}

TEST(FormStream, TextToBinaryToTextIsUnchanged) {
    std::string text = FormTextOf(EveryKindOfValue());
    TStoredObject parsed = ParseFormText(text);
    EXPECT_EQ(parsed, EveryKindOfValue());
    EXPECT_EQ(FormTextOf(ReadFormStream(WriteFormStream(parsed))), text);
}

// The window's layout is sized byte for byte, so the encoding itself is pinned down here.
TEST(FormStream, EncodesEachValueCompactly) {
    TStoredObject form{"TA",
                       "A",
                       {{"a", std::int64_t{-1}},
                        {"b", std::int64_t{345}},
                        {"c", std::int64_t{70000}},
                        {"d", std::int64_t{1} << 40},
                        {"e", true},
                        {"f", false},
                        {"g", std::string("hi")},
                        {"h", TIdent{"akTop"}},
                        {"i", TSetValue{{"x", "yz"}}}},
                       {TStoredObject{"TB", "B", {}, {}}}};
    // "TPF0" comes first, then the length-prefixed class and name. Each property is a
    // length-prefixed name, a tag byte and the value. Tags 1 to 4 are integers by width, 5 is
    // False, 6 True, 7 string, 8 identifier and 9 set. Integers are little-endian, so 345 = 0x0159
    // gives 59 01 and 70000 = 0x011170 gives 70 11 01 00. A set ends with a zero length, and zero
    // bytes close the property and child lists.
    Bytes expected = "TPF0" + Hex({2, 'T', 'A', 1, 'A'}) +              //
                     Hex({1, 'a', 0x01, 0xFF}) +                        // int8
                     Hex({1, 'b', 0x02, 0x59, 0x01}) +                  // int16
                     Hex({1, 'c', 0x03, 0x70, 0x11, 0x01, 0x00}) +      // int32
                     Hex({1, 'd', 0x04, 0, 0, 0, 0, 0, 1, 0, 0}) +      // int64
                     Hex({1, 'e', 0x06, 1, 'f', 0x05}) +                // True, False
                     Hex({1, 'g', 0x07, 2, 'h', 'i'}) +                 // string
                     Hex({1, 'h', 0x08, 5, 'a', 'k', 'T', 'o', 'p'}) +  // identifier
                     Hex({1, 'i', 0x09, 1, 'x', 2, 'y', 'z', 0}) +      // set
                     Hex({0}) +                                         // end of properties
                     Hex({2, 'T', 'B', 1, 'B', 0, 0}) +                 // child
                     Hex({0});                                          // end of children
    EXPECT_EQ(WriteFormStream(form), expected);
}

TEST(FormStream, LengthsTakeOneByteBelow128AndGrowBySevenBits) {
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    // Seven bits per byte, lowest first, with the high bit set while more bytes follow. 128 is
    // 0x80 0x01 (0 with a continuation, then 1), and 16383 is 0xFF 0x7F.
    for (const Case& c : {Case{127, Hex({0x7F})}, Case{128, Hex({0x80, 0x01})},
                          Case{16383, Hex({0xFF, 0x7F})}, Case{16384, Hex({0x80, 0x80, 0x01})}}) {
        TStoredObject form{"TA", "A", {{"s", std::string(c.length, 'x')}}, {}};
        Bytes bytes = WriteFormStream(form);
        // Offset 12 is "TPF0" (4), then class and name (5), then the property's length byte, 's'
        // and tag (3). The total adds the string and the two closing zeros.
        EXPECT_EQ(bytes.substr(12, c.prefix.size()), c.prefix) << c.length;
        EXPECT_EQ(bytes.size(), 4 + 5 + 3 + c.prefix.size() + c.length + 2) << c.length;
        EXPECT_EQ(ReadFormStream(bytes), form) << c.length;
    }
}

TStoredObject NestedForm(int levels) {
    TStoredObject form{"TA", "A0", {}, {}};
    TStoredObject* inner = &form;
    for (int i = 1; i < levels; ++i) {
        // inner points at back() of the vector just grown. The next push goes into that child's
        // own Children, never the parent's, so the pointer stays valid.
        inner->Children.push_back({"TA", "A" + std::to_string(i), {}, {}});
        inner = &inner->Children.back();
    }
    return form;
}

TEST(FormStream, NestingIsBounded) {
    EXPECT_EQ(ReadFormStream(WriteFormStream(NestedForm(kMaxFormNesting))),
              NestedForm(kMaxFormNesting));
    // The writer refuses one level past the limit. The reader's limit is tested with hand-built
    // DeepStream bytes.
    EXPECT_THROW(WriteFormStream(NestedForm(kMaxFormNesting + 1)), EWriteError);
}

TEST(FormStream, WriterRefusesNamesThatCannotBeReadBack) {
    // Each entry breaks one naming rule: an empty or digit-first name, the keywords end and
    // Object, an empty part in a dotted name, an identifier True or one with a space. The last is
    // an empty set member, which would look like the zero length that ends a set.
    const TStoredObject bad[] = {
        {"", "A", {}, {}},
        {"TA", "", {}, {}},
        {"TA", "1A", {}, {}},
        {"TA", "end", {}, {}},
        {"TA", "A", {{"", std::int64_t{1}}}, {}},
        {"TA", "A", {{"a..b", std::int64_t{1}}}, {}},
        {"TA", "A", {{"Object", std::int64_t{1}}}, {}},
        {"TA", "A", {{"x", TIdent{"True"}}}, {}},
        {"TA", "A", {{"x", TIdent{"a b"}}}, {}},
        {"TA", "A", {{"x", TSetValue{{""}}}}, {}},
    };
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        EXPECT_THROW(WriteFormStream(bad[i]), EWriteError) << i;
        EXPECT_THROW(FormTextOf(bad[i]), EWriteError) << i;
    }
}

// Builds the bytes of `levels` objects nested in each other, without the writer's check.
Bytes DeepStream(int levels) {
    // Each level is class TA, name A and a zero ending its properties, then one zero per level
    // closes the child lists. Two levels give TPF0 02 'T' 'A' 01 'A' 00 twice, then 00 00.
    Bytes out = "TPF0";
    for (int i = 0; i < levels; ++i) {
        out += Hex({2, 'T', 'A', 1, 'A', 0});
    }
    for (int i = 0; i < levels; ++i) {
        out += Hex({0});
    }
    return out;
}

TEST(FormStream, DamagedStreamsRaiseReadError) {
    const Bytes head = "TPF0" + Hex({2, 'T', 'A', 1, 'A'});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Some cases are complete but not minimal: 5 stored as int16, -1 stored as int64, and 0x81
    // 0x00 spelling length 1 with a needless byte. The absurd length is 2^32 - 1, far past the
    // end. The endless one runs eleven bytes, more than any 64-bit length needs.
    const Case cases[] = {
        {"empty", ""},
        {"short signature", "TPF"},
        {"wrong signature", "TPF1" + Hex({2, 'T', 'A', 1, 'A', 0, 0})},
        {"signature alone", "TPF0"},
        {"no root terminators", head},
        {"no child terminator", head + Hex({0})},
        {"empty class name", "TPF0" + Hex({0, 1, 'A', 0, 0})},
        {"class name not an identifier", "TPF0" + Hex({2, '1', 'A', 1, 'A', 0, 0})},
        {"object name with a dot", "TPF0" + Hex({2, 'T', 'A', 3, 'A', '.', 'B', 0, 0})},
        {"unknown tag", head + Hex({1, 'x', 0x0A, 0, 0})},
        {"tag 0xFF", head + Hex({1, 'x', 0xFF, 0, 0})},
        {"missing value", head + Hex({1, 'x'})},
        {"int16 cut short", head + Hex({1, 'x', 0x02, 0x59})},
        {"int64 cut short", head + Hex({1, 'x', 0x04, 1, 2, 3, 4, 5, 6, 7})},
        {"int16 holding a small value", head + Hex({1, 'x', 0x02, 5, 0, 0, 0})},
        {"int64 holding an int32",
         head + Hex({1, 'x', 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
        {"string length past the end", head + Hex({1, 'x', 0x07, 0x7F, 'a', 'b', 0, 0})},
        {"absurd length", head + Hex({1, 'x', 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0})},
        {"length that never ends", head + Hex({1, 'x', 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
        {"length with a needless byte", head + Hex({1, 'x', 0x07, 0x81, 0x00, 'a', 0, 0})},
        {"length cut short", head + Hex({1, 'x', 0x07, 0x80})},
        {"identifier True", head + Hex({1, 'x', 0x08, 4, 'T', 'r', 'u', 'e', 0, 0})},
        {"empty identifier", head + Hex({1, 'x', 0x08, 0, 0, 0})},
        {"set without its end", head + Hex({1, 'x', 0x09, 1, 'a'})},
        {"set member with a space", head + Hex({1, 'x', 0x09, 3, 'a', ' ', 'b', 0, 0, 0})},
        {"property name keyword", head + Hex({3, 'e', 'n', 'd', 0x05, 0, 0})},
        {"bytes after the root", head + Hex({0, 0, 0})},
        {"nesting too deep", DeepStream(kMaxFormNesting + 1)},
        {"very deep nesting", DeepStream(100000)},
    };
    // Exactly kMaxFormNesting levels, all named A, still read.
    EXPECT_NO_THROW(ReadFormStream(DeepStream(kMaxFormNesting)));
    for (const Case& c : cases) {
        try {
            ReadFormStream(c.bytes);
            ADD_FAILURE() << c.what << ": read without a failure";
        } catch (const EReadError& e) {
            // Only that a message exists is checked here; the exact wording is pinned for the
            // unknown tag below.
            EXPECT_FALSE(e.Message().empty()) << c.what;
        }
    }
}

TEST(FormStream, EveryTruncationRaisesReadError) {
    Bytes bytes = WriteFormStream(EveryKindOfValue());
    // Cutting inside the 20,000-byte string is one case; stepping through it adds nothing.
    for (std::size_t n = 0; n < bytes.size(); n += (n > 400 && n < bytes.size() - 400) ? 997 : 1) {
        EXPECT_THROW(ReadFormStream(std::string_view(bytes).substr(0, n)), EReadError) << n;
    }
}

TEST(FormStream, FailureNamesTheBytePosition) {
    try {
        ReadFormStream("TPF0" + Hex({2, 'T', 'A', 1, 'A', 1, 'x', 0x0A, 0, 0}));
        FAIL();
    } catch (const EReadError& e) {
        // Bytes count from zero: signature 0-3, class 4-6, name 7-8, property name 9-10. The tag
        // 0x0A sits at 11 and is printed in decimal as 10.
        EXPECT_EQ(e.Message(), "Damaged form stream at byte 11: unknown value tag 10");
    }
}

}  // namespace
}  // namespace vendrisk
