/*
 * Checks names against the form spelling rules character by character: identifiers are ASCII
 * letters, digits and "_" with no leading digit, and reserved words are compared ignoring case
 * through SameText.
 */
#include "classes/form_names.h"

#include "classes/text_compare.h"

namespace vendrisk {

namespace {
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsPlainIdent(std::string_view name) {
    if (name.empty() || !IsLetter(name.front())) {
        return false;
    }
    for (char c : name) {
        if (!IsLetter(c) && !IsDigit(c)) {
            return false;
        }
    }
    return true;
}
}  // namespace

bool IsFormIdent(std::string_view name) {
    return IsPlainIdent(name) && !SameText(name, "object") && !SameText(name, "end");
}

bool IsFormPropertyName(std::string_view name) {
    // A dotted name skips the whole-name reserved-word test, so "Font.end" passes while a bare
    // "end" does not; an undotted name must still be a form identifier.
    if (!IsFormIdent(name) && name.find('.') == std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t dot = name.find('.', start);
        if (!IsPlainIdent(name.substr(start, dot - start))) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        start = dot + 1;
    }
}

bool IsBooleanWord(std::string_view name) {
    return SameText(name, "True") || SameText(name, "False");
}

}  // namespace vendrisk
