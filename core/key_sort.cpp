#include "core/key_sort.h"

#include <algorithm>
#include <cstring>
#include <memory_resource>
#include <vector>

#include "core/large_blocks.h"

namespace vendrisk {
namespace {

struct Item {
    std::uint64_t chunk;  // key bytes [depth, depth + 8) big-endian, zeros past the end
    std::uint32_t index;
};

// Below this many items the plain comparison sort is cheaper than another pass.
constexpr std::ptrdiff_t kSmallRun = 32;
// Keys equal this far are rare; they are sorted by plain comparison instead of going deeper.
constexpr std::size_t kMaxDepth = 512;
// From this many items a run is worth a pass to find its common part.
constexpr std::ptrdiff_t kLargeRun = 256;

std::uint64_t ChunkAt(std::string_view key, std::size_t depth) {
    if (depth + 8 <= key.size()) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, key.data() + depth, 8);
        return __builtin_bswap64(chunk);
    }
    std::uint64_t chunk = 0;
    for (std::size_t i = depth; i < depth + 8; ++i) {
        chunk = (chunk << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    }
    return chunk;
}

// How many bytes from `depth` on all the run's keys have in common, as far as kMaxDepth.
std::size_t CommonPart(const Item* first, const Item* last, std::span<const std::string_view> keys,
                       std::size_t depth) {
    const std::string_view reference = keys[first->index];
    std::size_t end = std::min(reference.size(), kMaxDepth);
    for (const Item* item = first + 1; item != last && end > depth; ++item) {
        const std::string_view key = keys[item->index];
        std::size_t at = depth;
        const std::size_t bound = std::min(end, key.size());
        while (at < bound && key[at] == reference[at]) {
            ++at;
        }
        end = at;
    }
    return end > depth ? end - depth : 0;
}

bool Less(std::string_view a, std::string_view b, std::size_t depth) {
    return a.substr(std::min(depth, a.size())) < b.substr(std::min(depth, b.size()));
}

void SortItems(Item* first, Item* last, std::span<const std::string_view> keys, std::size_t depth) {
    if (last - first < kSmallRun || depth > kMaxDepth) {
        std::sort(first, last, [&](const Item& a, const Item& b) {
            return Less(keys[a.index], keys[b.index], depth);
        });
        return;
    }
    constexpr std::ptrdiff_t kAhead = 8;  // keys lie far apart: fetch a few ahead
    for (Item* item = first; item != last; ++item) {
        if (last - item > kAhead) {
            __builtin_prefetch(keys[item[kAhead].index].data() + depth);
        }
        item->chunk = ChunkAt(keys[item->index], depth);
    }
    std::sort(first, last, [](const Item& a, const Item& b) { return a.chunk < b.chunk; });
    for (Item* run = first; run != last;) {
        Item* end = run + 1;
        while (end != last && end->chunk == run->chunk) {
            ++end;
        }
        if (end - run > 1) {
            // Keys that end within these eight bytes are each a prefix of the longer ones here
            // (the padding zeros equal their bytes): shortest first, before all the others.
            Item* longer = std::partition(
                run, end, [&](const Item& item) { return keys[item.index].size() <= depth + 8; });
            std::sort(run, longer, [&](const Item& a, const Item& b) {
                return keys[a.index].size() < keys[b.index].size();
            });
            // A large run often shares much more than eight bytes (the keys of one site's
            // addresses): one pass finds how much, and the next level starts after it.
            const std::size_t next = end - longer >= kLargeRun
                                         ? depth + 8 + CommonPart(longer, end, keys, depth + 8)
                                         : depth + 8;
            SortItems(longer, end, keys, next);
        }
        run = end;
    }
}

}  // namespace

void SortByKey(std::span<std::uint32_t> order, std::span<const std::string_view> keys) {
    std::pmr::vector<Item> items(LargeBlocks());
    items.reserve(order.size());
    for (const std::uint32_t index : order) {
        items.push_back(Item{0, index});
    }
    SortItems(items.data(), items.data() + items.size(), keys, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        order[i] = items[i].index;
    }
}

}  // namespace vendrisk
