#include "tools/icon/pieces_source.h"

#include <numeric>
#include <stdexcept>

namespace vendrisk {

namespace {

constexpr std::size_t kBytesPerLine = 24;

// Every byte as a three-digit octal escape: an escape of fixed length never swallows the
// character after it, and the source stays plain ASCII.
void AppendLiteralLines(std::string& out, std::string_view bytes) {
    for (std::size_t start = 0; start < bytes.size(); start += kBytesPerLine) {
        out += "        \"";
        const std::string_view line = bytes.substr(start, kBytesPerLine);
        for (const char ch : line) {
            const auto byte = static_cast<unsigned char>(ch);
            out += '\\';
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        }
        out += '"';
        if (start + kBytesPerLine >= bytes.size()) {
            out += "sv";
        }
        out += '\n';
    }
}

}  // namespace

std::string PiecesSource(std::string_view bytes, std::span<const std::size_t> sizes,
                         std::string_view name, std::string_view header) {
    if (std::accumulate(sizes.begin(), sizes.end(), std::size_t{0}) != bytes.size()) {
        throw std::invalid_argument("the piece sizes do not add up to the data's size");
    }
    std::string out;
    out += "// Generated at build time by icon_generator; do not edit.\n";
    out += "#include \"";
    out += header;
    out +=
        "\"\n\nnamespace vendrisk {\n\nnamespace {\n\nusing namespace "
        "std::string_view_literals;\n\n";
    out += "constexpr std::array<std::string_view, " + std::to_string(sizes.size()) +
           "> kPieces = {\n";
    std::size_t offset = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        out +=
            "    // piece " + std::to_string(i + 1) + ": " + std::to_string(sizes[i]) + " bytes\n";
        if (sizes[i] == 0) {
            out += "        \"\"sv";
        } else {
            AppendLiteralLines(out, bytes.substr(offset, sizes[i]));
            out.pop_back();
        }
        out += i + 1 < sizes.size() ? ",\n" : "\n";
        offset += sizes[i];
    }
    out += "};\n\n}  // namespace\n\n";
    out += "std::array<std::string_view, " + std::to_string(sizes.size()) + "> ";
    out += name;
    out += "() { return kPieces; }\n\n}  // namespace vendrisk\n";
    return out;
}

}  // namespace vendrisk
