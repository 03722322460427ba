// Any bytes as a page through the code page, the scanner, the keyword filter and the link list,
// checked against the literal walk and a plain model of the filter.
//
// Input: byte 0 and 1 give the lengths (mod 16) of the keyword text and the URL field's text,
// which follow; the rest is the page body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyword_filter.h"
#include "core/link_list.h"
#include "core/scan_page.h"
#include "literal_scan.h"
#include "text/ansi_codepage.h"
#include "text/icu_collation.h"

namespace {

using namespace vendrisk;

class FixedFields : public TLinkFields {
public:
    std::string keywords;
    std::string url;
    std::string KeywordText() const override { return keywords; }
    std::string UrlText() const override { return url; }
};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return text;
}

// The filter and prefix rule written out plainly: the entry the link should give, if any.
bool ExpectedEntry(std::u16string_view link, const FixedFields& fields, std::string& entry) {
    if (!fields.keywords.empty()) {
        const std::string lowered = LowerAscii(WideToAnsi(link));
        bool found = false;
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = fields.keywords.find(',', from);
            const std::string keyword = LowerAscii(
                fields.keywords.substr(from, comma == std::string::npos ? comma : comma - from));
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
        entry = WideToAnsi(AnsiToWide(fields.url) + std::u16string(link));
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<IcuCollation> collation = IcuCollation::ForLocale("en_US");
    if (size < 2) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 2;
    FixedFields fields;
    fields.keywords = std::string(input.substr(at, static_cast<std::uint8_t>(input[0]) % 16));
    at += fields.keywords.size();
    fields.url =
        std::string(input.substr(std::min(at, size), static_cast<std::uint8_t>(input[1]) % 16));
    at += fields.url.size();
    const std::string_view body = input.substr(std::min(at, size));

    const std::u16string page = AnsiToWide(body);
    Check(page.size() == body.size());
    Check(WideToAnsi(page) == body);

    std::vector<testing::ScanEvent> events;
    std::vector<std::string> expected;
    TLinkList list(*collation);
    ScanPage(
        page,
        [&](std::u16string_view link) {
            events.emplace_back(std::u16string(link));
            std::string entry;
            if (ExpectedEntry(link, fields, entry)) {
                expected.push_back(entry);
            }
            AddMatchingLink(link, fields, list);
        },
        [&](std::int32_t position) { events.emplace_back(position); });
    Check(events == testing::LiteralScan(page));

    // Every expected entry is in the list, as itself or as the first entry equal to it; the list
    // holds nothing else and stands in strict key order.
    std::vector<std::string> keys;
    for (const std::string_view entry : list) {
        keys.push_back(collation->SortKey(entry));
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        Check(keys[i - 1] < keys[i]);
    }
    std::vector<std::string> firstOfKey;
    for (const std::string& entry : expected) {
        const std::string key = collation->SortKey(entry);
        bool seen = false;
        for (const std::string& first : firstOfKey) {
            seen = seen || collation->SortKey(first) == key;
        }
        if (!seen) {
            firstOfKey.push_back(entry);
        }
    }
    Check(static_cast<std::size_t>(list.Count()) == firstOfKey.size());
    for (const std::string& entry : firstOfKey) {
        bool found = false;
        for (const std::string_view listed : list) {
            found = found || listed == entry;
        }
        Check(found);
    }
    return 0;
}
