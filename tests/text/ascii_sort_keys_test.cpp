/*
 * Checks AsciiSortKeys against ICU collators at secondary strength. For each locale, a table is
 * derived from the collator and its code-page contractions, and its keys and key lengths must
 * equal ICU's keys on random printable ASCII texts. A second test fixes which strings Covers
 * accepts.
 */
#include "text/ascii_sort_keys.h"

#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text/ansi_codepage.h"
#include "text/icu_key_checks.h"

namespace vendrisk {
namespace {

// Deleter so unique_ptr calls ucol_close when the collator goes out of scope.
struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// A failed open is reported as a test failure tagged with the locale rather than thrown.
std::unique_ptr<UCollator, CollatorCloser> OpenSecondary(const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, CollatorCloser> collator(ucol_open(locale, &status));
    EXPECT_TRUE(U_SUCCESS(status)) << locale;
    ucol_setStrength(collator.get(), UCOL_SECONDARY);
    return collator;
}

// Where a table is derived, its keys are ICU's on texts it was not checked on: long ones, ones
// full of punctuation and of one repeated letter. Locales that weigh ASCII letters together
// get none.
TEST(AsciiSortKeysTest, TableKeysAreIcuKeys) {
    // table says whether Derive is expected to produce a table for that locale; the empty locale
    // opens ICU's root collation.
    const struct {
        const char* locale;
        bool table;
    } cases[] = {{"", true},       {"en_US", true}, {"de_DE", true},  {"tr_TR", true},
                 {"ja_JP", true},  {"fr_CA", true}, {"da_DK", false}, {"cs_CZ", false},
                 {"hu_HU", false}, {"lt_LT", false}};
    // A fixed seed makes every run generate the same texts, so a failure reproduces.
    std::mt19937 random(99);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const auto collator = OpenSecondary(c.locale);
        const auto contractions = CodePageContractions(collator.get());
        ASSERT_TRUE(contractions.has_value());
        const std::optional<AsciiSortKeys> table =
            AsciiSortKeys::Derive(collator.get(), *contractions);
        ASSERT_EQ(table.has_value(), c.table);
        if (!table) {
            continue;
        }
        // Rounds cycle through three alphabets: only a and A, only URL punctuation and space, then
        // all 95 printable ASCII characters from space to ~. Lengths run from 1 to 600.
        for (int round = 0; round < 300; ++round) {
            std::string text(1 + random() % 600, ' ');
            const std::string alphabet = round % 3 == 0   ? std::string("aA")
                                         : round % 3 == 1 ? "/:.-_?=&%~ "
                                                          : "";
            for (char& ch : text) {
                ch = alphabet.empty() ? static_cast<char>(' ' + random() % 95)
                                      : alphabet[random() % alphabet.size()];
            }
            ASSERT_TRUE(AsciiSortKeys::Covers(text));
            std::pmr::string built;
            table->Append(text, built);
            // The reference key is ICU's key on the text widened through the ANSI code page; the
            // table's bytes must match it exactly, and Length must predict its size.
            ASSERT_EQ(std::string(built), IcuKey(collator.get(), AnsiToWide(text))) << text;
            ASSERT_EQ(table->Length(text), built.size());
        }
    }
}

TEST(AsciiSortKeysTest, CoversPrintableAsciiOnly) {
    EXPECT_TRUE(AsciiSortKeys::Covers(" ~http://p/a?b=c"));
    // Rejected: the empty string, a tab, DEL, a non-ASCII byte, a control byte and an embedded
    // NUL; the length argument of 3 keeps the NUL in the string.
    const std::vector<std::string> outside = {"",        "a\tb", "a\x7f",
                                              "caf\xe9", "\x01", std::string("a\0b", 3)};
    for (const std::string& text : outside) {
        EXPECT_FALSE(AsciiSortKeys::Covers(text)) << text;
    }
}

}  // namespace
}  // namespace vendrisk
