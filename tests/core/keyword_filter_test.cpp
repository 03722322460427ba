#include "core/keyword_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "text/ansi_codepage.h"
#include "text/icu_collation.h"

namespace vendrisk {
namespace {

using Entries = std::vector<std::string>;

// Stands in for the window's two fields; counts the reads.
class FakeFields : public TLinkFields {
public:
    std::string keywords;
    std::string url;
    mutable int keywordReads = 0;
    mutable int urlReads = 0;

    std::string KeywordText() const override {
        ++keywordReads;
        return keywords;
    }
    std::string UrlText() const override {
        ++urlReads;
        return url;
    }
};

// The link as the scanner hands it over: the page's bytes in the code page.
void AddLink(std::u16string_view link, const TLinkFields& fields, TLinkList& list) {
    AddMatchingLink(WideToAnsi(link), fields, list);
}

class KeywordFilterTest : public ::testing::Test {
protected:
    Entries Run(const std::vector<std::u16string>& links) {
        TLinkList list(*collation_);
        for (const std::u16string& link : links) {
            AddLink(link, fields_, list);
        }
        return list.TakeEntries();
    }
    bool Kept(const std::string& keywords, std::u16string_view link) {
        fields_.keywords = keywords;
        TLinkList list(*collation_);
        AddLink(link, fields_, list);
        return list.Count() == 1;
    }

    std::unique_ptr<IcuCollation> collation_ = IcuCollation::ForLocale("en_US");
    FakeFields fields_;
};

TEST_F(KeywordFilterTest, KeepDecision) {
    struct Case {
        std::string keywords;
        std::u16string link;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"", u"http://p/anything", true},
        {"", u"", true},
        {"x", u"", false},
        {"News,Sport", u"http://p/SpOrT/today", true},
        {"News,Sport", u"/news", true},
        {"News,Sport", u"http://p/weather", false},
        {"abc,d", u"/d", true},  // the last keyword counts, also of one character
        {"abc,d", u"/e", false},
        {"x", u"/X", true},
        {"ab, cd", u"/cd", false},  // the space belongs to the keyword
        {"ab, cd", u"/x cd", true},
        {"ab, cd", u"/ab", true},
        {"abc,", u"/abc", true},  // empty pieces match nothing
        {",abc", u"/abc", true},
        {"abc,,", u"/x", false},
        {",", u"/x", false},
        {",,,", u"", false},
        {" ", u"/a b", true},
        {" ", u"/ab", false},
        // Only A to Z are folded: other letters must match byte for byte.
        {"\xc9t\xc9", u"/\u00e9t\u00e9", false},
        {"\xe9t\xe9", u"/\u00e9t\u00e9", true},
        // A UTF-8 keyword matches a UTF-8 page, which reaches the filter byte for byte.
        {"caf\xc3\xa9", u"/caf\u00c3\u00a9", true},
        // A character outside the code page stands as '?' in the page's bytes.
        {"?", u"/\u0142", true},
        {"\xc5\x82", u"/\u0142", false},
    };
    fields_.url = "http://site/keyword";  // the URL field takes no part in the decision
    for (const Case& c : cases) {
        SCOPED_TRACE("keywords '" + c.keywords + "' link '" +
                     std::string(c.link.begin(), c.link.end()) + "'");
        EXPECT_EQ(Kept(c.keywords, c.link), c.kept);
    }
    EXPECT_FALSE(Kept("keyword", u"/other"));
}

TEST_F(KeywordFilterTest, PrefixRule) {
    struct Case {
        std::string url;
        std::u16string link;
        std::string entry;
    };
    const std::vector<Case> cases = {
        {"http://site/", u"https://p/x", "https://p/x"},
        {"http://site/", u"httpdocs/x", "httpdocs/x"},
        {"http://site/", u"HTTP://p/x", "http://site/HTTP://p/x"},
        {"http://site/", u"Http", "http://site/Http"},
        {"http://site/", u"ftp://p/x", "http://site/ftp://p/x"},
        {"http://site/", u"mailto:a@b", "http://site/mailto:a@b"},
        {"http://site/", u"htt", "http://site/htt"},
        {"http://site/", u"", "http://site/"},
        {"http://site/index.html", u"/about", "http://site/index.html/about"},
        {"http://site/dir/", u"page.html", "http://site/dir/page.html"},
        {"http://site/dir", u"page.html", "http://site/dirpage.html"},
        {"http://site/", u"../up?q=1#top", "http://site/../up?q=1#top"},
        {"", u"/a", "/a"},
        // The URL field's bytes pass unchanged, whatever they are; the link goes through the code
        // page.
        {"http://caf\xc3\xa9/\x81", u"/\u00e9\u20ac\u0142", "http://caf\xc3\xa9/\x81/\xe9\x80?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        fields_.url = c.url;
        EXPECT_EQ(Run({c.link}), Entries{c.entry});
    }
}

TEST_F(KeywordFilterTest, DuplicatesAndOrderWorkOnTheFinishedEntry) {
    fields_.url = "http://site";
    EXPECT_EQ(
        Run({u"/Zebra", u"http://site/b", u"/B", u"http://SITE/zebra", u"/a", u"http://site/A"}),
        (Entries{"http://site/a", "http://site/b", "http://site/Zebra"}));
}

TEST_F(KeywordFilterTest, ReadsBothFieldsAtEveryCall) {
    TLinkList list(*collation_);
    fields_.keywords = "one";
    fields_.url = "http://first";
    AddLink(u"/one", fields_, list);
    AddLink(u"/two", fields_, list);
    fields_.keywords = "two";
    fields_.url = "http://second";
    AddLink(u"/one", fields_, list);
    AddLink(u"/two", fields_, list);
    fields_.keywords = "";
    AddLink(u"/three", fields_, list);
    EXPECT_EQ(fields_.keywordReads, 5);
    EXPECT_EQ(list.TakeEntries(),
              (Entries{"http://first/one", "http://second/three", "http://second/two"}));
}

TEST_F(KeywordFilterTest, AbsoluteLinksDoNotReadTheUrlField) {
    TLinkList list(*collation_);
    AddLink(u"http://p/a", fields_, list);
    EXPECT_EQ(fields_.urlReads, 0);
    AddLink(u"/a", fields_, list);
    EXPECT_EQ(fields_.urlReads, 1);
}

}  // namespace
}  // namespace vendrisk
