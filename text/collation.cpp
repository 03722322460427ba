#include "text/collation.h"

#include <algorithm>
#include <array>

namespace vendrisk {
namespace {

constexpr unsigned char FoldByte(unsigned char b) {
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
        return static_cast<unsigned char>(b + 0x20);
    }
    switch (b) {
        case 0x8A:  // Š
        case 0x8C:  // Œ
        case 0x8E:  // Ž
            return static_cast<unsigned char>(b + 0x10);
        case 0x9F:  // Ÿ
            return 0xFF;
        default:
            return b;
    }
}

constexpr std::array<unsigned char, 256> kFold = [] {
    std::array<unsigned char, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        table[b] = FoldByte(static_cast<unsigned char>(b));
    }
    return table;
}();

}  // namespace

unsigned char FoldAnsiCase(unsigned char byte) {
    return kFold[byte];
}

void ReserveMore(std::pmr::string& buffer, std::size_t extra) {
    const std::size_t needed = buffer.size() + extra;
    if (needed > buffer.capacity()) {
        buffer.reserve(std::max(needed, 2 * buffer.capacity()));
    }
}

void AppendFoldedAnsiCase(std::string_view ansi, std::pmr::string& out) {
    ReserveMore(out, ansi.size());
    const std::size_t from = out.size();
    out.resize(from + ansi.size());
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        out[from + i] = static_cast<char>(kFold[static_cast<unsigned char>(ansi[i])]);
    }
}

std::string FoldAnsiCase(std::string_view ansi) {
    std::string folded(ansi.size(), '\0');
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        folded[i] = static_cast<char>(kFold[static_cast<unsigned char>(ansi[i])]);
    }
    return folded;
}

}  // namespace vendrisk
