#include "core/link_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text/icu_collation.h"

namespace vendrisk {
namespace {

using Entries = std::vector<std::string>;

class LinkListTest : public ::testing::Test {
protected:
    std::unique_ptr<IcuCollation> collation_ = IcuCollation::ForLocale("en_US");
};

TEST_F(LinkListTest, KeepsOrderAndFirstOfEqualEntries) {
    TLinkList list(*collation_);
    EXPECT_TRUE(list.Add("http://p/Cherry"));
    EXPECT_TRUE(list.Add("http://p/apple"));
    EXPECT_FALSE(list.Add("HTTP://P/APPLE"));  // the first form stays, case and all
    EXPECT_TRUE(list.Add("http://p/Banana"));
    EXPECT_FALSE(list.Add("http://p/cherry"));
    EXPECT_FALSE(list.Add("http://p/apple"));
    EXPECT_TRUE(list.Add(""));
    EXPECT_FALSE(list.Add(""));
    EXPECT_EQ(list.Count(), 4);
    const std::vector<std::string_view> sorted = list.Sorted();
    EXPECT_EQ(Entries(sorted.begin(), sorted.end()),
              (Entries{"", "http://p/apple", "http://p/Banana", "http://p/Cherry"}));
    EXPECT_EQ(list.TakeEntries(),
              (Entries{"", "http://p/apple", "http://p/Banana", "http://p/Cherry"}));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(LinkListTest, CaseFoldsNonAsciiLettersButKeepsOtherDifferences) {
    TLinkList list(*collation_);
    EXPECT_TRUE(list.Add("http://p/\xc4pfel"));   // Äpfel
    EXPECT_FALSE(list.Add("http://p/\xe4PFEL"));  // äPFEL
    EXPECT_TRUE(list.Add("http://p/apfel"));      // an accent is more than case
    EXPECT_TRUE(list.Add("http://p/a\x01pfel"));  // ICU ignores the control character
    EXPECT_TRUE(list.Add("http://p/\xdf"));       // ß
    EXPECT_TRUE(list.Add("http://p/ss"));
    EXPECT_EQ(list.Count(), 5);
}

// Whatever the order of the adds, the list reads out the same: sorted by key, one entry per
// class of entries equal ignoring case, and that entry the first one added; also through the
// sorted views.
TEST_F(LinkListTest, MatchesSortedUniqueOfItsInput) {
    const std::vector<std::string> words = {"a",    "A", "b", "\xe9", "\xc9", "e",
                                            "\x01", "-", "Z", "\x8a", "\x9a"};
    std::mt19937 random(7);
    std::vector<std::string> input;
    for (int i = 0; i < 5000; ++i) {
        std::string entry = "http://p/";
        for (std::size_t n = random() % 6; n > 0; --n) {
            entry += words[random() % words.size()];
        }
        input.push_back(entry);
    }
    TLinkList list(*collation_);
    for (const std::string& entry : input) {
        list.Add(entry);
    }
    ASSERT_GT(list.Count(), 1000);  // enough for the list to split its runs many times
    std::vector<std::pair<std::string, std::string>> expected;  // key, first entry with it
    for (const std::string& entry : input) {
        const std::string key = collation_->SortKey(entry);
        if (std::none_of(expected.begin(), expected.end(),
                         [&](const auto& seen) { return seen.first == key; })) {
            expected.emplace_back(key, entry);
        }
    }
    std::stable_sort(expected.begin(), expected.end());
    Entries expectedEntries;
    for (const auto& [key, entry] : expected) {
        expectedEntries.push_back(entry);
    }
    const std::vector<std::string_view> sorted = list.Sorted();
    EXPECT_EQ(Entries(sorted.begin(), sorted.end()), expectedEntries);
    EXPECT_EQ(list.TakeEntries(), expectedEntries);
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace vendrisk
