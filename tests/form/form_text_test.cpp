/*
 * Checks the text form reader and writer together. ParseFormText turns a nested object text into a
 * TStoredObject tree of typed properties and child objects, and FormTextOf turns such a tree back
 * into text. The round-trip test feeds the output of one into the other. The cases cover every
 * value kind (integers, strings, sets, identifiers, booleans), strings of bytes that are not valid
 * UTF-8, error messages that carry line numbers, and very deep nesting.
 */
#include "classes/form_text.h"

#include <gtest/gtest.h>

#include "classes/exception.h"

namespace vendrisk {
namespace {

TEST(FormText, ParsesEveryKindOfLine) {
    // Mixes CRLF and LF endings, a blank line and keywords in any case (End, OBJECT) to show they
    // are all read alike. The Hint line joins three things into one string: a quoted part with a
    // doubled quote, the #13#10 codes, and a part added with '+'.
    const char* text =
        "object Form1: TForm1\r\n"
        "  Left = 345\r\n"
        "  Top = -20\n"
        "  Caption = 'Vendrisk'\n"
        "  Hint = 'it''s'#13#10'Grüße' + ' ok'\n"
        "  Anchors = [akTop, akLeft, akRight]\n"
        "  Constraints = []\n"
        "  Request.Accept = 'text/html, */*'\n"
        "  OnClick = Button1Click\n"
        "  AllowCookies = True\n"
        "  Visible = false\n"
        "\n"
        "  object GroupBox1: TGroupBox\n"
        "    object Edit1: TEdit\n"
        "      Text = 'http://'\n"
        "    End\n"
        "  end\n"
        "  OBJECT Button1: TButton\n"
        "  end\n"
        "end\n";
    // Sets keep their member order, and an empty [] gives an empty TSetValue. A bare word such as
    // Button1Click becomes a TIdent, not a string. True and false in any case become booleans, and
    // a dotted name such as Request.Accept is kept whole.
    TStoredObject expected{"TForm1",
                           "Form1",
                           {{"Left", std::int64_t{345}},
                            {"Top", std::int64_t{-20}},
                            {"Caption", std::string("Vendrisk")},
                            {"Hint", std::string("it's\r\nGrüße ok")},
                            {"Anchors", TSetValue{{"akTop", "akLeft", "akRight"}}},
                            {"Constraints", TSetValue{}},
                            {"Request.Accept", std::string("text/html, */*")},
                            {"OnClick", TIdent{"Button1Click"}},
                            {"AllowCookies", true},
                            {"Visible", false}},
                           {{"TGroupBox",
                             "GroupBox1",
                             {},
                             {{"TEdit", "Edit1", {{"Text", std::string("http://")}}, {}}}},
                            {"TButton", "Button1", {}, {}}}};
    EXPECT_EQ(ParseFormText(text), expected);
}

TEST(FormText, WritesTheCanonicalText) {
    // The written form is fixed: LF endings, lower-case object and end, two spaces per level,
    // False with a capital, a doubled quote, and CR, LF and the byte 0xFF written as #13#10 and
    // #255. Valid UTF-8 such as Grüße stays literal, and an empty string comes out as ''.
    TStoredObject form{"TForm1",
                       "Form1",
                       {{"Left", std::int64_t{-345}},
                        {"Caption", std::string("it's\r\nGrüße\xFF")},
                        {"Empty", std::string()},
                        {"Anchors", TSetValue{{"akTop", "akLeft"}}},
                        {"None", TSetValue{}},
                        {"OnClick", TIdent{"Button1Click"}},
                        {"Request.HandleRedirects", false}},
                       {{"TGroupBox", "GroupBox1", {}, {{"TEdit", "Edit1", {}, {}}}}}};
    EXPECT_EQ(FormTextOf(form),
              "object Form1: TForm1\n"
              "  Left = -345\n"
              "  Caption = 'it''s'#13#10'Grüße'#255\n"
              "  Empty = ''\n"
              "  Anchors = [akTop, akLeft]\n"
              "  None = []\n"
              "  OnClick = Button1Click\n"
              "  Request.HandleRedirects = False\n"
              "  object GroupBox1: TGroupBox\n"
              "    object Edit1: TEdit\n"
              "    end\n"
              "  end\n"
              "end\n");
}

// Bytes that are not valid UTF-8 (a lone lead byte, an overlong form, a surrogate) come out as
// #NNN and read back unchanged.
TEST(FormText, StringsOfAnyBytesRoundTrip) {
    // The string with an embedded NUL is built with an explicit length of 3, since a plain char
    // pointer would stop at the NUL.
    for (std::string s : {std::string("\xC3"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"),
                          std::string("\xF4\x90\x80\x80"), std::string("a\0b", 3),
                          std::string("\x7F''\x80"), std::string("\xF0\x9F\x98\x80")}) {
        TStoredObject form{"TA", "A", {{"S", s}}, {}};
        // Printing the written text on a failure shows which encoding did not read back.
        EXPECT_EQ(ParseFormText(FormTextOf(form)), form) << FormTextOf(form);
    }
}

TEST(FormText, ErrorsGiveTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "line 1: the form must begin with 'object'"},
        {"Form1: TForm1\nend\n", "line 1: the form must begin with 'object'"},
        {"object Form1 TForm1\nend\n", "line 1: expected ':' after the object name"},
        {"object Form1:\nend\n", "line 2: expected a class name after ':'"},
        {"object 1Form: TForm1\nend\n", "line 1: expected an object name after 'object'"},
        {"object Form1: TForm1\n  Left 3\nend\n", "line 2: expected '=' after Left"},
        {"object Form1: TForm1\n  Left =\nend\n", "line 3: expected a value"},
        {"object Form1: TForm1\n  Caption = 'abc\nend\n", "line 2: string not closed on its line"},
        {"object Form1: TForm1\n  Caption = #256\nend\n", "line 2: '#' must be followed by a byte"},
        {"object Form1: TForm1\n  Caption = #\nend\n", "line 2: '#' must be followed by a byte"},
        {"object Form1: TForm1\n  Caption = 'a' +\nend\n", "line 3: expected a string after '+'"},
        {"object Form1: TForm1\n  Left = 9223372036854775808\nend\n",
         "line 2: integer 9223372036854775808 out of range"},
        {"object Form1: TForm1\n  Left = -\nend\n", "line 2: '-' must be followed by digits"},
        {"object Form1: TForm1\n  OnClick = Form1.Click\nend\n", "line 2: expected an identifier"},
        {"object Form1: TForm1\n  A = [x y]\nend\n", "line 2: expected ',' or ']' in a set"},
        {"object Form1: TForm1\n  A = [x,]\nend\n", "line 2: expected a set member"},
        {"object Form1: TForm1\n  A = @\nend\n", "line 2: unexpected character '@'"},
        {"object Form1: TForm1\n  A..B = 1\nend\n", "line 2: expected a property name"},
        {"object Form1: TForm1\n  = 1\nend\n", "line 2: expected a property, 'object' or 'end'"},
        {"object Form1: TForm1\n  object B: TB\n  end\n  Left = 1\nend\n",
         "line 4: property Left after a child object"},
        {"object Form1: TForm1\n  object B: TB\n  end\n", "line 3: 'end' missing for object Form1"},
        {"object Form1: TForm1\nend\nend\n", "line 3: unexpected text after the end"},
    };
    for (const Case& c : cases) {
        try {
            ParseFormText(c.text);
            ADD_FAILURE() << c.text << ": parsed without a failure";
        } catch (const EReadError& e) {
            // rfind at position 0 can only match at the start, so this checks that the message
            // begins with "Form text, " and the case's text, and allows anything after it.
            EXPECT_EQ(e.Message().rfind(std::string("Form text, ") + c.message, 0), 0u)
                << c.text << "\ngave: " << e.Message();
        }
    }
}

TEST(FormText, DeepNestingIsRefused) {
    std::string text;
    // Opens a hundred thousand objects without a single end; the parse must end in EReadError and
    // not in any other outcome.
    for (int i = 0; i < 100000; ++i) {
        text += "object A: TA\n";
    }
    EXPECT_THROW(ParseFormText(text), EReadError);
}

}  // namespace
}  // namespace vendrisk
