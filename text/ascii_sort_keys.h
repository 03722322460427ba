#pragma once

#include <array>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace vendrisk {

// The collator's sort key of a printable-ASCII text built from a table of one weight per
// character, as ICU builds it: the characters' primary weights, the level separator, the common
// secondary weights as one run, the terminating zero. The table is read from the collator and
// only used when the keys it builds were found equal to the collator's own on every pair of
// characters and on long texts: a locale that weighs ASCII letters together ("ch") or otherwise
// unlike the plain rule gets none.
class AsciiSortKeys {
public:
    // The contractions are those that CodePageContractions() lists for the collator.
    static std::optional<AsciiSortKeys> Derive(const UCollator* collator,
                                               const std::vector<std::u16string>& contractions);

    // Printable ASCII (space to tilde), not empty.
    static bool Covers(std::string_view text);
    // The length of the key of a text that Covers() accepts.
    std::size_t Length(std::string_view text) const;
    // Appends the collator's key of a text that Covers() accepts.
    void Append(std::string_view text, std::pmr::string& key) const;

private:
    AsciiSortKeys() = default;

    // Each character's primary weight, of one to four bytes.
    static constexpr std::size_t kMaxPrimary = 4;
    std::array<std::array<char, kMaxPrimary>, 128> primaries_{};
    std::array<unsigned char, 128> primaryLengths_{};
};

}  // namespace vendrisk
