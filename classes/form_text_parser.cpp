/*
 * Turns the text form into a TStoredObject through a Lexer that yields one Token at a time and a
 * recursive-descent Parser that holds the next unconsumed token in token_. The Parser constructor
 * reads the first token, so every method starts by inspecting token_ and calls Advance once it has
 * used it. Failures from either layer are EReadError messages carrying the line of the offending
 * token. Names follow the same rules as the binary stream, and nesting is bounded by the same
 * kMaxFormNesting.
 */
#include <charconv>
#include <cstdint>

#include "classes/exception.h"
#include "classes/form_names.h"
#include "classes/form_stream.h"
#include "classes/form_text.h"
#include "classes/text_compare.h"

namespace vendrisk {

namespace {

enum class TokenKind { Ident, Integer, String, Symbol, End };

struct Token {
    TokenKind Kind = TokenKind::End;
    std::string Text;  // the identifier, the integer's digits, the string's bytes or the symbol
    // Where the token starts; for End, the line of the last real token.
    int Line = 1;
};

bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Dots belong to identifier tokens, so "Request.Accept" lexes as one token and the name rules
// judge it later.
bool IsIdentPart(char c) {
    return IsIdentStart(c) || IsDigit(c) || c == '.';
}

// Renders a character for error messages: printable ASCII in quotes, anything else as #NNN like
// the string syntax.
std::string Shown(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
        return std::string{'\'', c, '\''};
    }
    // Appended rather than "#" + ...: GCC 12 reports a false -Wrestrict on that form.
    return std::string("#").append(std::to_string(u));
}

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    [[noreturn]] void Fail(int line, const std::string& what) const {
        throw EReadError("Form text, line " + std::to_string(line) + ": " + what);
    }

    // Once only whitespace remains, every call returns an End token.
    Token Next() {
        SkipSpace();
        Token token;
        token.Line = line_;
        if (pos_ >= text_.size()) {
            token.Line = lastTokenLine_;  // blame the last line with text, not the one after it
            return token;
        }
        lastTokenLine_ = line_;
        char c = text_[pos_];
        if (IsIdentStart(c)) {
            token.Kind = TokenKind::Ident;
            std::size_t start = pos_;
            while (pos_ < text_.size() && IsIdentPart(text_[pos_])) {
                ++pos_;
            }
            token.Text = text_.substr(start, pos_ - start);
        } else if (IsDigit(c) || c == '-') {
            token.Kind = TokenKind::Integer;
            std::size_t start = pos_++;
            while (pos_ < text_.size() && IsDigit(text_[pos_])) {
                ++pos_;
            }
            token.Text = text_.substr(start, pos_ - start);
            if (token.Text == "-") {
                Fail(line_, "'-' must be followed by digits");
            }
        } else if (c == '\'' || c == '#') {
            token.Kind = TokenKind::String;
            token.Text = StringPieces();
        } else if (std::string_view(":=[],+").find(c) != std::string_view::npos) {
            token.Kind = TokenKind::Symbol;
            token.Text = std::string(1, c);
            ++pos_;
        } else {
            Fail(line_, "unexpected character " + Shown(c));
        }
        return token;
    }

private:
    // Counts newlines as it skips, so Next can stamp each token with line_.
    void SkipSpace() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                ++line_;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++pos_;
        }
    }

    // Quoted pieces and #NNN bytes written side by side make one string.
    std::string StringPieces() {
        std::string bytes;
        while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
            if (text_[pos_] == '#') {
                std::size_t start = ++pos_;
                while (pos_ < text_.size() && IsDigit(text_[pos_])) {
                    ++pos_;
                }
                // Starts above 255 so a failed conversion cannot pass the range test; a long digit
                // run makes from_chars report out of range. Example: "#13" gives 13, while "#256"
                // and a bare "#" fail.
                unsigned code = 256;
                auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, code);
                if (start == pos_ || ec != std::errc() || code > 255) {
                    Fail(line_, "'#' must be followed by a byte value from 0 to 255");
                }
                bytes.push_back(static_cast<char>(code));
                continue;
            }
            ++pos_;  // opening quote
            while (true) {
                // A quoted piece cannot span lines; a line break must be written as #13 or #10
                // outside the quotes.
                if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r') {
                    Fail(line_, "string not closed on its line");
                }
                if (text_[pos_] == '\'') {
                    // A doubled quote is a literal quote; a single one closes the piece, and the
                    // outer loop then joins any quoted piece or #NNN that follows directly.
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        bytes.push_back('\'');
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                bytes.push_back(text_[pos_++]);
            }
        }
        return bytes;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int lastTokenLine_ = 1;
};

class Parser {
public:
    // Reads the first token at once, so a lexing failure in the opening text is raised by the
    // constructor.
    explicit Parser(std::string_view text) : lexer_(text) { Advance(); }

