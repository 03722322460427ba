/*
 * Parses a compiled .res file as a run of entries. Each entry has a data size, a header size, a
 * type and a name, fixed fields, then its data, and every entry starts on a four-byte boundary.
 * ReadId reads a type or name as either a number or ASCII text. ReadResFile checks each entry's
 * sizes against the bytes left before slicing, requires the opening empty entry and leaves it out
 * of the result. Damage throws std::runtime_error, and a field cut off by the end throws
 * std::out_of_range from ReadU16 or ReadU32.
 */
#include "tests/resources/res_file.h"

#include <stdexcept>
#include <utility>

#include "tests/resources/test_files.h"

namespace vendrisk::testing {

namespace {

std::size_t AlignToFour(std::size_t offset) {
    // Rounds up to the next multiple of four: 13 becomes 16, and 16 stays 16.
    return (offset + 3) & ~std::size_t{3};
}

// A type or name field: 0xFFFF and a number, or a zero-terminated UTF-16 text.
ResId ReadId(std::string_view header, std::size_t& offset) {
    // 0xFFFF marks the numeric form, whose number follows in the next two bytes.
    if (ReadU16(header, offset) == 0xFFFF) {
        const std::uint16_t number = ReadU16(header, offset + 2);
        offset += 4;
        return number;
    }
    std::string text;
    for (;;) {
        const std::uint16_t unit = ReadU16(header, offset);
        offset += 2;
        if (unit == 0) {
            return text;
        }
        // Only units below 0x80 are kept, so each UTF-16 unit fits in one char.
        if (unit >= 0x80) {
            throw std::runtime_error("non-ASCII resource name");
        }
        text.push_back(static_cast<char>(unit));
    }
}

}  // namespace

std::vector<ResEntry> ReadResFile(std::string_view bytes) {
    std::vector<ResEntry> entries;
    std::size_t offset = 0;
    bool first = true;
    while (offset < bytes.size()) {
        // Fewer than eight remaining bytes make these reads throw std::out_of_range.
        const std::uint32_t data_size = ReadU32(bytes, offset);
        const std::uint32_t header_size = ReadU32(bytes, offset + 4);
        // The sizes are compared against subtracted remainders so no sum can wrap. Because offset
        // is below the size and the header check comes first, each subtraction stays non-negative.
        if (header_size < 8 || header_size > bytes.size() - offset ||
            data_size > bytes.size() - offset - header_size) {
            throw std::runtime_error("resource entry past the end of the file");
        }
        const std::string_view header = bytes.substr(offset, header_size);
        std::size_t field = 8;
        ResEntry entry;
        entry.type = ReadId(header, field);
        entry.name = ReadId(header, field);
        field = AlignToFour(field);
        // Then: data version (4), memory flags (2), language (2), version (4), characteristics (4).
        if (field + 16 != header_size) {
            throw std::runtime_error("resource header of unexpected size");
        }
        // The language follows the 4-byte data version and the 2-byte memory flags.
        entry.language = ReadU16(header, field + 6);
        entry.data = std::string(bytes.substr(offset + header_size, data_size));
        // If the padding runs past the end, the loop simply stops.
        offset = AlignToFour(offset + header_size + data_size);

        if (first) {
            // Every .res file begins with an empty entry of type 0 and name 0 that marks it as
            // a 32-bit resource file.
            if (data_size != 0 || entry.type != ResId{std::uint16_t{0}} ||
                entry.name != ResId{std::uint16_t{0}}) {
                throw std::runtime_error("not a 32-bit resource file");
            }
            first = false;
            continue;
        }
        entries.push_back(std::move(entry));
    }
    // No entry at all means the input was empty.
    if (first) {
        throw std::runtime_error("empty resource file");
    }
    return entries;
}

}  // namespace vendrisk::testing
