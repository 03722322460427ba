// The scan path (byte walk, filter, hashed list sorted at the end) against the slow reference
// (literal 16-bit walk, plain filter, one binary-search insertion per entry), on random and
// adversarial pages, in locales that fold case differently, with one thread and with many.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/keyword_filter.h"
#include "core/link_list.h"
#include "core/scan_links.h"
#include "core/scan_page.h"
#include "reference_scan.h"
#include "text/icu_collation.h"

namespace vendrisk {
namespace {

// Link by link, as the walk hands them over.
std::vector<std::string> Scan(std::string_view page, const TFixedLinkFields& fields,
                              const TextCollation& collation, unsigned threads) {
    TLinkList list(collation, threads);
    ScanPage(
        page, [&](std::string_view link) { AddMatchingLink(link, fields, list); }, nullptr);
    return list.TakeEntries();
}

// The whole page at once, as the scan command runs it; also in small batches, as a large page
// reaches the list.
std::vector<std::string> ScanAll(std::string_view page, const TFixedLinkFields& fields,
                                 const TextCollation& collation, unsigned threads,
                                 std::size_t batch = std::size_t{1} << 18) {
    TLinkList list(collation, threads);
    ScanLinks(page, fields, list, nullptr, batch);
    const TLinkTexts taken = list.TakeText();
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (const std::size_t end : taken.ends) {
        entries.push_back(taken.text.substr(start, end - start));
        start = end;
    }
    return entries;
}

// Pieces that make links differ only in case (also where a locale makes two letters one, or
// gives a letter's cases different places), in accents, in characters collation ignores, and
// links that are prefixes of each other.
const std::vector<std::string> kPieces = {
    "a",    "A",    "aa",   "AA",   "Aa",   "aA",   "i",    "I",    "ch",   "CH",   "cH",
    "Ch",   "ccs",  "CCS",  "\xe9", "\xc9", "\xdf", "ss",   "SS",   "\x8a", "\x9a", "\xff",
    "\x9f", "\xe5", "\xc5", "\x01", "\x00", "\x81", "\xad", "-",    "/",    "1",    "z",
    "Z",    "\xe6", "\xc6", "o",    "\xf6", "\xd6", "\xf8", "\xd8", "y",    "Y",    "\x0a",
};

std::string RandomLinkText(std::mt19937& random, std::size_t maxPieces) {
    std::string text;
    for (std::size_t n = random() % (maxPieces + 1); n > 0; --n) {
        const std::string& piece = kPieces[random() % kPieces.size()];
        text.append(piece.data(), piece.size() == 0 ? 1 : piece.size());
    }
    return text;
}

// A page of links of every kind in random order, with earlier links repeated in other cases
// and links that run on from an earlier one.
std::string RandomPage(std::mt19937& random, int links, const std::string& commonPrefix) {
    std::string page = "<html>";
    std::vector<std::string> earlier;
    for (int i = 0; i < links; ++i) {
        std::string text;
        const unsigned kind = random() % 6;
        if (kind == 0 && !earlier.empty()) {
            text = earlier[random() % earlier.size()];
            for (char& c : text) {
                if (random() % 2 == 0) {
                    c = static_cast<char>(FoldAnsiCase(static_cast<unsigned char>(c)));
                }
            }
        } else if (kind == 1 && !earlier.empty()) {
            text = earlier[random() % earlier.size()] + RandomLinkText(random, 2);
        } else {
            text = commonPrefix + RandomLinkText(random, 5);
        }
        earlier.push_back(text);
        switch (random() % 4) {
            case 0:
                page += " http://" + text + "<br>";
                break;
            case 1:
                page += "<a href=\"http://P/" + text + "\">x</a>";
                break;
            default:
                page += "<a href=\"" + text + "'>x</a>";
                break;
        }
        if (random() % 8 == 0) {
            page += std::string(" href=\"\"") + "http://";  // an empty link, an unfinished one
        }
    }
    page += "</html>\n";
    return page;
}

struct LocaleCase {
    const char* locale;
    bool caseVariantsShareKey;
};

class ScanDifferentialTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(ScanDifferentialTest, SameListAsOneInsertionAtATime) {
    const std::unique_ptr<IcuCollation> collation = IcuCollation::ForLocale(GetParam().locale);
    ASSERT_TRUE(collation->UsesLocale());
    EXPECT_EQ(collation->CaseVariantsShareKey(), GetParam().caseVariantsShareKey);

    struct Setting {
        std::string keywords;
        std::string url;
        std::string commonPrefix;
        int links;
    };
    const std::vector<Setting> settings = {
        {"", "http://site/", "", 300},
        {"", "http://Site/dir", std::string(300, 'p') + "/", 200},  // long common prefixes
        {"a,\xe9,ch", "", "", 300},
        {"", "", "", 5000},  // enough entries for every thread to have a share
    };
    std::mt19937 random(20261214);
    for (const Setting& setting : settings) {
        for (int round = 0; round < 4; ++round) {
            const std::string page = RandomPage(random, setting.links, setting.commonPrefix);
            const TFixedLinkFields fields(setting.keywords, setting.url);
            const std::vector<std::string> expected =
                testing::ReferenceScan(page, setting.keywords, setting.url, *collation);
            SCOPED_TRACE("keywords '" + setting.keywords + "', " + std::to_string(setting.links) +
                         " links, round " + std::to_string(round));
            ASSERT_GT(expected.size(), 1u);
            for (const unsigned threads : {1u, 3u, 8u, 0u}) {
                SCOPED_TRACE(std::to_string(threads) + " threads");
                ASSERT_EQ(Scan(page, fields, *collation, threads), expected);
                ASSERT_EQ(ScanAll(page, fields, *collation, threads), expected);
                ASSERT_EQ(ScanAll(page, fields, *collation, threads, 97), expected);
            }
        }
    }
}

// Case variants of one link one after the other: the first in page order stays, whatever the
// number of threads, and in a locale where cases differ each different key stays once.
TEST_P(ScanDifferentialTest, FirstSpellingInPageOrderStays) {
    const std::unique_ptr<IcuCollation> collation = IcuCollation::ForLocale(GetParam().locale);
    const std::vector<std::string> spellings = {"aaI", "AAi", "Aai", "aAI", "AaI", "aai", "AAI"};
    for (std::size_t first = 0; first < spellings.size(); ++first) {
        std::string page;
        for (std::size_t k = 0; k < spellings.size(); ++k) {
            page += "<a href=\"/" + spellings[(first + k) % spellings.size()] + "\">x</a>";
        }
        page += "<a href=\"/b\">x</a></body></html>";
        const TFixedLinkFields fields("", "");
        const std::vector<std::string> expected = testing::ReferenceScan(page, "", "", *collation);
        for (const unsigned threads : {1u, 8u}) {
            ASSERT_EQ(Scan(page, fields, *collation, threads), expected) << page;
            ASSERT_EQ(ScanAll(page, fields, *collation, threads), expected) << page;
            ASSERT_EQ(ScanAll(page, fields, *collation, threads, 3), expected) << page;
        }
        if (GetParam().caseVariantsShareKey) {
            EXPECT_EQ(expected.front(), "/" + spellings[first]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, ScanDifferentialTest,
                         ::testing::Values(LocaleCase{"C", true}, LocaleCase{"en_US", true},
                                           LocaleCase{"de_DE", true}, LocaleCase{"da_DK", false},
                                           LocaleCase{"tr_TR", false}, LocaleCase{"cs_CZ", true},
                                           LocaleCase{"ja_JP", true}),
                         [](const auto& named) { return std::string(named.param.locale); });

}  // namespace
}  // namespace vendrisk
