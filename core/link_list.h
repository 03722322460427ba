#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/collation.h"

namespace vendrisk {

// One entry to add, made of `prefix` directly followed by `rest` (views that need to live only
// until the add returns).
struct TLinkEntry {
    std::string_view prefix;
    std::string_view rest;
};

// Entries standing one after the other in `text`, entry i ending before ends[i].
struct TLinkTexts {
    std::string text;
    std::vector<std::size_t> ends;
};

// The scan's list of found links: sorted by the collation, case-insensitive, duplicates ignored.
//
// The list reads out exactly as if each entry had been put in its place by a binary search when it
// was added: one entry per class of entries with the same key, the first one added, in key order.
// It gets there faster: an add only looks the entry up in a hash table of its case-folded bytes
// (entries with different folded bytes never share a key), so keys are computed once, for the
// entries that stay, and sorted once, when the list is read. The table is split in shards by hash,
// so that many adds can run on several threads, each shard's in the order of the adds.
class TLinkList {
public:
    // `threads` sets how many threads the list works on for a large enough batch of adds or a
    // read-out; 0 lets it choose from the size of the work and the machine.
    explicit TLinkList(const TextCollation& collation, unsigned threads = 0);
    TLinkList(const TLinkList&) = delete;
    TLinkList& operator=(const TLinkList&) = delete;

    // Adds the entry unless an entry equal to it ignoring case is already there: that one stays
    // as it is, letter case included, and the result is false.
    bool Add(std::string_view entry) { return Add({{}, entry}); }
    bool Add(const TLinkEntry& entry);
    // The same as adding each entry in turn.
    void AddAll(std::span<const TLinkEntry> entries);

    // Entries added from now on that are a stretch of `page` are held as views into it instead of
    // copies: the page must stay unchanged until the list is read out or gone.
    void KeepViewsInto(std::string_view page);

    int Count() const;

    // The entries in list order, as views into the list; valid while the list lives and is not
    // changed.
    std::vector<std::string_view> Sorted() const;

    // The entries in list order; the list is empty afterwards.
    std::vector<std::string> TakeEntries();
    // The same in one text: no block of its own per entry.
    TLinkTexts TakeText();

private:
    static constexpr std::uint32_t kNoEntry = UINT32_MAX;
    static constexpr std::size_t kShards = 16;

    struct Entry {
        const char* data;
        std::size_t length;
        std::uint64_t foldedHash;
        // The next entry with the same folded bytes but another key (only in locales where case
        // variants can differ), or kNoEntry.
        std::uint32_t nextVariant;
    };
    struct Shard {
        Shard();
        std::pmr::monotonic_buffer_resource arena;
        std::pmr::vector<Entry> entries;  // in the order they were added
        // Open addressing over the entries: the hash's upper half, then index + 1; 0 when free.
        // The slot comes from the upper half too, so the table grows without reading entries.
        std::pmr::vector<std::uint64_t> table;
        // Keys of entries that share folded bytes with another one, where that does not settle
        // equality.
        std::unordered_map<std::uint32_t, std::string> variantKeys;
        std::vector<std::unique_ptr<char[]>> longEntries;  // the bytes of very long entries
        std::string_view page;                             // entries inside it are not copied

        bool Add(const TLinkEntry& entry, std::uint64_t hash, const TextCollation& collation);
        std::uint32_t Find(const TLinkEntry& entry, std::uint64_t hash) const;
        void Prefetch(std::uint64_t hash) const;
        bool IsNewVariant(std::uint32_t first, const TLinkEntry& entry,
                          const TextCollation& collation);
        const std::string& VariantKey(std::uint32_t index, const TextCollation& collation);
        std::uint32_t Store(const TLinkEntry& entry, std::uint64_t hash);
        void Insert(std::uint32_t index);
        void Grow();
    };

    static std::size_t ShardOf(std::uint64_t hash) { return hash >> 60; }
    static std::uint64_t Tag(std::uint64_t hash) { return hash >> 32; }
    unsigned Parts(std::size_t work, std::size_t perPart) const;
    std::vector<std::string_view> Views() const;
    // Indexes into `views` in list order.
    std::pmr::vector<std::uint32_t> SortOrder(std::span<const std::string_view> views) const;
    // Frees the table that finds case variants, and the entries' places in it.
    void ReleaseIndex();
    // Frees everything: the index, then the entries' bytes.
    void Release();

    const TextCollation& collation_;
    unsigned threads_;
    std::array<Shard, kShards> shards_;
};

}  // namespace vendrisk
