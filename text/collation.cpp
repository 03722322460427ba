#include "text/collation.h"

namespace vendrisk {
namespace {

unsigned char FoldByte(unsigned char b) {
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

}  // namespace

std::string FoldAnsiCase(std::string_view ansi) {
    std::string folded(ansi);
    for (char& c : folded) {
        c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
    }
    return folded;
}

std::string CaseFoldCollation::SortKey(std::string_view ansiEntry) const {
    return FoldAnsiCase(ansiEntry);
}

}  // namespace vendrisk
