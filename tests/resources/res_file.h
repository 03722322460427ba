#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vendrisk::testing {

// A resource type or name: a number, or a text (kept here in ASCII).
using ResId = std::variant<std::uint16_t, std::string>;

struct ResEntry {
    ResId type;
    ResId name;
    std::uint16_t language = 0;
    std::string data;
};

// The entries of a compiled Win32 resource file (.res), in file order, without the empty entry
// that opens every such file. Throws std::runtime_error on a damaged file.
std::vector<ResEntry> ReadResFile(std::string_view bytes);

}  // namespace vendrisk::testing
