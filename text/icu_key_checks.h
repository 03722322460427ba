#pragma once

#include <unicode/ucol.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrisk {

// What a collator does with the characters of the code page, found out when it opens.

// The collator's own sort key of the text.
std::string IcuKey(const UCollator* collator, std::u16string_view text);

// The contractions and prefix rules (character sequences the collator weighs as one) made only of
// characters of the code page; nothing when ICU cannot list them.
std::optional<std::vector<std::u16string>> CodePageContractions(const UCollator* collator);

// Whether the collator gives case variants of an entry the same key: each letter of the code page
// the same as its partner of the other case, and each contraction or prefix rule (where "aa" may
// be one letter, and "aA" two) the same in all its spellings. The contractions are those that
// CodePageContractions() lists.
bool CaseVariantsShareIcuKey(const UCollator* collator,
                             const std::vector<std::u16string>& contractions);

}  // namespace vendrisk
