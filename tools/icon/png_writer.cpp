/*
 * Builds a PNG file in memory from the canvas. EncodePng packs the header fields and the RGBA
 * rows, Stored wraps the rows in a zlib stream without compression, and PutChunk frames each part
 * with its length and CRC. Both checksums are computed here, so nothing beyond the byte helpers is
 * needed.
 */
#include "tools/icon/png_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "tools/icon/byte_output.h"

namespace vendrisk {

namespace {

// The largest block a stored deflate block can hold.
constexpr std::size_t kStoredBlockMax = 65535;

std::uint32_t Crc32(std::string_view bytes) {
    // The table is built once, on the first call, and holds the result of the eight shift-and-xor
    // steps for each byte value, so the loop below takes one lookup per byte.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char b : bytes) {
        crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(std::string_view bytes) {
    constexpr std::uint32_t kModulus = 65521;
    std::uint32_t a = 1, b = 0;
    for (char c : bytes) {
        // Both sums are reduced at every byte, so neither can overflow before b is shifted above
        // a.
        a = (a + static_cast<unsigned char>(c)) % kModulus;
        b = (b + a) % kModulus;
    }
    return b << 16 | a;
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::string& out, std::string_view type, std::string_view data) {
    // The length field counts only the data, while the CRC covers the type as well, so type and
    // data are joined first.
    PutU32Big(out, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed.append(data);
    out.append(typed);
    PutU32Big(out, Crc32(typed));
}

// A zlib stream of stored deflate blocks.
std::string Stored(std::string_view raw) {
    std::string out;
    PutU8(out, 0x78);  // deflate, 32 KiB window
    PutU8(out, 0x01);  // no preset dictionary; the header's check bits
    std::size_t at = 0;
    // A do-while, so that empty input still yields one final block of size zero. For 70000 bytes
    // it writes a block of 65535, then one of 4465 marked last.
    do {
        const std::size_t size = std::min(kStoredBlockMax, raw.size() - at);
        const bool last = at + size == raw.size();
        PutU8(out, last ? 1 : 0);
        PutU16Little(out, static_cast<unsigned>(size));
        PutU16Little(out, static_cast<unsigned>(~size & 0xFFFF));
        out.append(raw.substr(at, size));
        at += size;
    } while (at < raw.size());
    PutU32Big(out, Adler32(raw));
    return out;
}

unsigned Byte(double channel) {
    // Clamped before scaling, so out-of-range channels saturate; 0.5 gives 127.5, rounded to 128.
    return static_cast<unsigned>(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
}

}  // namespace

std::string EncodePng(const Canvas& picture) {
    std::string header;
    PutU32Big(header, static_cast<std::uint32_t>(picture.Width()));
    PutU32Big(header, static_cast<std::uint32_t>(picture.Height()));
    PutU8(header, 8);  // bits per channel
    PutU8(header, 6);  // colour type: RGBA
    PutU8(header, 0);  // compression: deflate
    PutU8(header, 0);  // filtering: adaptive
    PutU8(header, 0);  // no interlace

    std::string rows;
    for (int y = 0; y < picture.Height(); ++y) {
        // Each row is a filter byte plus four bytes per pixel, so a row 16 pixels wide takes 65
        // bytes.
        PutU8(rows, 0);  // this row unfiltered
        for (int x = 0; x < picture.Width(); ++x) {
            const Cover cover = picture.CoverAt(x, y);
            PutU8(rows, Byte(cover.colour.red));
            PutU8(rows, Byte(cover.colour.green));
            PutU8(rows, Byte(cover.colour.blue));
            PutU8(rows, Byte(cover.share));
        }
    }

    std::string out("\x89PNG\r\n\x1A\n", 8);
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", Stored(rows));
    PutChunk(out, "IEND", "");
    return out;
}

}  // namespace vendrisk
