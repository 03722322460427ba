#include "core/link_list.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include "core/key_sort.h"
#include "core/large_blocks.h"
#include "core/run_parts.h"

namespace vendrisk {
namespace {

// The first block of a shard's arena; later ones grow geometrically.
constexpr std::size_t kArenaBlock = 64 * 1024;
constexpr std::size_t kFirstTableSize = 1024;
// Below this much work per thread, fewer threads: starting one costs more.
constexpr std::size_t kAddsPerThread = 32768;
constexpr std::size_t kKeysPerThread = 8192;
// An entry longer than this has its key in a block of its own.
constexpr std::size_t kLongEntry = 64 * 1024;

// A hash of the case-folded bytes, eight at a time. The bytes are taken as one stream however
// they are split between calls, so an entry hashes the same from a prefix and a rest as whole.
class FoldedHasher {
public:
    void Add(std::string_view bytes) {
        const char* at = bytes.data();
        std::size_t left = bytes.size();
        total_ += left;
        for (; carried_ != 0 && left > 0; --left) {
            Push(*at++);
        }
        for (; left >= 8; left -= 8, at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, at, 8);
            Mix(FoldWord(word));
        }
        for (; left > 0; --left) {
            Push(*at++);
        }
    }
    std::uint64_t Value() const {
        std::uint64_t h = carried_ != 0 ? Mixed(hash_, carry_) : hash_;
        h ^= total_;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return h;
    }

private:
    // Bytes below 0x80 folded all eight at once: the capitals A to Z get 0x20 added.
    static std::uint64_t FoldWord(std::uint64_t word) {
        constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
        if ((word & kHighBits) == 0) {
            const std::uint64_t atLeastA = word + 0x3f3f3f3f3f3f3f3full;  // byte + 0x80 - 'A'
            const std::uint64_t pastZ = word + 0x2525252525252525ull;     // byte + 0x80 - '['
            return word | (((atLeastA & ~pastZ) & kHighBits) >> 2);
        }
        std::uint64_t folded = 0;
        for (int i = 7; i >= 0; --i) {
            folded = (folded << 8) | FoldAnsiCase(static_cast<unsigned char>(word >> (8 * i)));
        }
        return folded;
    }
    static std::uint64_t Mixed(std::uint64_t hash, std::uint64_t word) {
        const std::uint64_t h = (hash ^ word) * 0x9e3779b97f4a7c15ull;
        return h ^ (h >> 29);
    }
    void Mix(std::uint64_t word) { hash_ = Mixed(hash_, word); }
    void Push(char c) {
        carry_ |= std::uint64_t{FoldAnsiCase(static_cast<unsigned char>(c))} << (8 * carried_);
        if (++carried_ == 8) {
            Mix(carry_);
            carry_ = 0;
            carried_ = 0;
        }
    }

