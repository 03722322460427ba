#include "text/icu_collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "text/ansi_codepage.h"

namespace vendrisk {
namespace {

// ICU takes lengths as int32_t; a sort key can be a few times longer than its text.
constexpr std::size_t kMaxEntryLength = INT32_MAX / 8;

std::string ToIcuLocale(std::string_view posixName) {
    std::string name(posixName.substr(0, posixName.find_first_of(".@")));
    if (name == "C" || name == "POSIX") {
        return "";
    }
    char canonical[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_canonicalize(name.c_str(), canonical, sizeof canonical, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) {
        return name;
    }
    return canonical;
}

std::string IcuKey(const UCollator* collator, std::u16string_view text) {
    std::string key(text.size() * 4 + 16, '\0');
    const int32_t length =
        ucol_getSortKey(collator, text.data(), static_cast<int32_t>(text.size()),
                        reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    key.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return key;
}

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

// Whether the collator gives case variants of an entry the same key: each letter of the code page
// the same as its partner of the other case, and each contraction or prefix rule (where "aa" may
// be one letter, and "aA" two) the same in all its spellings.
bool CaseVariantsShareIcuKey(const UCollator* collator) {
    for (unsigned b = 0; b < 256; ++b) {
        const std::u16string c = AnsiToWide(std::string(1, static_cast<char>(b)));
        if (!CaseVariantsOfTextShareKey(collator, c)) {
            return false;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
    bool share = U_SUCCESS(status);
    const int32_t count = share ? uset_getItemCount(contractions) : 0;
    for (int32_t item = 0; share && item < count; ++item) {
        UChar32 start = 0;
        UChar32 end = 0;
        std::u16string text(64, u'\0');
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(contractions, item, &start, &end, text.data(),
                                            static_cast<int32_t>(text.size()), &itemStatus);
        if (U_FAILURE(itemStatus)) {
            share = false;
        } else if (length > 0) {
            text.resize(static_cast<std::size_t>(length));
            // One holding a character outside the code page never meets an entry.
            if (AnsiToWide(WideToAnsi(text)) == text) {
                share = CaseVariantsOfTextShareKey(collator, text);
            }
        }
    }
    uset_close(contractions);
    return share;
}

}  // namespace

std::string CollationLocaleFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return ToIcuLocale(value);
        }
    }
    return "";
}

std::unique_ptr<IcuCollation> IcuCollation::ForUserLocale() {
    return ForLocale(CollationLocaleFromEnvironment());
}

std::unique_ptr<IcuCollation> IcuCollation::ForLocale(std::string_view localeName) {
    const std::string locale = ToIcuLocale(localeName);
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale.c_str(), &status);
    if (U_FAILURE(status)) {
        collator = nullptr;
    } else {
        // Secondary strength: accents count, case does not.
        ucol_setStrength(collator, UCOL_SECONDARY);
    }
    const bool share = collator == nullptr || CaseVariantsShareIcuKey(collator);
    return std::unique_ptr<IcuCollation>(new IcuCollation(collator, share));
}

IcuCollation::~IcuCollation() {
    if (collator_ != nullptr) {
        ucol_close(collator_);
    }
}

std::unique_ptr<TextCollation> IcuCollation::Clone() const {
    UCollator* clone = nullptr;
    if (collator_ != nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        clone = ucol_clone(collator_, &status);
        if (U_FAILURE(status)) {
            throw std::runtime_error("Could not copy the collation");
        }
    }
    return std::unique_ptr<TextCollation>(new IcuCollation(clone, caseVariantsShareKey_));
}

std::string IcuCollation::SortKey(std::string_view ansiEntry) const {
    if (collator_ == nullptr) {
        return FoldAnsiCase(ansiEntry);
    }
    if (ansiEntry.size() > kMaxEntryLength) {
        throw std::length_error("Link too long to sort");
    }
    // Scratch space kept between calls for ordinary links; a very long one gets its own, freed
    // when its key is done.
    constexpr std::size_t kKeptScratch = 64 * 1024;
    thread_local std::u16string keptWide;
    thread_local std::string keptIcuKey;
    std::u16string ownWide;
    std::string ownIcuKey;
    const bool keep = ansiEntry.size() <= kKeptScratch;
    std::u16string& wide = keep ? keptWide : ownWide;
    std::string& icuKey = keep ? keptIcuKey : ownIcuKey;

    wide.resize(ansiEntry.size());
    AnsiToWide(ansiEntry, wide.data());
    if (icuKey.size() < wide.size() * 3 + 16) {
        icuKey.resize(wide.size() * 3 + 16);
    }
    int32_t length = 0;
    for (;;) {
        length = ucol_getSortKey(collator_, wide.data(), static_cast<int32_t>(wide.size()),
                                 reinterpret_cast<uint8_t*>(icuKey.data()),
                                 static_cast<int32_t>(icuKey.size()));
        if (length <= 0) {
            throw std::runtime_error("Link could not be sorted");
        }
        if (static_cast<std::size_t>(length) <= icuKey.size()) {
            break;
        }
        icuKey.resize(static_cast<std::size_t>(length));
    }

    // ICU's key ends in its one zero byte; the folded text after it only orders ties.
    std::string key;
    key.reserve(static_cast<std::size_t>(length) + ansiEntry.size());
    key.append(icuKey.data(), static_cast<std::size_t>(length));
    AppendFoldedAnsiCase(ansiEntry, key);
    return key;
}

}  // namespace vendrisk
