/*
 * Grows key buffers that many keys share, and writes Windows-1252 text case-folded through the
 * kAnsiFold byte table, either appended to a buffer or as a new string.
 */
#include "text/collation.h"

#include <algorithm>
#include <array>

namespace vendrisk {

void ReserveMore(std::pmr::string& buffer, std::size_t extra) {
    const std::size_t needed = buffer.size() + extra;
    if (needed > buffer.capacity()) {
        // Doubling keeps many small appends to one buffer cheap; a request larger than double is
        // met exactly.
        buffer.reserve(std::max(needed, 2 * buffer.capacity()));
    }
}

void AppendFoldedAnsiCase(std::string_view ansi, std::pmr::string& out) {
    ReserveMore(out, ansi.size());
    const std::size_t from = out.size();
    // The buffer is sized first so each byte can be written in place.
    out.resize(from + ansi.size());
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        out[from + i] = static_cast<char>(detail::kAnsiFold[static_cast<unsigned char>(ansi[i])]);
    }
}

std::string FoldAnsiCase(std::string_view ansi) {
    std::string folded(ansi.size(), '\0');
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        folded[i] = static_cast<char>(detail::kAnsiFold[static_cast<unsigned char>(ansi[i])]);
    }
    return folded;
}

}  // namespace vendrisk
