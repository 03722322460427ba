#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vendrisk {

// The C++ source of a function `name` that returns `bytes` cut into pieces of the given sizes,
// as the std::array of string views that `header` declares. The sizes must add up to the size
// of `bytes`.
std::string PiecesSource(std::string_view bytes, std::span<const std::size_t> sizes,
                         std::string_view name, std::string_view header);

}  // namespace vendrisk
