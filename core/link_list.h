#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "text/collation.h"

namespace vendrisk {

// The scan's list of found links: sorted by the collation, case-insensitive, duplicates ignored.
//
// Each entry's collation key is computed once, when it is added, and stored with the entry in an
// arena (the list only grows until it is read out). The order is kept in short sorted runs
// ("leaves") found through a small index of their first keys, so that one add costs one search
// that touches few cache lines, and one insertion that moves at most a leaf's worth of slots.
class TLinkList {
private:
    struct Slot {
        const char* data;  // key bytes, then entry bytes, in the arena
        std::uint32_t keyLength;
        std::uint32_t entryLength;
        // Eight key bytes right after the part that every key of the leaf shares, so that most
        // probes of a search decide without reading the key itself.
        std::uint64_t head;

        std::string_view Key() const { return {data, keyLength}; }
        std::string_view Entry() const { return {data + keyLength, entryLength}; }
    };
    struct Leaf {
        std::vector<Slot> slots;
        // Length of the prefix that the leaf's bounds, and so all its keys, have in common.
        std::size_t shared = 0;
    };

public:
    // Walks the entries in list order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        reference operator*() const { return (*leaves_)[leaf_].slots[slot_].Entry(); }
        const_iterator& operator++() {
            if (++slot_ == (*leaves_)[leaf_].slots.size()) {
                ++leaf_;
                slot_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const {
            return leaf_ == other.leaf_ && slot_ == other.slot_;
        }

    private:
        friend class TLinkList;
        const_iterator(const std::vector<Leaf>* leaves, std::size_t leaf)
            : leaves_(leaves), leaf_(leaf) {}
        const std::vector<Leaf>* leaves_ = nullptr;
        std::size_t leaf_ = 0;
        std::size_t slot_ = 0;
    };

    explicit TLinkList(const TextCollation& collation);
    TLinkList(const TLinkList&) = delete;
    TLinkList& operator=(const TLinkList&) = delete;

    // Inserts the entry at its place in the order. False when an entry equal to it ignoring case
    // is already there: that one stays as it is, letter case included.
    bool Add(std::string_view entry);

    int Count() const { return static_cast<int>(count_); }
    const_iterator begin() const { return const_iterator(&leaves_, 0); }
    const_iterator end() const { return const_iterator(&leaves_, leaves_.size()); }

    // The entries in order; the list is empty afterwards.
    std::vector<std::string> TakeEntries();

private:
    Slot Store(std::string_view key, std::string_view entry);
    void Split(std::size_t index);
    void SetHeads(std::size_t index);

    const TextCollation& collation_;
    std::pmr::monotonic_buffer_resource arena_;
    std::vector<Leaf> leaves_;  // each sorted and not empty; all of leaf i before leaf i + 1
    std::vector<Slot> firsts_;  // firsts_[i] is the first slot of leaves_[i], for i > 0
    std::size_t count_ = 0;
};

}  // namespace vendrisk
