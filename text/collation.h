#pragma once

#include <array>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>

namespace vendrisk {

void AppendFoldedAnsiCase(std::string_view ansi, std::pmr::string& out);

// The link list's comparison of two 8-bit (Windows-1252) entries, as a byte key per entry so that
// a list can compute it once and compare keys with memcmp.
class TextCollation {
public:
    virtual ~TextCollation() = default;

    // memcmp order of the keys is the list order; two keys are equal exactly when the entries are
    // equal ignoring case.
    std::string SortKey(std::string_view ansiEntry) const {
        std::pmr::string key;
        AppendSortKey(ansiEntry, key);
        return std::string(key);
    }
    // The same key appended to `keys`, so that many can share one buffer (from any memory). It is
    // made of two parts: the collation's own weights, then the entry's case-folded bytes, which
    // order the entries whose weights are equal.
    void AppendSortKey(std::string_view ansiEntry, std::pmr::string& keys) const {
        AppendWeights(ansiEntry, keys);
        AppendFoldedAnsiCase(ansiEntry, keys);
    }
    // The first part alone: a list that sorts by it sorts entries with equal weights by their
    // case-folded bytes.
    virtual void AppendWeights(std::string_view ansiEntry, std::pmr::string& keys) const = 0;

    // True when entries that differ only in letter case always get the same key, so a list may
    // merge them without computing keys. Locales that give case variants different letters (the
    // Turkish dotless i, the Danish "aa") say false.
    virtual bool CaseVariantsShareKey() const = 0;

    // The same order in a new object, for another thread to compute keys with.
    virtual std::unique_ptr<TextCollation> Clone() const = 0;
};

namespace detail {

constexpr unsigned char FoldByte(unsigned char b) {
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
        return static_cast<unsigned char>(b + 0x20);
    }
    switch (b) {
        case 0x8A:  // Š
        case 0x8C:  // Œ
        case 0x8E:  // Ž
            return static_cast<unsigned char>(b + 0x10);
        case 0x9F:  // Ÿ
            return 0xFF;
        default:
            return b;
    }
}

inline constexpr std::array<unsigned char, 256> kAnsiFold = [] {
    std::array<unsigned char, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        table[b] = FoldByte(static_cast<unsigned char>(b));
    }
    return table;
}();

}  // namespace detail

// Each Windows-1252 capital letter (A-Z, the Latin-1 capitals, Š, Œ, Ž, Ÿ) replaced by its small
// letter; every other byte as it is.
inline unsigned char FoldAnsiCase(unsigned char byte) {
    return detail::kAnsiFold[byte];
}
std::string FoldAnsiCase(std::string_view ansi);

// Room for `extra` more bytes in a buffer that many keys share: doubles it, or grows it to exactly
// what is needed when that is more (a very long link's key does not get twice its size).
void ReserveMore(std::pmr::string& buffer, std::size_t extra);

}  // namespace vendrisk
