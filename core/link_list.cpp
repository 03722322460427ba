#include "core/link_list.h"

#include "core/key_sort.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <thread>

namespace vendrisk {
namespace {

constexpr std::size_t kArenaBlock = 1 << 20;
constexpr std::size_t kFirstTableSize = 1024;
// Below this many entries one thread computes the keys and sorts: starting threads costs more.
constexpr std::size_t kEntriesPerThread = 8192;

class FoldedHasher {
public:
    void Add(std::string_view bytes) {
        for (const char c : bytes) {
            hash_ = (hash_ ^ FoldAnsiCase(static_cast<unsigned char>(c))) * 0x100000001b3ull;
        }
    }
    std::uint64_t Value() const { return hash_ ^ (hash_ >> 29); }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::uint64_t FoldedHash(std::string_view prefix, std::string_view rest) {
    FoldedHasher hasher;
    hasher.Add(prefix);
    hasher.Add(rest);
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

bool SameBytes(const char* a, std::string_view prefix, std::string_view rest) {
    return std::string_view(a, prefix.size()) == prefix &&
           std::string_view(a + prefix.size(), rest.size()) == rest;
}

// Runs work(part) for part 0 to parts - 1, the first on this thread and the others on threads of
// their own; rethrows the first failure once all have ended.
template <typename Work>
void RunParts(unsigned parts, const Work& work) {
    std::vector<std::exception_ptr> failures(parts);
    std::vector<std::thread> threads;
    threads.reserve(parts);
    for (unsigned part = 1; part < parts; ++part) {
        threads.emplace_back([&, part] {
            try {
                work(part);
            } catch (...) {
                failures[part] = std::current_exception();
            }
        });
    }
    try {
        work(0);
    } catch (...) {
        failures[0] = std::current_exception();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

}  // namespace

TLinkList::TLinkList(const TextCollation& collation, unsigned threads)
    : collation_(collation), threads_(threads), arena_(kArenaBlock) {}

std::uint32_t TLinkList::FindFolded(std::uint64_t hash, std::string_view prefix,
                                    std::string_view rest) const {
    if (table_.empty()) {
        return kNoEntry;
    }
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t stored = table_[slot];
        if (stored == 0) {
            return kNoEntry;
        }
        const Entry& entry = entries_[stored - 1];
        if (entry.foldedHash == hash && entry.length == prefix.size() + rest.size() &&
            FoldedEqual(entry.data, prefix) && FoldedEqual(entry.data + prefix.size(), rest)) {
            return stored - 1;
        }
    }
}

bool TLinkList::Add(std::string_view prefix, std::string_view rest) {
    const std::uint64_t hash = FoldedHash(prefix, rest);
    const std::uint32_t first = FindFolded(hash, prefix, rest);
    if (first == kNoEntry) {
        InsertIntoTable(Store(hash, prefix, rest));
        return true;
    }
    if (collation_.CaseVariantsShareKey() || !IsNewVariant(first, prefix, rest)) {
        return false;
    }
    const std::uint32_t added = Store(hash, prefix, rest);
    std::uint32_t last = first;
    while (entries_[last].nextVariant != kNoEntry) {
        last = entries_[last].nextVariant;
    }
    entries_[last].nextVariant = added;
    return true;
}

// Whether the entry's key differs from the keys of every entry with the same folded bytes.
bool TLinkList::IsNewVariant(std::uint32_t first, std::string_view prefix, std::string_view rest) {
    for (std::uint32_t at = first; at != kNoEntry; at = entries_[at].nextVariant) {
        if (SameBytes(entries_[at].data, prefix, rest)) {
            return false;
        }
    }
    std::string entry;
    entry.reserve(prefix.size() + rest.size());
    entry.append(prefix).append(rest);
    const std::string key = collation_.SortKey(entry);
    for (std::uint32_t at = first; at != kNoEntry; at = entries_[at].nextVariant) {
        if (VariantKey(at) == key) {
            return false;
        }
    }
    variantKeys_.emplace(static_cast<std::uint32_t>(entries_.size()), key);
    return true;
}

const std::string& TLinkList::VariantKey(std::uint32_t index) {
    auto found = variantKeys_.find(index);
    if (found == variantKeys_.end()) {
        const Entry& entry = entries_[index];
        found = variantKeys_.emplace(index, collation_.SortKey({entry.data, entry.length})).first;
    }
    return found->second;
}

std::uint32_t TLinkList::Store(std::uint64_t hash, std::string_view prefix, std::string_view rest) {
    if (entries_.size() >= kNoEntry - 1) {
        throw std::length_error("Too many links for the link list");
    }
    const std::size_t length = prefix.size() + rest.size();
    // One spare byte: the arena is never asked for zero bytes.
    auto* data = static_cast<char*>(arena_.allocate(length + 1, 1));
    std::copy(prefix.begin(), prefix.end(), data);
    std::copy(rest.begin(), rest.end(), data + prefix.size());
    entries_.push_back(Entry{data, length, hash, kNoEntry});
    return static_cast<std::uint32_t>(entries_.size() - 1);
}

void TLinkList::InsertIntoTable(std::uint32_t index) {
    if (2 * (entries_.size() + 1) > table_.size()) {
        GrowTable();
    }
    const std::size_t mask = table_.size() - 1;
    std::size_t slot = entries_[index].foldedHash & mask;
    while (table_[slot] != 0) {
        slot = (slot + 1) & mask;
    }
    table_[slot] = index + 1;
}

void TLinkList::GrowTable() {
    std::vector<std::uint32_t> old = std::move(table_);
    table_.assign(std::max(kFirstTableSize, 2 * old.size()), 0);
    const std::size_t mask = table_.size() - 1;
    for (const std::uint32_t stored : old) {
        if (stored != 0) {
            std::size_t slot = entries_[stored - 1].foldedHash & mask;
            while (table_[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            table_[slot] = stored;
        }
    }
}

std::vector<std::uint32_t> TLinkList::SortedIndexes() const {
    const std::size_t count = entries_.size();
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = static_cast<std::uint32_t>(i);
    }
    if (count < 2) {
        return order;  // nothing to compare: no key needed, however long the entry
    }
    unsigned parts = threads_;
    if (parts == 0) {
        parts = std::clamp<unsigned>(static_cast<unsigned>(count / kEntriesPerThread), 1,
                                     std::max(1u, std::thread::hardware_concurrency()));
    }
    parts = std::min<unsigned>(parts, static_cast<unsigned>(count));

    // Each part computes the keys of its share of the entries into a buffer of its own, with a
    // collation of its own, and sorts its share; the sorted shares are merged.
    std::vector<std::string> buffers(parts);
    std::vector<std::string_view> keys(count);
    std::vector<std::size_t> bounds(parts + 1);
    for (unsigned part = 0; part <= parts; ++part) {
        bounds[part] = count * part / parts;
    }
    RunParts(parts, [&](unsigned part) {
        const std::unique_ptr<TextCollation> own = part == 0 ? nullptr : collation_.Clone();
        const TextCollation& collation = own ? *own : collation_;
        std::string& buffer = buffers[part];
        std::vector<std::size_t> ends;
        ends.reserve(bounds[part + 1] - bounds[part]);
        for (std::size_t i = bounds[part]; i < bounds[part + 1]; ++i) {
            collation.AppendSortKey({entries_[i].data, entries_[i].length}, buffer);
            ends.push_back(buffer.size());
        }
        std::size_t start = 0;
        for (std::size_t i = bounds[part]; i < bounds[part + 1]; ++i) {
            const std::size_t end = ends[i - bounds[part]];
            keys[i] = std::string_view(buffer).substr(start, end - start);
            start = end;
        }
        SortByKey(order.begin() + static_cast<std::ptrdiff_t>(bounds[part]),
                  order.begin() + static_cast<std::ptrdiff_t>(bounds[part + 1]), keys);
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
    return order;
}

std::vector<std::string_view> TLinkList::Sorted() const {
    std::vector<std::string_view> sorted;
    sorted.reserve(entries_.size());
    for (const std::uint32_t index : SortedIndexes()) {
        sorted.emplace_back(entries_[index].data, entries_[index].length);
    }
    return sorted;
}

std::vector<std::string> TLinkList::TakeEntries() {
    std::vector<std::string> taken;
    taken.reserve(entries_.size());
    for (const std::uint32_t index : SortedIndexes()) {
        taken.emplace_back(entries_[index].data, entries_[index].length);
    }
    entries_.clear();
    table_.clear();
    variantKeys_.clear();
    arena_.release();
    return taken;
}

}  // namespace vendrisk
