/*
 * Builds a collator's sort key for printable-ASCII text from a table of per-character primary
 * weights, so that such text needs no call into the collator. Derive takes each character's key
 * from the collator, strips the tail shared by every one-character key and keeps the rest as that
 * character's primary. It refuses the table if any listed contraction is made only of printable
 * ASCII, or if a built key differs from the collator's on any pair of characters or on seeded
 * random texts of 1 to 134 characters. Append writes the primaries, the level separator, the
 * common secondaries as one run and a zero byte; Length predicts that size.
 */
#include "text/ascii_sort_keys.h"

#include <algorithm>
#include <random>
#include <vector>

#include "text/ansi_codepage.h"
#include "text/icu_key_checks.h"

namespace vendrisk {
namespace {

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';
constexpr char kLevelSeparator = '\x01';
// ICU writes a run of common secondary weights as one byte per up to 33 of them.
constexpr unsigned char kCommonSecondary = 0x05;
constexpr std::size_t kMaxRunPerByte = 33;

bool IsPrintable(char c) {
    return c >= kFirstPrintable && c <= kLastPrintable;
}

bool SameKeyAsCollator(const AsciiSortKeys& table, const UCollator* collator,
                       std::string_view text) {
    std::pmr::string built;
    table.Append(text, built);
    return std::string_view(built) == IcuKey(collator, AnsiToWide(text));
}

}  // namespace

std::optional<AsciiSortKeys> AsciiSortKeys::Derive(
    const UCollator* collator, const std::vector<std::u16string>& contractions) {
    AsciiSortKeys table;
    // A one-character key with a common secondary ends in these three bytes: the separator, a run
    // of one common secondary (0x05 + 1 - 1 = 0x05), the terminator.
    const std::string tail = {kLevelSeparator, static_cast<char>(kCommonSecondary), '\0'};
    for (char c = kFirstPrintable; c <= kLastPrintable; ++c) {
        const std::string key = IcuKey(collator, AnsiToWide(std::string(1, c)));
        // An empty primary, or any other tail, is a character the table cannot weigh, so no table
        // is made.
        if (key.size() <= tail.size() || !key.ends_with(tail)) {
            return std::nullopt;
        }
        const std::string primary = key.substr(0, key.size() - tail.size());
        if (primary.size() > kMaxPrimary) {
            return std::nullopt;
        }
        for (const char byte : primary) {
            if (static_cast<unsigned char>(byte) <= 0x02) {
                return std::nullopt;  // a level separator or an ignorable weight
            }
        }
        const auto at = static_cast<unsigned char>(c);
        // Weights are stored left-aligned; the bytes past a weight's length stay zero from the
        // array's initialiser.
        std::copy(primary.begin(), primary.end(), table.primaries_[at].begin());
        table.primaryLengths_[at] = static_cast<unsigned char>(primary.size());
    }
    // A sequence weighed as one cannot be built from per-character weights, so any contraction
    // whose characters are all printable ASCII refuses the table; an empty contraction counts as
    // all ASCII.
    for (const std::u16string& contraction : contractions) {
        bool ascii = true;
        for (const char16_t c : contraction) {
            ascii = ascii && c < 0x80 && IsPrintable(static_cast<char>(c));
        }
        if (ascii) {
            return std::nullopt;
        }
    }
    // Every pair, then random texts long enough for several secondary run bytes.
    std::string pair(2, ' ');
    for (char a = kFirstPrintable; a <= kLastPrintable; ++a) {
        for (char b = kFirstPrintable; b <= kLastPrintable; ++b) {
            pair[0] = a;
            pair[1] = b;
            if (!SameKeyAsCollator(table, collator, pair)) {
                return std::nullopt;
            }
        }
    }
    // A fixed seed makes the check the same on every run.
    std::mt19937 random(1252);
    // At 134 = 4 * 33 + 2 characters the run takes five bytes: four full bytes, then 0x06 for the
    // last two.
    for (std::size_t length = 1; length <= 4 * kMaxRunPerByte + 2; ++length) {
        std::string text(length, ' ');
        for (char& c : text) {
            c = static_cast<char>(kFirstPrintable +
                                  random() % (kLastPrintable - kFirstPrintable + 1));
        }
        if (!SameKeyAsCollator(table, collator, text)) {
            return std::nullopt;
        }
    }
    return table;
}

// Empty text is refused, so an empty entry goes to the collator instead.
bool AsciiSortKeys::Covers(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!IsPrintable(c)) {
            return false;
        }
    }
    return true;
}

std::size_t AsciiSortKeys::Length(std::string_view text) const {
    // Weights, plus 2 for the separator and the terminator, plus one secondary byte per started
    // run of 33. Example: "ab" with one-byte weights gives 2 + 1 + 2 = 5; 34 characters need two
    // run bytes.
    std::size_t length = 2 + (text.size() + kMaxRunPerByte - 1) / kMaxRunPerByte;
    for (const char c : text) {
        length += primaryLengths_[static_cast<unsigned char>(c)];
    }
    return length;
}

void AsciiSortKeys::Append(std::string_view text, std::pmr::string& key) const {
    const std::size_t from = key.size();
    // The fast path writes four bytes for every character, so it needs that much spare capacity; a
    // resize within capacity does not reallocate.
    if (key.capacity() - from >= kMaxPrimary * text.size()) {
        // Each weight written as four bytes and the end moved on by its length; the key is cut
        // back after the last.
        key.resize(from + kMaxPrimary * text.size());
        char* out = key.data() + from;
        for (const char c : text) {
            const auto at = static_cast<unsigned char>(c);
            std::copy_n(primaries_[at].data(), kMaxPrimary, out);
            out += primaryLengths_[at];
        }
        // The size is now from plus the sum of the weights' lengths.
        key.resize(static_cast<std::size_t>(out - key.data()));
    } else {
        // No room to spare (a very long link): each weight at its own length.
        key.resize(from + Length(text) - 2 - (text.size() + kMaxRunPerByte - 1) / kMaxRunPerByte);
        char* out = key.data() + from;
        for (const char c : text) {
            const auto at = static_cast<unsigned char>(c);
            // copy_n returns the end of what it wrote, so each weight follows the last with no
            // gap.
            out = std::copy_n(primaries_[at].data(), primaryLengths_[at], out);
        }
    }
    key += kLevelSeparator;
    // For a text that Covers accepts, the run left after this loop is 1 to 33. Example: 40
    // characters give 0x25 for 33 commons, then 0x05 + 7 - 1 = 0x0B.
    std::size_t run = text.size();
    for (; run > kMaxRunPerByte; run -= kMaxRunPerByte) {
        key += static_cast<char>(kCommonSecondary + kMaxRunPerByte - 1);
    }
    key += static_cast<char>(kCommonSecondary + run - 1);
    key += '\0';
}

}  // namespace vendrisk
