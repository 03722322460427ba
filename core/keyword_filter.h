#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/link_list.h"

namespace vendrisk {

// The two window fields the filter reads at every call, as UTF-8 bytes: the keyword field and
// the URL field.
class TLinkFields {
public:
    virtual ~TLinkFields() = default;
    virtual std::string KeywordText() const = 0;
    virtual std::string UrlText() const = 0;
};

// Both fields as fixed values, for scans that run without a window.
class TFixedLinkFields : public TLinkFields {
public:
    TFixedLinkFields(std::string keywordText, std::string urlText)
        : keywordText_(std::move(keywordText)), urlText_(std::move(urlText)) {}
    std::string KeywordText() const override { return keywordText_; }
    std::string UrlText() const override { return urlText_; }

private:
    std::string keywordText_;
    std::string urlText_;
};

// Keeps the link when the keyword text is empty or one of its comma-separated keywords occurs
// in the link's 8-bit text (A-Z without case); puts the URL field's text in front of a kept link
// that does not begin with "http"; adds the result to the list.
//
// The link is in the ANSI code page, as the scanner hands it over: its bytes are the 8-bit text
// that the conversion of the 16-bit link would give, since the code page round trip is exact.
void AddMatchingLink(std::string_view link, const TLinkFields& fields, TLinkList& list);

// The two steps of the filter on their own: whether the keyword text keeps the link, and whether a
// kept link gets the URL field's text in front.
bool KeepsLink(std::string_view link, const std::string& keywordText);
bool NeedsUrlPrefix(std::string_view link);

}  // namespace vendrisk
