/*
 * Checks IcuCollation sort keys against two rules: two entries get equal keys exactly when
 * FoldAnsiCase maps them to the same string, and unequal keys follow the chosen locale's collation
 * rather than byte order. A fixed pair list covers cases that plain locale collation would merge.
 * A seeded random run compares key equality with folded equality over every pair of 400 short
 * entries. FoldAnsiCase and CollationLocaleFromEnvironment are tested on their own, the latter
 * through ScopedEnv, which sets one environment variable and restores it when the object is
 * destroyed.
 */
#include "text/icu_collation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vendrisk {
namespace {

class IcuCollationTest : public ::testing::Test {
protected:
    // ForLocale returns an owning pointer; only the first test asserts UsesLocale before relying
    // on it, and the others dereference it directly.
    std::unique_ptr<IcuCollation> english_ = IcuCollation::ForLocale("en_US");
};

TEST_F(IcuCollationTest, EqualExactlyWhenEqualIgnoringCase) {
    // ASSERT rather than EXPECT: the key comparisons below presume the en_US collator is active,
    // so the test ends here if it is not.
    ASSERT_TRUE(english_->UsesLocale());
    const std::vector<std::pair<std::string, std::string>> equal = {
        {"HTTP://Example.COM/Page", "http://example.com/page"},
        {"\xc4\xd6\xdc\xc9", "\xe4\xf6\xfc\xe9"},  // ÄÖÜÉ äöüé
        {"\x8a\x8c\x8e\x9f", "\x9a\x9c\x9e\xff"},  // ŠŒŽŸ šœžÿ
        {"", ""},
    };
    for (const auto& [a, b] : equal) {
        SCOPED_TRACE(a);
        // Pairs that differ only in letter case, and the empty string with itself, must give
        // identical keys.
        EXPECT_EQ(english_->SortKey(a), english_->SortKey(b));
    }
    // ICU alone would call each of these pairs equal, or differ only in the case level.
    const std::vector<std::pair<std::string, std::string>> distinct = {
        {"http://p/ab",
         "http://p/a\x01"
         "b"},  // a control character
        {"http://p/ab",
         "http://p/a\x81"
         "b"},  // an unassigned byte
        {"http://p/ab",
         "http://p/a\xad"
         "b"},  // soft hyphen
        {"http://p/ab", std::string("http://p/a\0b", 12)},
        {"http://p/a\nb", "http://p/a\tb"},
        {"http://p/\xdf", "http://p/ss"},  // ß
        {"http://p/\xaa", "http://p/a"},   // ª
        {"http://p/\xb2", "http://p/2"},   // ²
        {"http://p/\x99", "http://p/TM"},  // ™
        {"http://p/e", "http://p/\xe9"},   // accents are more than case
    };
    for (const auto& [a, b] : distinct) {
        SCOPED_TRACE(a + " / " + b);
        // Each pair still differs after case folding, so by the equality rule its keys must differ
        // too.
        EXPECT_NE(english_->SortKey(a), english_->SortKey(b));
    }
}

TEST_F(IcuCollationTest, KeyEqualityFollowsCaseFoldingOnRandomEntries) {
    // Letters in both cases, bytes from the distinct list above and separators, so random entries
    // land on both sides of the equality rule.
    const std::string alphabet = "aAeE\xe9\xc9\x8a\x9a\x01\x81\xad-/ sS\xdf";
    // Seed 3 yields the same 400 entries on every run, so a failure reproduces.
    std::mt19937 random(3);
    std::vector<std::string> entries;
    for (int i = 0; i < 400; ++i) {
        std::string entry;
        // Lengths run 0 to 4, so about a fifth of the entries are empty and many others repeat,
        // giving plenty of pairs that must compare equal.
        for (std::size_t n = random() % 5; n > 0; --n) {
            entry += alphabet[random() % alphabet.size()];
        }
        entries.push_back(entry);
    }
    // Keys are computed once, so the 400 x 400 = 160,000 pair checks only compare strings.
    std::vector<std::string> keys;
    for (const std::string& entry : entries) {
        keys.push_back(english_->SortKey(entry));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (std::size_t j = 0; j < entries.size(); ++j) {
            // ASSERT stops at the first mismatch instead of reporting thousands; i == j is
            // included and must always hold.
            ASSERT_EQ(keys[i] == keys[j], FoldAnsiCase(entries[i]) == FoldAnsiCase(entries[j]))
                << entries[i] << " / " << entries[j];
        }
    }
}

TEST_F(IcuCollationTest, OrdersByLocaleNotByBytes) {
    const auto less = [](const IcuCollation& collation, const std::string& a,
                         const std::string& b) {
        // std::string operator< compares keys byte by byte, which is how a sort on keys orders
        // them.
        return collation.SortKey(a) < collation.SortKey(b);
    };
    // In byte order 'B' (0x42) sorts before 'a' (0x61); the key puts apple first.
    EXPECT_TRUE(less(*english_, "http://p/apple", "http://p/Banana"));
    EXPECT_TRUE(less(*english_, "http://p/Banana", "http://p/cherry"));
    EXPECT_TRUE(less(*english_,
                     "http://p/\xe9"
                     "a",
                     "http://p/eb"));                             // éa before eb
    EXPECT_TRUE(less(*english_, "http://p/\xf6", "http://p/z"));  // ö with o
    // A proper prefix sorts before the longer entry.
    EXPECT_TRUE(less(*english_, "http://p/a", "http://p/ab"));

    // Swedish puts ö after z.
    const auto swedish = IcuCollation::ForLocale("sv_SE");
    EXPECT_TRUE(less(*swedish, "http://p/z", "http://p/\xf6"));
}

TEST(FoldAnsiCaseTest, FoldsEveryCapitalOfTheCodePage) {
    // Each capital, whether ASCII or a high byte, must fold to the small letter in the same
    // position.
    EXPECT_EQ(FoldAnsiCase("AZ\xc0\xde\x8a\x8c\x8e\x9f"), "az\xe0\xfe\x9a\x9c\x9e\xff");
    // Not capitals: ×, ß, µ, and the small letters themselves.
    EXPECT_EQ(FoldAnsiCase("\xd7\xdf\xb5\xf7z"), "\xd7\xdf\xb5\xf7z");
}

// Sets one environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    // std::getenv's result may be overwritten by a later setenv, so the old value is copied into
    // old_ before any change; a null value unsets the variable instead of setting it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Restores the recorded value, or unsets the variable if there was none before.
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Kept as a pointer, not copied: the caller's string must outlive the object, as string
    // literals do.
    const char* name_;
    // Empty means the variable was not set at construction, which is not the same as set to an
    // empty string.
    std::optional<std::string> old_;
};

