/*
 * Converts between bytes and 16-bit characters: bytes 0x00–0x7F and 0xA0–0xFF keep their value,
 * and bytes 0x80–0x9F go through a 32-entry table. The reverse direction searches that table and
 * gives '?' for any character it cannot map back.
 */
#include "text/ansi_codepage.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vendrisk {
namespace {

// Bytes 0x80 to 0x9F; the rest of the code page is the identity (ASCII and Latin-1).
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// For example, 0x80 reads table entry 0 and gives 0x20AC, while 0x41 gives 0x0041 unchanged.
constexpr char16_t ByteToWide(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : char16_t{b};
}

constexpr char kDefaultChar = '?';

char WideToByte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<char>(c);
    }
    // A linear search over the 32 entries. For example, 0x2122 sits at index 25 and gives byte
    // 0x99.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c) {
            return static_cast<char>(0x80 + i);
        }
    }
    return kDefaultChar;
}

}  // namespace

std::u16string AnsiToWide(std::string_view ansi) {
    // The output has exactly one character per input byte, so it is sized up front and filled by
    // the buffer overload.
    std::u16string wide(ansi.size(), u'\0');
    AnsiToWide(ansi, wide.data());
    return wide;
}

void AnsiToWide(std::string_view ansi, char16_t* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(ansi.data());
    std::size_t i = 0;
#if defined(__SSE2__)
    // Pages are mostly ASCII: widen 16 bytes at a time while no high byte shows up.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= ansi.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // The movemask gathers each byte's top bit, so zero means all 16 bytes are ASCII and
        // widening is plain zero-extension.
        if (_mm_movemask_epi8(bytes) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8),
                             _mm_unpackhi_epi8(bytes, zero));
        } else {
            // If any byte in the block is high, the whole block falls back to the table one byte
            // at a time.
            for (std::size_t k = i; k < i + 16; ++k) {
                out[k] = ByteToWide(in[k]);
            }
        }
    }
#endif
    // This loop handles the last bytes that do not fill a 16-byte block, or the whole input when
    // SSE2 is not available.
    for (; i < ansi.size(); ++i) {
        out[i] = ByteToWide(in[i]);
    }
}

std::string WideToAnsi(std::u16string_view wide) {
    std::string ansi(wide.size(), '\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        ansi[i] = WideToByte(wide[i]);
    }
    return ansi;
}

}  // namespace vendrisk
