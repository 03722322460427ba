#include "core/keyword_filter.h"

#include <algorithm>
#include <vector>

namespace vendrisk {
namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void LowerAsciiLetters(std::string& text) {
    for (char& c : text) {
        c = LowerAscii(c);
    }
}

// The keyword text split at every comma and lower-cased; empty pieces match nothing and are left
// out. The split is kept for the next call as long as the text stays the same.
const std::vector<std::string>& LowerKeywords(const std::string& keywordText) {
    thread_local std::string cachedText;
    thread_local std::vector<std::string> cachedKeywords;
    thread_local bool cached = false;
    if (cached && cachedText == keywordText) {
        return cachedKeywords;
    }
    cached = false;
    cachedKeywords.clear();
    std::string_view rest = keywordText;
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        if (!piece.empty()) {
            cachedKeywords.emplace_back(piece);
            LowerAsciiLetters(cachedKeywords.back());
        }
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    cachedText = keywordText;
    cached = true;
    return cachedKeywords;
}

// Searched in place, lower-casing as it compares: a link can be as long as the page.
bool MatchesKeywords(std::string_view ansiLink, const std::string& keywordText) {
    const auto sameLowered = [](char inLink, char inKeyword) {
        return LowerAscii(inLink) == inKeyword;
    };
    for (const std::string& keyword : LowerKeywords(keywordText)) {
        if (std::search(ansiLink.begin(), ansiLink.end(), keyword.begin(), keyword.end(),
                        sameLowered) != ansiLink.end()) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool KeepsLink(std::string_view link, const std::string& keywordText) {
    return keywordText.empty() || MatchesKeywords(link, keywordText);
}

bool NeedsUrlPrefix(std::string_view link) {
    // "http" is ASCII: its four bytes stand for exactly those four 16-bit characters.
    return !link.starts_with("http");
}

void AddMatchingLink(std::string_view link, const TLinkFields& fields, TLinkList& list) {
    if (!KeepsLink(link, fields.KeywordText())) {
        return;
    }
    if (!NeedsUrlPrefix(link)) {
        list.Add(link);
        return;
    }
    // The URL field's bytes go through the code page to 16-bit text and back with the link; the
    // round trip is byte-exact, so its bytes stand in front of the link's 8-bit text unchanged.
    const std::string url = fields.UrlText();
    list.Add({url, link});
}

}  // namespace vendrisk
