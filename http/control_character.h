#pragma once

#include <algorithm>
#include <string_view>

namespace vendrisk {

// A C0 control byte or DEL: never sent in a request, never shown as a server sent it.
constexpr bool IsControlByte(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

inline bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return IsControlByte(static_cast<unsigned char>(c)); });
}

}  // namespace vendrisk
