#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/ascii_sort_keys.h"
#include "text/collation.h"

struct UCollator;

namespace vendrisk {

// Locale-aware, case-insensitive order over ICU. Entries are decoded through the ANSI code page
// and compared whole. Where ICU calls two strings equal that differ in more than case (it skips
// control characters, for one), the case-folded bytes break the tie, so no two distinct links
// ever share a key.
class IcuCollation : public TextCollation {
public:
    // The user's collation locale, taken from the environment as the C library takes it.
    static std::unique_ptr<IcuCollation> ForUserLocale();
    // An explicit ICU or POSIX locale name ("en_US", "de_DE.UTF-8"); "" is ICU's root order.
    static std::unique_ptr<IcuCollation> ForLocale(std::string_view localeName);

    ~IcuCollation() override = default;
    IcuCollation(const IcuCollation&) = delete;
    IcuCollation& operator=(const IcuCollation&) = delete;

    void AppendWeights(std::string_view ansiEntry, std::pmr::string& keys) const override;
    bool CaseVariantsShareKey() const override { return caseVariantsShareKey_; }
    std::unique_ptr<TextCollation> Clone() const override;

    // False when ICU could not open a collator and the plain case-folded order is used instead.
    bool UsesLocale() const { return collator_ != nullptr; }
    // Whether keys of printable-ASCII entries come from a table instead of ICU.
    bool HasAsciiKeyTable() const { return asciiKeys_.has_value(); }

private:
    // Owns an open collator from the moment it is opened, so a step that throws before the
    // collation object holds it closes it.
    struct CollatorCloser {
        void operator()(UCollator* collator) const;
    };
    using CollatorHolder = std::unique_ptr<UCollator, CollatorCloser>;

    IcuCollation(CollatorHolder collator, bool caseVariantsShareKey,
                 std::optional<AsciiSortKeys> asciiKeys)
        : collator_(std::move(collator)),
          caseVariantsShareKey_(caseVariantsShareKey),
          asciiKeys_(std::move(asciiKeys)) {}

    CollatorHolder collator_;
    bool caseVariantsShareKey_;
    // Keys of printable-ASCII entries without calling ICU, where they provably equal ICU's.
    std::optional<AsciiSortKeys> asciiKeys_;
};

// The locale name the C library would use for collation: LC_ALL, then LC_COLLATE, then LANG,
// the first one set and not empty; "C" when none is. The code set and modifier are dropped, and
// "C" and "POSIX" become "" (ICU's root order).
std::string CollationLocaleFromEnvironment();

}  // namespace vendrisk
