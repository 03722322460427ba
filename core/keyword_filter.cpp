#include "core/keyword_filter.h"

#include <vector>

#include "text/ansi_codepage.h"

namespace vendrisk {
namespace {

void LowerAsciiLetters(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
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

bool MatchesKeywords(const std::string& ansiLink, const std::string& keywordText) {
    const std::vector<std::string>& keywords = LowerKeywords(keywordText);
    if (keywords.empty()) {
        return false;
    }
    thread_local std::string lowered;
    lowered.assign(ansiLink);
    LowerAsciiLetters(lowered);
    for (const std::string& keyword : keywords) {
        if (lowered.find(keyword) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

void AddMatchingLink(std::u16string_view link, const TLinkFields& fields, TLinkList& list) {
    const std::string keywordText = fields.KeywordText();
    std::string ansiLink = WideToAnsi(link);
    if (!keywordText.empty() && !MatchesKeywords(ansiLink, keywordText)) {
        return;
    }
    if (link.starts_with(u"http")) {
        list.Add(std::move(ansiLink));
        return;
    }
    // The URL field's bytes go through the code page to 16-bit text and back with the link; the
    // round trip is byte-exact, so its bytes stand in front of the link's 8-bit text unchanged.
    const std::string url = fields.UrlText();
    std::string entry;
    entry.reserve(url.size() + ansiLink.size());
    entry += url;
    entry += ansiLink;
    list.Add(std::move(entry));
}

}  // namespace vendrisk
