#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vendrisk {

// One named resource: the name it is found by, a label of its format (upper case) and its bytes.
struct TLResource {
    std::string Name;
    std::string ValueType;
    std::string Value;
};

// The program's list of named resources (the window layouts, the application icon).
class TLResourceList {
public:
    // Appends an entry: the type in upper case, the value the pieces joined in order. Entries
    // already in the list are not looked at, so a second entry of the same name is never found.
    void Add(std::string name, std::string type, std::initializer_list<std::string_view> pieces);

    // The first entry of that name, compared ignoring ASCII case, or nullptr. The entry stays
    // valid for the list's life: adding entries does not move the ones already there.
    const TLResource* Find(std::string_view name) const;

    // Every entry, in the order added.
    const std::deque<TLResource>& Entries() const { return entries_; }

private:
    std::deque<TLResource> entries_;
};

// The program-wide resource list, created on first use.
TLResourceList& Resources();

}  // namespace vendrisk
