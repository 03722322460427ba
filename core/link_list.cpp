#include "core/link_list.h"

#include <utility>

namespace vendrisk {

bool TLinkList::Add(std::string entry) {
    std::string key = collation_.SortKey(entry);
    return entries_.try_emplace(std::move(key), std::move(entry)).second;
}

std::vector<std::string> TLinkList::TakeEntries() {
    std::vector<std::string> taken;
    taken.reserve(entries_.size());
    for (auto& [key, entry] : entries_) {
        taken.push_back(std::move(entry));
    }
    entries_.clear();
    return taken;
}

}  // namespace vendrisk
