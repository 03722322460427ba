#include "core/link_list.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace vendrisk {
namespace {

// Slots per leaf before it splits in two: a leaf's search stays within a few cache lines of
// slots, and an insertion moves at most this many slots.
constexpr std::size_t kMaxLeafSize = 128;
constexpr std::size_t kArenaBlock = 1 << 20;

}  // namespace

TLinkList::TLinkList(const TextCollation& collation) : collation_(collation), arena_(kArenaBlock) {}

TLinkList::Slot TLinkList::Store(std::string_view key, std::string_view entry) {
    constexpr std::size_t kMaxLength = std::numeric_limits<std::uint32_t>::max();
    if (key.size() > kMaxLength || entry.size() > kMaxLength) {
        throw std::length_error("Link too long for the link list");
    }
    auto* data = static_cast<char*>(arena_.allocate(key.size() + entry.size() + 1, 1));
    std::memcpy(data, key.data(), key.size());
    std::memcpy(data + key.size(), entry.data(), entry.size());
    return Slot{data, static_cast<std::uint32_t>(key.size()),
                static_cast<std::uint32_t>(entry.size())};
}

bool TLinkList::Add(std::string_view entry) {
    const std::string keyBytes = collation_.SortKey(entry);
    const std::string_view key = keyBytes;
    const auto keyLess = [](const Slot& slot, std::string_view k) { return slot.Key() < k; };

    if (leaves_.empty()) {
        leaves_.emplace_back().reserve(kMaxLeafSize + 1);
        leaves_.back().push_back(Store(key, entry));
        firsts_.push_back(leaves_.back().front());
        count_ = 1;
        return true;
    }

    // The leaf: the last one whose first key is not greater than the key; any key below the
    // second leaf's goes to the first, so the first leaf's own first key is never looked at.
    const auto after =
        std::upper_bound(firsts_.begin() + 1, firsts_.end(), key,
                         [](std::string_view k, const Slot& slot) { return k < slot.Key(); });
    const auto index = static_cast<std::size_t>(std::distance(firsts_.begin(), after) - 1);
    Leaf& leaf = leaves_[index];
    const auto place = std::lower_bound(leaf.begin(), leaf.end(), key, keyLess);
    if (place != leaf.end() && place->Key() == key) {
        return false;
    }
    leaf.insert(place, Store(key, entry));
    ++count_;

    if (leaf.size() > kMaxLeafSize) {
        Split(index);
    }
    return true;
}

void TLinkList::Split(std::size_t index) {
    // Everything that can fail comes first, so a failure leaves a valid list with a long leaf.
    const auto half = static_cast<std::ptrdiff_t>(leaves_[index].size() / 2);
    Leaf upper;
    upper.reserve(kMaxLeafSize + 1);  // sized once: no regrowth, no scattered small blocks
    upper.assign(leaves_[index].begin() + half, leaves_[index].end());
    leaves_.reserve(leaves_.size() + 1);
    firsts_.reserve(firsts_.size() + 1);

    leaves_[index].erase(leaves_[index].begin() + half, leaves_[index].end());
    const auto at = static_cast<std::ptrdiff_t>(index) + 1;
    firsts_.insert(firsts_.begin() + at, upper.front());
    leaves_.insert(leaves_.begin() + at, std::move(upper));
}

std::vector<std::string> TLinkList::TakeEntries() {
    std::vector<std::string> taken;
    taken.reserve(count_);
    for (const Leaf& leaf : leaves_) {
        for (const Slot& slot : leaf) {
            taken.emplace_back(slot.Entry());
        }
    }
    leaves_.clear();
    firsts_.clear();
    count_ = 0;
    arena_.release();
    return taken;
}

}  // namespace vendrisk
