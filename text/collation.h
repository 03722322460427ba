#pragma once

#include <string>
#include <string_view>

namespace vendrisk {

// The link list's comparison of two 8-bit (Windows-1252) entries, as a byte key per entry so that
// a list can compute it once and compare keys with memcmp.
class TextCollation {
public:
    virtual ~TextCollation() = default;

    // memcmp order of the keys is the list order; two keys are equal exactly when the entries are
    // equal ignoring case.
    virtual std::string SortKey(std::string_view ansiEntry) const = 0;
};

// Plain byte order after folding the case of every Windows-1252 letter that has two cases.
// The fallback when no locale collation is available.
class CaseFoldCollation : public TextCollation {
public:
    std::string SortKey(std::string_view ansiEntry) const override;
};

// Each Windows-1252 capital letter (A-Z, the Latin-1 capitals, Š, Œ, Ž, Ÿ) replaced by its small
// letter; every other byte as it is.
std::string FoldAnsiCase(std::string_view ansi);
void AppendFoldedAnsiCase(std::string_view ansi, std::string& out);

}  // namespace vendrisk
