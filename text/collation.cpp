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

void AppendFoldedAnsiCase(std::string_view ansi, std::string& out) {
    for (const char c : ansi) {
        out += static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
    }
}

std::string FoldAnsiCase(std::string_view ansi) {
    std::string folded;
    folded.reserve(ansi.size());
    AppendFoldedAnsiCase(ansi, folded);
    return folded;
}

std::string CaseFoldCollation::SortKey(std::string_view ansiEntry) const {
    return FoldAnsiCase(ansiEntry);
}

}  // namespace vendrisk