    TStoredObject Form() {
        if (!IsWord("object")) {
            Fail("the form must begin with 'object'");
        }
        Advance();
        TStoredObject root = Object(1);
        if (token_.Kind != TokenKind::End) {
            Fail("unexpected text after the end of the root object");
        }
        return root;
    }

private:
    // Blames the line of the current token, the one that failed to match.
    [[noreturn]] void Fail(const std::string& what) const { lexer_.Fail(token_.Line, what); }

    void Advance() { token_ = lexer_.Next(); }

    bool IsWord(std::string_view word) const {
        return token_.Kind == TokenKind::Ident && SameText(token_.Text, word);
    }
    bool IsSymbol(char c) const { return token_.Kind == TokenKind::Symbol && token_.Text[0] == c; }

    void Expect(char c, std::string_view after) {
        if (!IsSymbol(c)) {
            Fail("expected '" + std::string(1, c) + "' " + std::string(after));
        }
        Advance();
    }

    // Consumes token_ only when it is an identifier passing the given rule; the text is moved out
    // because Advance overwrites the token next.
    std::string Ident(bool (*valid)(std::string_view), const char* what) {
        if (token_.Kind != TokenKind::Ident || !valid(token_.Text)) {
            Fail(std::string("expected ") + what);
        }
        std::string name = std::move(token_.Text);
        Advance();
        return name;
    }

    TStoredObject Object(int depth) {
        if (depth > kMaxFormNesting) {
            Fail("objects nested deeper than " + std::to_string(kMaxFormNesting) + " levels");
        }
        TStoredObject object;
        // The text form names the object before its class, the reverse of the stream's order.
        object.Name = Ident(IsFormIdent, "an object name after 'object'");
        Expect(':', "after the object name");
        object.ClassName = Ident(IsFormIdent, "a class name after ':'");
        while (true) {
            // "end" and "object" are matched ignoring case before anything else, so they can never
            // start a property line.
            if (IsWord("end")) {
                Advance();
                return object;
            }
            if (IsWord("object")) {
                Advance();
                object.Children.push_back(Object(depth + 1));
                continue;
            }
            if (token_.Kind == TokenKind::End) {
                Fail("'end' missing for object " + object.Name);
            }
            if (token_.Kind != TokenKind::Ident) {
                Fail("expected a property, 'object' or 'end'");
            }
            // Once a child has been read, another property is refused, keeping properties first as
            // the stream layout has them.
            if (!object.Children.empty()) {
                Fail("property " + token_.Text + " after a child object; properties come first");
            }
            std::string name = Ident(IsFormPropertyName, "a property name");
            Expect('=', "after " + name);
            object.Properties.emplace_back(std::move(name), Value());
        }
    }

    TPropertyValue Value() {
        switch (token_.Kind) {
            case TokenKind::Integer: {
                std::int64_t v = 0;
                const std::string& t = token_.Text;
                // from_chars takes the leading "-" for int64; the end check and the range error
                // reject values outside int64.
                auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
                if (ec != std::errc() || end != t.data() + t.size()) {
                    Fail("integer " + t + " out of range");
                }
                Advance();
                return v;
            }
            case TokenKind::String: {
                std::string s = std::move(token_.Text);
                Advance();
                // Only "+" joins strings here; two quoted pieces separated by a space are two
                // tokens, and the second then fails as an unexpected property.
                while (IsSymbol('+')) {
                    Advance();
                    if (token_.Kind != TokenKind::String) {
                        Fail("expected a string after '+'");
                    }
                    s += token_.Text;
                    Advance();
                }
                return s;
            }
            case TokenKind::Ident: {
                // Keywords are not values, so "Left = end" reaches the failure below instead of
                // storing an identifier.
                if (IsWord("end") || IsWord("object")) {
                    break;
                }
                // True and False are booleans in any case, so a TIdent never holds them; a dotted
                // identifier fails IsFormIdent.
                if (IsBooleanWord(token_.Text)) {
                    bool v = SameText(token_.Text, "True");
                    Advance();
                    return v;
                }
                return TIdent{Ident(IsFormIdent, "an identifier")};
            }
            case TokenKind::Symbol:
                if (IsSymbol('[')) {
                    return Set();
                }
                [[fallthrough]];
            case TokenKind::End:
                break;
        }
        Fail("expected a value: a number, a string, True, False, an identifier or a set");
    }

    TSetValue Set() {
        Advance();  // '['
        TSetValue set;
        // An empty set is "[]"; a trailing comma fails because Ident then sees ']'.
        if (IsSymbol(']')) {
            Advance();
            return set;
        }
        while (true) {
            set.Members.push_back(Ident(IsFormIdent, "a set member"));
            if (IsSymbol(']')) {
                Advance();
                return set;
            }
            Expect(',', "or ']' in a set");
        }
    }

    Lexer lexer_;
    Token token_;
};

}  // namespace

TStoredObject ParseFormText(std::string_view text) {
    return Parser(text).Form();
}

}  // namespace vendrisk
