#pragma once

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "text/collation.h"

namespace vendrisk {

// The scan's list of found links: sorted by the collation, case-insensitive, duplicates ignored.
// Each entry's collation key is computed once, when it is added; an ordered tree keeps every add
// to one search and one insertion.
class TLinkList {
private:
    using Tree = std::map<std::string, std::string>;  // collation key -> entry

public:
    // Walks the entries in list order.
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        const_iterator() = default;
        reference operator*() const { return at_->second; }
        pointer operator->() const { return &at_->second; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--() {
            --at_;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(at_--); }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class TLinkList;
        explicit const_iterator(Tree::const_iterator at) : at_(at) {}
        Tree::const_iterator at_;
    };

    explicit TLinkList(const TextCollation& collation) : collation_(collation) {}

    // Inserts the entry at its place in the order. False when an entry equal to it ignoring case
    // is already there: that one stays as it is, letter case included.
    bool Add(std::string entry);

    int Count() const { return static_cast<int>(entries_.size()); }
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }

    // The entries in order, moved out; the list is empty afterwards.
    std::vector<std::string> TakeEntries();

private:
    const TextCollation& collation_;
    Tree entries_;
};

}  // namespace vendrisk
