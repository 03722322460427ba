#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vendrisk {

// Sorts `order` (indexes into `keys`) by the bytes of the keys, as unsigned bytes with a shorter
// key before a longer one it begins. The keys are distinct.
//
// Keys of links share long prefixes ("http://www.") that would make every comparison read the
// same bytes of two keys far apart in memory. This sorts by eight key bytes at a time, held beside
// each index, and only goes on to the next eight within runs that are still equal.
void SortByKey(std::span<std::uint32_t> order, std::span<const std::string_view> keys);

}  // namespace vendrisk
