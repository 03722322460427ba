#pragma once

#include <cstdint>
#include <string>

namespace vendrisk {

// Appends whole numbers to a file image: ICO and BMP fields are little-endian, PNG's are
// big-endian.
inline void PutU8(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
}

inline void PutU16Little(std::string& out, unsigned value) {
    PutU8(out, value);
    PutU8(out, value >> 8);
}

inline void PutU32Little(std::string& out, std::uint32_t value) {
    PutU16Little(out, value & 0xFFFF);
    PutU16Little(out, value >> 16);
}

inline void PutU32Big(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        PutU8(out, value >> shift);
    }
}

}  // namespace vendrisk
