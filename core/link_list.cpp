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

// The eight key bytes from `from` on as a big-endian number, zeros past the end: for keys that
// share their first `from` bytes, a smaller window means a smaller key, and only equal windows
// need the whole keys compared.
std::uint64_t Window(std::string_view key, std::size_t from) {
    std::uint64_t window = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
        window = (window << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    }
    return window;
}

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    const auto [end, unused] = std::mismatch(
        a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())),
        b.begin());
    return static_cast<std::size_t>(end - a.begin());
}

// Room for one more element, growing geometrically as push_back would (a plain reserve of
// size + 1 would reallocate at every call).
template <typename T>
void ReserveOneMore(std::vector<T>& items) {
    if (items.size() == items.capacity()) {
        items.reserve(2 * items.size() + 1);
    }
}

}  // namespace

TLinkList::TLinkList(const TextCollation& collation) : collation_(collation), arena_(kArenaBlock) {}

// The slot's head is left to the caller, which knows the leaf.
TLinkList::Slot TLinkList::Store(std::string_view key, std::string_view entry) {
    constexpr std::size_t kMaxLength = std::numeric_limits<std::uint32_t>::max();
    if (key.size() > kMaxLength || entry.size() > kMaxLength) {
        throw std::length_error("Link too long for the link list");
    }
    // One spare byte: the arena is never asked for zero bytes.
    auto* data = static_cast<char*>(arena_.allocate(key.size() + entry.size() + 1, 1));
    std::memcpy(data, key.data(), key.size());
    std::memcpy(data + key.size(), entry.data(), entry.size());
    return Slot{data, static_cast<std::uint32_t>(key.size()),
                static_cast<std::uint32_t>(entry.size()), 0};
}

bool TLinkList::Add(std::string_view entry) {
    const std::string keyBytes = collation_.SortKey(entry);
    const std::string_view key = keyBytes;

    if (leaves_.empty()) {
        Slot slot = Store(key, entry);
        slot.head = Window(key, 0);
        leaves_.emplace_back().slots.reserve(kMaxLeafSize + 1);
        leaves_.back().slots.push_back(slot);
        firsts_.push_back(slot);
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
    const std::uint64_t head = Window(key, leaf.shared);
    const auto place = std::lower_bound(
        leaf.slots.begin(), leaf.slots.end(), key, [head](const Slot& slot, std::string_view k) {
            return slot.head != head ? slot.head < head : slot.Key() < k;
        });
    if (place != leaf.slots.end() && place->head == head && place->Key() == key) {
        return false;
    }
    Slot slot = Store(key, entry);
    slot.head = head;
    leaf.slots.insert(place, slot);
    ++count_;

    if (leaf.slots.size() > kMaxLeafSize) {
        Split(index);
    }
    return true;
}

void TLinkList::Split(std::size_t index) {
    // Everything that can fail comes first, so a failure leaves a valid list with a long leaf.
    std::vector<Slot>& lower = leaves_[index].slots;
    const auto half = static_cast<std::ptrdiff_t>(lower.size() / 2);
    Leaf upper;
    upper.slots.reserve(kMaxLeafSize + 1);  // sized once: no regrowth, no scattered small blocks
    upper.slots.assign(lower.begin() + half, lower.end());
    ReserveOneMore(leaves_);
    ReserveOneMore(firsts_);

    leaves_[index].slots.erase(leaves_[index].slots.begin() + half, leaves_[index].slots.end());
    const auto at = static_cast<std::ptrdiff_t>(index) + 1;
    firsts_.insert(firsts_.begin() + at, upper.slots.front());
    leaves_.insert(leaves_.begin() + at, std::move(upper));
    // Both halves have a closer bound now, so a longer shared prefix.
    SetHeads(index);
    SetHeads(index + 1);
}

void TLinkList::SetHeads(std::size_t index) {
    // Leaf i holds keys from its first key up to (not including) the next leaf's first key. The
    // first leaf can take any smaller key and the last any greater one: they share nothing.
    Leaf& leaf = leaves_[index];
    leaf.shared = index == 0 || index + 1 == leaves_.size()
                      ? 0
                      : CommonPrefix(firsts_[index].Key(), firsts_[index + 1].Key());
    for (Slot& slot : leaf.slots) {
        slot.head = Window(slot.Key(), leaf.shared);
    }
}

std::vector<std::string> TLinkList::TakeEntries() {
    std::vector<std::string> taken;
    taken.reserve(count_);
    for (const Leaf& leaf : leaves_) {
        for (const Slot& slot : leaf.slots) {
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
