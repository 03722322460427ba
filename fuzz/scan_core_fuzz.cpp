// Any bytes as a page through the scanner, the keyword filter and the link list, checked
// against the literal walk over the 16-bit page text and the slow list that puts each entry in
// its place by a binary search, in a locale chosen by the input, with one thread and with four.
//
// Input: byte 0 picks the locale, bytes 1 and 2 give the lengths (mod 16) of the keyword text
// and the URL field's text, which follow; the rest is the page body.

#include <algorithm>
#include <array>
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
#include "reference_scan.h"
#include "text/ansi_codepage.h"
#include "text/icu_collation.h"

namespace {

using namespace vendrisk;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const TextCollation& CollationFor(std::uint8_t choice) {
    static const std::array<std::unique_ptr<IcuCollation>, 7> collations = {
        IcuCollation::ForLocale("C"),     IcuCollation::ForLocale("en_US"),
        IcuCollation::ForLocale("de_DE"), IcuCollation::ForLocale("da_DK"),
        IcuCollation::ForLocale("tr_TR"), IcuCollation::ForLocale("cs_CZ"),
        IcuCollation::ForLocale("ja_JP")};
    return *collations[choice % collations.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const TextCollation& collation = CollationFor(data[0]);
    std::size_t at = 3;
    const std::string keywords(input.substr(at, data[1] % 16));
    at += keywords.size();
    const std::string url(input.substr(std::min(at, size), data[2] % 16));
    at += url.size();
    const TFixedLinkFields fields(keywords, url);
    const std::string_view body = input.substr(std::min(at, size));

    const std::u16string page = AnsiToWide(body);
    Check(page.size() == body.size());
    Check(WideToAnsi(page) == body);

    std::vector<testing::ScanEvent> events;
    ScanPage(
        body, [&](std::string_view link) { events.emplace_back(AnsiToWide(link)); },
        [&](std::int32_t position) { events.emplace_back(position); });
    Check(events == testing::LiteralScan(page));

    const std::vector<std::string> expected =
        testing::ReferenceScan(body, keywords, url, collation);
    for (const unsigned threads : {1u, 4u}) {
        TLinkList list(collation, threads);
        ScanPage(
            body, [&](std::string_view link) { AddMatchingLink(link, fields, list); }, nullptr);
        Check(list.TakeEntries() == expected);
    }
    return 0;
}
