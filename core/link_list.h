#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/collation.h"

namespace vendrisk {

// The scan's list of found links: sorted by the collation, case-insensitive, duplicates ignored.
//
// The list reads out exactly as if each entry had been put in its place by a binary search when it
// was added: one entry per class of entries with the same key, the first one added, in key order.
// It gets there faster: an add only looks the entry up in a hash table of its case-folded bytes
// (entries with different folded bytes never share a key), so keys are computed once, for the
// entries that stay, and sorted once, when the list is read.
class TLinkList {
public:
    // `threads` computes the keys on that many threads; 0 lets the list choose from the size
    // of the work and the machine.
    explicit TLinkList(const TextCollation& collation, unsigned threads = 0);
    TLinkList(const TLinkList&) = delete;
    TLinkList& operator=(const TLinkList&) = delete;

    // Adds the entry unless an entry equal to it ignoring case is already there: that one stays
    // as it is, letter case included, and the result is false.
    bool Add(std::string_view entry) { return Add({}, entry); }
    // The same for the entry made of `prefix` directly followed by `rest`, without joining them
    // first.
    bool Add(std::string_view prefix, std::string_view rest);

    int Count() const { return static_cast<int>(entries_.size()); }

    // The entries in list order, as views into the list; valid while the list lives and is not
    // changed.
    std::vector<std::string_view> Sorted() const;

    // The entries in list order; the list is empty afterwards.
    std::vector<std::string> TakeEntries();

private:
    struct Entry {
        const char* data;
        std::size_t length;
        std::uint64_t foldedHash;
        // The next entry with the same folded bytes but another key (only in locales where case
        // variants can differ), or kNoEntry.
        std::uint32_t nextVariant;
    };
    static constexpr std::uint32_t kNoEntry = UINT32_MAX;

    std::uint32_t FindFolded(std::uint64_t hash, std::string_view prefix,
                             std::string_view rest) const;
    bool IsNewVariant(std::uint32_t first, std::string_view prefix, std::string_view rest);
    const std::string& VariantKey(std::uint32_t index);
    std::uint32_t Store(std::uint64_t hash, std::string_view prefix, std::string_view rest);
    void InsertIntoTable(std::uint32_t index);
    void GrowTable();
    std::vector<std::uint32_t> SortedIndexes() const;

    const TextCollation& collation_;
    unsigned threads_;
    std::pmr::monotonic_buffer_resource arena_;
    std::vector<Entry> entries_;        // in the order they were added
    std::vector<std::uint32_t> table_;  // open addressing over entries_: index + 1, 0 when free
    // Keys of the entries that share folded bytes with another one, in locales where that does
    // not settle equality.
    std::unordered_map<std::uint32_t, std::string> variantKeys_;
};

}  // namespace vendrisk
