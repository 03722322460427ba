#include "text/icu_key_checks.h"

#include <unicode/uset.h>

#include "text/ansi_codepage.h"
#include "text/collation.h"

namespace vendrisk {

std::string IcuKey(const UCollator* collator, std::u16string_view text) {
    std::string key(text.size() * 4 + 16, '\0');
    for (;;) {
        const int32_t length = ucol_getSortKey(
            collator, text.data(), static_cast<int32_t>(text.size()),
            reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
        const std::size_t needed = length > 0 ? static_cast<std::size_t>(length) : 0;
        if (needed <= key.size()) {
            key.resize(needed);
            return key;
        }
        key.resize(needed);
    }
}

std::optional<std::vector<std::u16string>> CodePageContractions(const UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    USet* set = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, set, nullptr, true, &status);
    std::optional<std::vector<std::u16string>> contractions;
    if (U_SUCCESS(status)) {
        contractions.emplace();
    }
    const int32_t count = contractions ? uset_getItemCount(set) : 0;
    for (int32_t item = 0; contractions && item < count; ++item) {
        UChar32 start = 0;
        UChar32 end = 0;
        std::u16string text(64, u'\0');
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, item, &start, &end, text.data(),
                                            static_cast<int32_t>(text.size()), &itemStatus);
        if (U_FAILURE(itemStatus)) {
            contractions.reset();
        } else if (length > 0) {
            text.resize(static_cast<std::size_t>(length));
            // One holding a character outside the code page never meets an entry.
            if (AnsiToWide(WideToAnsi(text)) == text) {
                contractions->push_back(text);
            }
        }
    }
    uset_close(set);
    return contractions;
}

namespace {

// The other case of a 16-bit character of the code page, or 0 when it has none.
char16_t CasePartner(char16_t c) {
    const std::string ansi = WideToAnsi(std::u16string_view(&c, 1));
    const auto byte = static_cast<unsigned char>(ansi[0]);
    if (AnsiToWide(ansi)[0] != c) {
        return 0;  // not in the code page
    }
    for (unsigned other = 0; other < 256; ++other) {
        if (other != byte &&
            FoldAnsiCase(static_cast<unsigned char>(other)) == FoldAnsiCase(byte)) {
            return AnsiToWide(std::string(1, static_cast<char>(other)))[0];
        }
    }
    return 0;
}

// Whether every spelling of `text` in other letter cases gets the key of `text` itself.
bool CaseVariantsOfTextShareKey(const UCollator* collator, std::u16string_view text) {
    std::vector<std::size_t> cased;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (CasePartner(text[i]) != 0) {
            cased.push_back(i);
        }
    }
    constexpr std::size_t kMaxCased = 6;
    if (cased.size() > kMaxCased) {
        return false;
    }
    const std::string key = IcuKey(collator, text);
    for (unsigned variant = 1; variant < (1u << cased.size()); ++variant) {
        std::u16string spelling(text);
        for (std::size_t k = 0; k < cased.size(); ++k) {
            if ((variant >> k) & 1u) {
                spelling[cased[k]] = CasePartner(spelling[cased[k]]);
            }
        }
        if (IcuKey(collator, spelling) != key) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Whether the collator gives case variants of an entry the same key: each letter of the code page
// the same as its partner of the other case, and each contraction or prefix rule (where "aa" may
// be one letter, and "aA" two) the same in all its spellings.
bool CaseVariantsShareIcuKey(const UCollator* collator,
                             const std::vector<std::u16string>& contractions) {
    for (unsigned b = 0; b < 256; ++b) {
        const std::u16string c = AnsiToWide(std::string(1, static_cast<char>(b)));
        if (!CaseVariantsOfTextShareKey(collator, c)) {
            return false;
        }
    }
    for (const std::u16string& text : contractions) {
        if (!CaseVariantsOfTextShareKey(collator, text)) {
            return false;
        }
    }
    return true;
}

}  // namespace vendrisk
