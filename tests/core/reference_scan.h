#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "literal_scan.h"
#include "text/ansi_codepage.h"
#include "text/collation.h"

namespace vendrisk::testing {

inline std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return text;
}

// The filter and prefix rule written out plainly over the 16-bit link: the entry the link
// should give, if any.
inline bool ReferenceEntry(std::u16string_view link, const std::string& keywords,
                           const std::string& url, std::string& entry) {
    if (!keywords.empty()) {
        const std::string lowered = LowerAscii(WideToAnsi(link));
        bool found = false;
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = keywords.find(',', from);
            const std::string keyword = LowerAscii(
                keywords.substr(from, comma == std::string::npos ? comma : comma - from));
            if (!keyword.empty() && lowered.find(keyword) != std::string::npos) {
                found = true;
                break;
            }
            if (comma == std::string::npos) {
                break;
            }
            from = comma + 1;
        }
        if (!found) {
            return false;
        }
    }
    if (link.substr(0, 4) == u"http") {
        entry = WideToAnsi(link);
    } else {
        entry = WideToAnsi(AnsiToWide(url) + std::u16string(link));
    }
    return true;
}

// The link list the slow way: each entry put in its place by a binary search with the
// collation's comparison, an entry equal to one present dropped.
class ReferenceList {
public:
    explicit ReferenceList(const TextCollation& collation) : collation_(collation) {}

    void Add(const std::string& entry) {
        std::ptrdiff_t low = 0;
        std::ptrdiff_t high = static_cast<std::ptrdiff_t>(entries_.size()) - 1;
        while (low <= high) {
            const std::ptrdiff_t probe = low + (high - low) / 2;
            const int order = Compare(entry, entries_[static_cast<std::size_t>(probe)]);
            if (order > 0) {
                low = probe + 1;
            } else {
                high = probe - 1;
                if (order == 0) {
                    return;
                }
            }
        }
        entries_.insert(entries_.begin() + low, entry);
    }
    const std::vector<std::string>& Entries() const { return entries_; }

private:
    int Compare(const std::string& a, const std::string& b) {
        const std::string& keyA = Key(a);
        const std::string& keyB = Key(b);
        return keyA < keyB ? -1 : keyA == keyB ? 0 : 1;
    }
    const std::string& Key(const std::string& entry) {
        auto found = keys_.find(entry);
        if (found == keys_.end()) {
            found = keys_.emplace(entry, collation_.SortKey(entry)).first;
        }
        return found->second;
    }

    const TextCollation& collation_;
    std::vector<std::string> entries_;
    std::map<std::string, std::string> keys_;
};

// What the scan command's list should read out for the page's bytes: the literal walk over the
// 16-bit page text, the plain filter, and the slow list.
inline std::vector<std::string> ReferenceScan(std::string_view page, const std::string& keywords,
                                              const std::string& url,
                                              const TextCollation& collation) {
    ReferenceList list(collation);
    for (const ScanEvent& event : LiteralScan(AnsiToWide(page))) {
        std::string entry;
        if (const auto* link = std::get_if<std::u16string>(&event);
            link != nullptr && ReferenceEntry(*link, keywords, url, entry)) {
            list.Add(entry);
        }
    }
    return list.Entries();
}

}  // namespace vendrisk::testing
