/*
 * Builds and searches the program's list of named resources. Add upper-cases the type, joins the
 * pieces into one string sized once, and appends the entry. Find returns the first entry whose
 * name matches ignoring ASCII case. Resources hands out the one list.
 */
#include "classes/resource_list.h"

#include <algorithm>

#include "classes/text_compare.h"

namespace vendrisk {

void TLResourceList::Add(std::string name, std::string type,
                         std::initializer_list<std::string_view> pieces) {
    // Only a to z are raised, by 32, so "png" becomes "PNG"; every other byte stays as it is.
    std::transform(type.begin(), type.end(), type.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    std::size_t size = 0;
    for (std::string_view piece : pieces) {
        size += piece.size();
    }
    std::string value;
    value.reserve(size);
    for (std::string_view piece : pieces) {
        value.append(piece);
    }
    entries_.push_back({std::move(name), std::move(type), std::move(value)});
}

const TLResource* TLResourceList::Find(std::string_view name) const {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [name](const TLResource& r) { return SameText(r.Name, name); });
    return it == entries_.end() ? nullptr : &*it;
}

TLResourceList& Resources() {
    static TLResourceList list;
    return list;
}

}  // namespace vendrisk
