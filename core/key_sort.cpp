#include "core/key_sort.h"

#include <algorithm>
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

std::uint64_t ChunkAt(std::string_view key, std::size_t depth) {
    std::uint64_t chunk = 0;
    for (std::size_t i = depth; i < depth + 8; ++i) {
        chunk = (chunk << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    }
    return chunk;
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
    for (Item* item = first; item != last; ++item) {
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
            SortItems(longer, end, keys, depth + 8);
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
