/*
 * Prints a TStoredObject as the text form the parser reads back: AppendObject writes the header
 * line, one line per property through AppendValue, then the children one level deeper, checking
 * each name as it goes. Strings go through AppendString, which keeps readable bytes inside quotes
 * and spells the rest as #NNN.
 */
#include <type_traits>
#include <variant>

#include "classes/exception.h"
#include "classes/form_names.h"
#include "classes/form_text.h"

namespace vendrisk {

namespace {

// The length of the valid UTF-8 sequence of a multi-byte character starting at `i`, or 0.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i);
    std::size_t n;
    unsigned char lowest, highest;  // allowed range of the second byte
    // Example: é is 0xC3 0xA9, a lead in C2..DF with a continuation second byte, so the result is
    // 2; 0xC0 and 0xC1 only start overlong forms and are excluded.
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, lowest = 0x80, highest = 0xBF;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        lowest = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        highest = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        lowest = lead == 0xF0 ? 0x90 : 0x80;
        highest = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Also refuses a sequence cut off by the end of the string.
    if (s.size() - i < n || byte(i + 1) < lowest || byte(i + 1) > highest) {
        return 0;
    }
    for (std::size_t k = 2; k < n; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return n;
}

// Opens a quote before the first readable byte and closes it before each #NNN, so "a", CR, LF, "b"
// becomes 'a'#13#10'b', and a string starting with a control byte begins with #.
void AppendString(std::string& out, std::string_view s) {
    bool quoted = false;
    auto open = [&] {
        if (!quoted) {
            out.push_back('\'');
            quoted = true;
        }
    };
    auto close = [&] {
        if (quoted) {
            out.push_back('\'');
            quoted = false;
        }
    };
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F) {
            open();
            out.append(c == '\'' ? "''" : std::string(1, static_cast<char>(c)));
            ++i;
        } else if (std::size_t n = c >= 0x80 ? Utf8SequenceAt(s, i) : 0; n > 0) {
            open();
            out.append(s.substr(i, n));
            i += n;
        } else {
            close();
            out.append("#").append(std::to_string(c));
            ++i;
        }
    }
    // An empty string still needs '' so the value is not left blank.
    if (s.empty()) {
        open();
    }
    close();
}

void CheckName(std::string_view name, bool (*valid)(std::string_view), const char* what) {
    if (!valid(name)) {
        throw EWriteError(std::string("Invalid ") + what + " '" + std::string(name) + "'");
    }
}

void AppendValue(std::string& out, const TPropertyValue& value) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int64_t>) {
                // Negative numbers print with a leading "-", which the lexer reads as part of the
                // integer.
                out += std::to_string(v);
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "True" : "False";
            } else if constexpr (std::is_same_v<T, std::string>) {
                AppendString(out, v);
            } else if constexpr (std::is_same_v<T, TIdent>) {
                // Held to the same tests as the stream writer, so an identifier that cannot be
                // streamed cannot be printed either.
                CheckName(v.Name, IsFormIdent, "identifier");
                if (IsBooleanWord(v.Name)) {
                    throw EWriteError("Identifier '" + v.Name + "' reads back as a boolean");
                }
                out += v.Name;
            } else {
                out.push_back('[');
                for (std::size_t i = 0; i < v.Members.size(); ++i) {
                    CheckName(v.Members[i], IsFormIdent, "set member");
                    out += (i > 0 ? ", " : "") + v.Members[i];
                }
                out.push_back(']');
            }
        },
        value);
}

void AppendObject(std::string& out, const TStoredObject& object, int depth) {
    CheckName(object.Name, IsFormIdent, "object name");
    CheckName(object.ClassName, IsFormIdent, "class name");
    // Two spaces per level with the root at depth 0; properties sit one step further in than their
    // object's header and end line.
    std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + "object " + object.Name + ": " + object.ClassName + "\n";
    for (const auto& [name, value] : object.Properties) {
        CheckName(name, IsFormPropertyName, "property name");
        out += indent + "  " + name + " = ";
        AppendValue(out, value);
        out.push_back('\n');
    }
    for (const TStoredObject& child : object.Children) {
        AppendObject(out, child, depth + 1);
    }
    out += indent + "end\n";
}

}  // namespace

std::string FormTextOf(const TStoredObject& root) {
    std::string out;
    AppendObject(out, root, 0);
    return out;
}

}  // namespace vendrisk