    std::uint64_t hash_ = 0x243f6a8885a308d3ull;
    std::uint64_t carry_ = 0;
    unsigned carried_ = 0;
    std::uint64_t total_ = 0;
};

std::uint64_t FoldedHash(const TLinkEntry& entry) {
    FoldedHasher hasher;
    hasher.Add(entry.prefix);
    hasher.Add(entry.rest);
    return hasher.Value();
}

bool FoldedEqual(const char* a, std::string_view b) {
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (FoldAnsiCase(static_cast<unsigned char>(a[i])) !=
            FoldAnsiCase(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Byte order of the case-folded texts, a text before the longer ones it begins.
bool FoldedLess(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = FoldAnsiCase(static_cast<unsigned char>(a[i]));
        const unsigned char y = FoldAnsiCase(static_cast<unsigned char>(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    return a.size() < b.size();
}

bool SameBytes(const char* a, const TLinkEntry& entry) {
    return std::string_view(a, entry.prefix.size()) == entry.prefix &&
           std::string_view(a + entry.prefix.size(), entry.rest.size()) == entry.rest;
}

bool IsInside(std::string_view part, std::string_view whole) {
    const auto start = reinterpret_cast<std::uintptr_t>(part.data());
    const auto wholeStart = reinterpret_cast<std::uintptr_t>(whole.data());
    return !whole.empty() && start >= wholeStart && start - wholeStart <= whole.size() &&
           part.size() <= whole.size() - (start - wholeStart);
}

}  // namespace

TLinkList::Shard::Shard()
    : arena(kArenaBlock, LargeBlocks()), entries(LargeBlocks()), table(LargeBlocks()) {}

TLinkList::TLinkList(const TextCollation& collation, unsigned threads)
    : collation_(collation), threads_(threads) {}

unsigned TLinkList::Parts(std::size_t work, std::size_t perPart) const {
    const unsigned most =
        threads_ != 0 ? threads_ : std::max(1u, std::thread::hardware_concurrency());
    if (threads_ != 0) {
        return static_cast<unsigned>(std::clamp<std::size_t>(work, 1, most));
    }
    return static_cast<unsigned>(std::clamp<std::size_t>(work / perPart, 1, most));
}

void TLinkList::KeepViewsInto(std::string_view page) {
    for (Shard& shard : shards_) {
        shard.page = page;
    }
}

int TLinkList::Count() const {
    std::size_t count = 0;
    for (const Shard& shard : shards_) {
        count += shard.entries.size();
    }
    return static_cast<int>(count);
}

bool TLinkList::Add(const TLinkEntry& entry) {
    const std::uint64_t hash = FoldedHash(entry);
    return shards_[ShardOf(hash)].Add(entry, hash, collation_);
}

void TLinkList::AddAll(std::span<const TLinkEntry> entries) {
    const unsigned parts = std::min<unsigned>(Parts(entries.size(), kAddsPerThread), kShards);
    // The hashes on all threads, each its share of the entries; then each thread adds, in the
    // order given, the entries of the shards it owns, so the first of equal entries stays.
    std::pmr::vector<std::uint64_t> hashes(entries.size(), LargeBlocks());
    RunParts(parts, [&](unsigned part) {
        const std::size_t from = entries.size() * part / parts;
        const std::size_t to = entries.size() * (part + 1) / parts;
        for (std::size_t i = from; i < to; ++i) {
            hashes[i] = FoldedHash(entries[i]);
        }
    });
    RunParts(parts, [&](unsigned part) {
        // Keys are needed here only where case variants can differ.
        const std::unique_ptr<TextCollation> own =
            part == 0 || collation_.CaseVariantsShareKey() ? nullptr : collation_.Clone();
        const TextCollation& collation = own ? *own : collation_;
        // The table slot of an entry a few ahead is fetched while this one is added.
        constexpr std::size_t kAhead = 8;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i + kAhead < entries.size()) {
                const std::uint64_t ahead = hashes[i + kAhead];
                if (ShardOf(ahead) % parts == part) {
                    shards_[ShardOf(ahead)].Prefetch(ahead);
                }
            }
            const std::size_t shard = ShardOf(hashes[i]);
            if (shard % parts == part) {
                shards_[shard].Add(entries[i], hashes[i], collation);
            }
        }
    });
}

bool TLinkList::Shard::Add(const TLinkEntry& entry, std::uint64_t hash,
                           const TextCollation& collation) {
    const std::uint32_t first = Find(entry, hash);
    if (first == kNoEntry) {
        Insert(Store(entry, hash));
        return true;
    }
    if (collation.CaseVariantsShareKey() || !IsNewVariant(first, entry, collation)) {
        return false;
    }
    const std::uint32_t added = Store(entry, hash);
    std::uint32_t last = first;
    while (entries[last].nextVariant != kNoEntry) {
        last = entries[last].nextVariant;
    }
    entries[last].nextVariant = added;
    return true;
}

void TLinkList::Shard::Prefetch(std::uint64_t hash) const {
    if (!table.empty()) {
        __builtin_prefetch(&table[Tag(hash) & (table.size() - 1)]);
    }
}

std::uint32_t TLinkList::Shard::Find(const TLinkEntry& entry, std::uint64_t hash) const {
    if (table.empty()) {
        return kNoEntry;
    }
    const std::size_t length = entry.prefix.size() + entry.rest.size();
    const std::uint64_t tag = Tag(hash);
    const std::size_t mask = table.size() - 1;
    for (std::size_t slot = tag & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t stored = table[slot];
        if (stored == 0) {
            return kNoEntry;
        }
        if ((stored >> 32) != tag) {
            continue;  // told apart without reading the entry
        }
        const auto index = static_cast<std::uint32_t>(stored) - 1;
        const Entry& candidate = entries[index];
        if (candidate.foldedHash == hash && candidate.length == length &&
            FoldedEqual(candidate.data, entry.prefix) &&
            FoldedEqual(candidate.data + entry.prefix.size(), entry.rest)) {
            return index;
        }
    }
}

// Whether the entry's key differs from the keys of every entry with the same folded bytes.
bool TLinkList::Shard::IsNewVariant(std::uint32_t first, const TLinkEntry& entry,
                                    const TextCollation& collation) {
    for (std::uint32_t at = first; at != kNoEntry; at = entries[at].nextVariant) {
        if (SameBytes(entries[at].data, entry)) {
            return false;
        }
    }
    std::string joined;
    joined.reserve(entry.prefix.size() + entry.rest.size());
    joined.append(entry.prefix).append(entry.rest);
    std::string key = collation.SortKey(joined);
    for (std::uint32_t at = first; at != kNoEntry; at = entries[at].nextVariant) {
        if (VariantKey(at, collation) == key) {
            return false;
        }
    }
    variantKeys.emplace(static_cast<std::uint32_t>(entries.size()), std::move(key));
    return true;
}

const std::string& TLinkList::Shard::VariantKey(std::uint32_t index,
                                                const TextCollation& collation) {
    auto found = variantKeys.find(index);
    if (found == variantKeys.end()) {
        const Entry& entry = entries[index];
        found = variantKeys.emplace(index, collation.SortKey({entry.data, entry.length})).first;
    }
    return found->second;
}

std::uint32_t TLinkList::Shard::Store(const TLinkEntry& entry, std::uint64_t hash) {
    if (entries.size() >= kNoEntry - 1) {
        throw std::length_error("Too many links for the link list");
    }
    const std::size_t length = entry.prefix.size() + entry.rest.size();
    if (entry.prefix.empty() && IsInside(entry.rest, page)) {
        entries.push_back(Entry{entry.rest.data(), length, hash, kNoEntry});
        return static_cast<std::uint32_t>(entries.size() - 1);
    }
    // One spare byte: the arena is never asked for zero bytes. A very long entry gets a block of
    // exactly its size instead: the arena would round it up to the next power of two.
    char* data = nullptr;
    if (length > kLongEntry) {
        longEntries.push_back(std::make_unique_for_overwrite<char[]>(length));
        data = longEntries.back().get();
    } else {
        data = static_cast<char*>(arena.allocate(length + 1, 1));
    }
    std::copy(entry.prefix.begin(), entry.prefix.end(), data);
    std::copy(entry.rest.begin(), entry.rest.end(), data + entry.prefix.size());
    entries.push_back(Entry{data, length, hash, kNoEntry});
    return static_cast<std::uint32_t>(entries.size() - 1);
}

void TLinkList::Shard::Insert(std::uint32_t index) {
    if (2 * (entries.size() + 1) > table.size()) {
        Grow();
    }
    const std::uint64_t tag = Tag(entries[index].foldedHash);
    const std::size_t mask = table.size() - 1;
    std::size_t slot = tag & mask;
    while (table[slot] != 0) {
        slot = (slot + 1) & mask;
    }
    table[slot] = (tag << 32) | (index + 1);
}

void TLinkList::Shard::Grow() {
    std::pmr::vector<std::uint64_t> old = std::move(table);
    table = std::pmr::vector<std::uint64_t>(std::max(kFirstTableSize, 2 * old.size()), 0,
                                            LargeBlocks());
    const std::size_t mask = table.size() - 1;
    for (const std::uint64_t stored : old) {
        if (stored != 0) {
            std::size_t slot = (stored >> 32) & mask;
            while (table[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            table[slot] = stored;
        }
    }
}

std::vector<std::string_view> TLinkList::Views() const {
    std::vector<std::string_view> views;
    views.reserve(static_cast<std::size_t>(Count()));
    for (const Shard& shard : shards_) {
        for (const Entry& entry : shard.entries) {
            views.emplace_back(entry.data, entry.length);
        }
    }
    return views;
}

std::pmr::vector<std::uint32_t> TLinkList::SortOrder(
    std::span<const std::string_view> views) const {
    const std::size_t count = views.size();
    std::pmr::vector<std::uint32_t> order(count, LargeBlocks());
    if (count < 2) {
        return order;  // nothing to compare: no key needed, however long the entry
    }
    const unsigned parts = Parts(count, kKeysPerThread);

    // Each part computes the keys of its share of the entries into a buffer of its own, with a
    // collation of its own, and sorts its share; the sorted shares are merged.
    std::vector<std::pmr::string> buffers;
    std::vector<std::vector<std::pmr::string>> longKeys(parts);
    buffers.reserve(parts);
    for (unsigned part = 0; part < parts; ++part) {
        buffers.emplace_back(LargeBlocks());
    }
    std::pmr::vector<std::string_view> keys(count, LargeBlocks());
    std::vector<std::size_t> bounds(parts + 1);
    for (unsigned part = 0; part <= parts; ++part) {
        bounds[part] = count * part / parts;
    }
    RunParts(parts, [&](unsigned part) {
        const std::unique_ptr<TextCollation> own = part == 0 ? nullptr : collation_.Clone();
        const TextCollation& collation = own ? *own : collation_;
        // The keys one after the other in the part's buffer; the key of a very long entry in a
        // block of its own, so that the buffer never doubles a huge size.
        std::pmr::string& buffer = buffers[part];
        // Room for the weights at once, as far as their length can be told: a few bytes per
        // character. Only what is written is ever touched.
        std::size_t room = 0;
        for (std::size_t i = bounds[part]; i < bounds[part + 1]; ++i) {
            room += views[i].size() <= kLongEntry ? 3 * views[i].size() + 16 : 0;
        }
        buffer.reserve(room);
        std::vector<std::size_t> ends;
        ends.reserve(bounds[part + 1] - bounds[part]);
        for (std::size_t i = bounds[part]; i < bounds[part + 1]; ++i) {
            if (views[i].size() > kLongEntry) {
                longKeys[part].emplace_back(LargeBlocks());
                collation.AppendWeights(views[i], longKeys[part].back());
            } else {
                collation.AppendWeights(views[i], buffer);
            }
            ends.push_back(buffer.size());
        }
        std::size_t start = 0;
        std::size_t nextLong = 0;
        for (std::size_t i = bounds[part]; i < bounds[part + 1]; ++i) {
            const std::size_t end = ends[i - bounds[part]];
            keys[i] = views[i].size() > kLongEntry
                          ? std::string_view(longKeys[part][nextLong++])
                          : std::string_view(buffer).substr(start, end - start);
            start = end;
            order[i] = static_cast<std::uint32_t>(i);
        }
        SortByKey(std::span(order).subspan(bounds[part], bounds[part + 1] - bounds[part]), keys);
    });
    const auto byKey = [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; };
    for (std::size_t width = 1; width < parts; width *= 2) {
        const unsigned merges = static_cast<unsigned>((parts + 2 * width - 1) / (2 * width));
        RunParts(merges, [&](unsigned merge) {
            const std::size_t from = bounds[merge * 2 * width];
            const std::size_t middle =
                bounds[std::min<std::size_t>(merge * 2 * width + width, parts)];
            const std::size_t to =
                bounds[std::min<std::size_t>(merge * 2 * width + 2 * width, parts)];
            std::inplace_merge(order.begin() + static_cast<std::ptrdiff_t>(from),
                               order.begin() + static_cast<std::ptrdiff_t>(middle),
                               order.begin() + static_cast<std::ptrdiff_t>(to), byKey);
        });
    }
    // Entries with equal weights (ICU passes over control characters, for one) stand together
    // now; their case-folded bytes order them, as the second part of their sort keys would.
    // Each part takes the runs that begin in its share, found before any of them is reordered.
    std::vector<std::size_t> starts(parts + 1, count);
    RunParts(parts, [&](unsigned part) {
        std::size_t at = bounds[part];
        while (at > 0 && at < count && keys[order[at]] == keys[order[at - 1]]) {
            ++at;  // the run began before the share
        }
        starts[part] = at;
    });
    RunParts(parts, [&](unsigned part) {
        const std::size_t last = std::max(starts[part], starts[part + 1]);
        for (std::size_t at = starts[part]; at < last;) {
            std::size_t end = at + 1;
            while (end < last && keys[order[end]] == keys[order[at]]) {
                ++end;
            }
            if (end - at > 1) {
                std::sort(order.begin() + static_cast<std::ptrdiff_t>(at),
                          order.begin() + static_cast<std::ptrdiff_t>(end),
                          [&views](std::uint32_t a, std::uint32_t b) {
                              return FoldedLess(views[a], views[b]);
                          });
            }
            at = end;
        }
    });
    return order;
}

std::vector<std::string_view> TLinkList::Sorted() const {
    const std::vector<std::string_view> views = Views();
    const std::pmr::vector<std::uint32_t> order = SortOrder(views);
    std::vector<std::string_view> sorted;
    sorted.reserve(views.size());
    for (const std::uint32_t index : order) {
        sorted.push_back(views[index]);
    }
    return sorted;
}

std::vector<std::string> TLinkList::TakeEntries() {
    std::vector<std::string> taken;
    {
        const std::vector<std::string_view> sorted = Sorted();
        // One string per entry: a heap block each, made on all threads for a large list.
        taken.resize(sorted.size());
        const unsigned parts = Parts(sorted.size(), kKeysPerThread);
        RunParts(parts, [&](unsigned part) {
            const std::size_t to = sorted.size() * (part + 1) / parts;
            for (std::size_t i = sorted.size() * part / parts; i < to; ++i) {
                taken[i].assign(sorted[i]);
            }
        });
    }
    Release();
    return taken;
}

TLinkTexts TLinkList::TakeText() {
    // Each step frees what the next one no longer needs before it takes more: the table and the
    // entries once their bytes are listed, the keys once the order is known, the bytes once they
    // are in the text.
    const std::vector<std::string_view> views = Views();
    ReleaseIndex();
    TLinkTexts taken;
    {
        const std::pmr::vector<std::uint32_t> order = SortOrder(views);
        taken.ends.resize(views.size());
        std::size_t end = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            end += views[order[i]].size();
            taken.ends[i] = end;
        }
        taken.text.resize(end);
        const unsigned parts = Parts(order.size(), kKeysPerThread);
        RunParts(parts, [&](unsigned part) {
            const std::size_t to = order.size() * (part + 1) / parts;
            for (std::size_t i = order.size() * part / parts; i < to; ++i) {
                const std::size_t start = i == 0 ? 0 : taken.ends[i - 1];
                const std::string_view entry = views[order[i]];
                std::copy(entry.begin(), entry.end(), taken.text.begin() + start);
            }
        });
    }
    Release();
    return taken;
}

void TLinkList::ReleaseIndex() {
    for (Shard& shard : shards_) {
        shard.entries = std::pmr::vector<Entry>(LargeBlocks());
        shard.table = std::pmr::vector<std::uint64_t>(LargeBlocks());
        shard.variantKeys.clear();
    }
}

void TLinkList::Release() {
    ReleaseIndex();
    for (Shard& shard : shards_) {
        shard.longEntries.clear();
        shard.arena.release();
        shard.page = {};
    }
}

}  // namespace vendrisk