// The three variables are cleared first so the host environment cannot decide the results; the
// ScopedEnv objects put them back at the end, even after the direct setenv calls below.
TEST(CollationLocaleTest, TakesTheCLibraryVariablesInOrder) {
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv collate("LC_COLLATE", nullptr);
    ScopedEnv lang("LANG", nullptr);
    EXPECT_EQ(CollationLocaleFromEnvironment(), "");
    setenv("LANG", "de_DE.UTF-8", 1);
    // The encoding after the dot is dropped.
    EXPECT_EQ(CollationLocaleFromEnvironment(), "de_DE");
    setenv("LC_COLLATE", "sv_SE", 1);
    // LC_COLLATE outranks LANG.
    EXPECT_EQ(CollationLocaleFromEnvironment(), "sv_SE");
    setenv("LC_ALL", "", 1);  // empty counts as not set
    EXPECT_EQ(CollationLocaleFromEnvironment(), "sv_SE");
    setenv("LC_ALL", "C.UTF-8", 1);
    // C, with or without an encoding, gives the same empty result as no locale at all.
    EXPECT_EQ(CollationLocaleFromEnvironment(), "");
    setenv("LC_ALL", "POSIX", 1);
    EXPECT_EQ(CollationLocaleFromEnvironment(), "");
    setenv("LC_ALL", "fr_FR@euro", 1);
    // LC_ALL outranks LC_COLLATE, and a modifier after @ is dropped as well.
    EXPECT_EQ(CollationLocaleFromEnvironment(), "fr_FR");
}

}  // namespace
}  // namespace vendrisk
