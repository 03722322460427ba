#include "text/icu_collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "text/ansi_codepage.h"
#include "text/icu_key_checks.h"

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
    CollatorHolder collator(ucol_open(locale.c_str(), &status));
    if (U_FAILURE(status)) {
        collator.reset();
    } else {
        // Secondary strength: accents count, case does not.
        ucol_setStrength(collator.get(), UCOL_SECONDARY);
    }
    // Listed once for both checks: walking the collator's rules is the slow part of opening it.
    // A collator whose rules cannot be listed gets neither the shared keys nor the table.
    std::optional<std::vector<std::u16string>> contractions;
    if (collator != nullptr) {
        contractions = CodePageContractions(collator.get());
    }
    const bool share = collator == nullptr ||
                       (contractions && CaseVariantsShareIcuKey(collator.get(), *contractions));
    std::optional<AsciiSortKeys> asciiKeys;
    if (contractions) {
        asciiKeys = AsciiSortKeys::Derive(collator.get(), *contractions);
    }
    return std::unique_ptr<IcuCollation>(
        new IcuCollation(std::move(collator), share, std::move(asciiKeys)));
}

void IcuCollation::CollatorCloser::operator()(UCollator* collator) const {
    ucol_close(collator);
}

std::unique_ptr<TextCollation> IcuCollation::Clone() const {
    CollatorHolder clone;
    if (collator_ != nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        clone.reset(ucol_clone(collator_.get(), &status));
        if (U_FAILURE(status)) {
            throw std::runtime_error("Could not copy the collation");
        }
    }
    return std::unique_ptr<TextCollation>(
        new IcuCollation(std::move(clone), caseVariantsShareKey_, asciiKeys_));
}

void IcuCollation::AppendWeights(std::string_view ansiEntry, std::pmr::string& keys) const {
    if (collator_ == nullptr) {
        return;
    }
    if (ansiEntry.size() > kMaxEntryLength) {
        throw std::length_error("Link too long to sort");
    }
    if (asciiKeys_ && AsciiSortKeys::Covers(ansiEntry)) {
        // Room for the weights written four bytes at a time and the folded text; a very long link
        // gets what its key needs and no more.
        constexpr std::size_t kShort = 4096;
        ReserveMore(keys, ansiEntry.size() <= kShort
                              ? 5 * ansiEntry.size() + 8
                              : asciiKeys_->Length(ansiEntry) + ansiEntry.size());
        asciiKeys_->Append(ansiEntry, keys);
        return;
    }
    // ICU's key ends in its one zero byte; the folded text after it only orders ties.
    const std::size_t from = keys.size();
    constexpr std::size_t kKeptScratch = 64 * 1024;
    if (ansiEntry.size() > kKeptScratch) {
        // A very long link: its 16-bit copy is freed with the call, and its key is measured
        // first and written in place.
        const std::u16string wide = AnsiToWide(ansiEntry);
        const auto wideLength = static_cast<int32_t>(wide.size());
        const int32_t length =
            ucol_getSortKey(collator_.get(), wide.data(), wideLength, nullptr, 0);
        if (length <= 0) {
            throw std::runtime_error("Link could not be sorted");
        }
        ReserveMore(keys, static_cast<std::size_t>(length) + ansiEntry.size());
        keys.resize(from + static_cast<std::size_t>(length));
        ucol_getSortKey(collator_.get(), wide.data(), wideLength,
                        reinterpret_cast<uint8_t*>(keys.data() + from), length);
        return;
    }
    thread_local std::u16string wide;  // scratch space kept between calls
    wide.resize(ansiEntry.size());
    AnsiToWide(ansiEntry, wide.data());
    std::size_t room = wide.size() * 3 + 16;
    for (;;) {
        ReserveMore(keys, room + ansiEntry.size());
        keys.resize(from + room);
        const int32_t length = ucol_getSortKey(
            collator_.get(), wide.data(), static_cast<int32_t>(wide.size()),
            reinterpret_cast<uint8_t*>(keys.data() + from), static_cast<int32_t>(room));
        if (length <= 0) {
            keys.resize(from);
            throw std::runtime_error("Link could not be sorted");
        }
        if (static_cast<std::size_t>(length) <= room) {
            keys.resize(from + static_cast<std::size_t>(length));
            break;
        }
        room = static_cast<std::size_t>(length);
    }
}

}  // namespace vendrisk
