#include "core/scan_page.h"

#include <cstddef>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vendrisk {
namespace {

constexpr std::string_view kAbsoluteToken = "http://";
constexpr std::string_view kHrefToken = " href=\"";
constexpr std::size_t kTokenLength = 7;
// The last eight characters of the page are never examined.
constexpr std::size_t kUnexaminedTail = 8;
constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();

bool IsEndChar(char c) {
    return c == '"' || c == '\'' || c == '<';
}

// 1 for "http://", 2 for ' href="', 0 for neither; seven characters must follow `at`.
int TokenAt(const char* at) {
    const std::string_view here(at, kTokenLength);
    if (here == kAbsoluteToken) {
        return 1;
    }
    if (here == kHrefToken) {
        return 2;
    }
    return 0;
}

// The first examined position from `from` on (below `limit`) where a start token begins, or, when
// `stopAtEnd` is set, an end character stands. Candidates are found sixteen characters at a time by
// the first and last character of each token, then checked in full.
std::size_t FindNextEvent(const char* page, std::size_t from, std::size_t limit, bool stopAtEnd) {
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i h = _mm_set1_epi8('h');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i ends = stopAtEnd ? _mm_set1_epi8(-1) : _mm_setzero_si128();
    // A block of sixteen starting at i reads up to i + 21, inside the page since i + 16 <= limit
    // and limit = L - 8.
    for (; i + 16 <= limit; i += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(page + i));
        const __m128i last =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(page + i + kTokenLength - 1));
        const __m128i absolute =
            _mm_and_si128(_mm_cmpeq_epi8(first, h), _mm_cmpeq_epi8(last, slash));
        const __m128i href =
            _mm_and_si128(_mm_cmpeq_epi8(first, space), _mm_cmpeq_epi8(last, quote));
        const __m128i end = _mm_and_si128(
            ends, _mm_or_si128(
                      _mm_or_si128(_mm_cmpeq_epi8(first, quote), _mm_cmpeq_epi8(first, apostrophe)),
                      _mm_cmpeq_epi8(first, less)));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(absolute, href), end)));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if ((stopAtEnd && IsEndChar(page[at])) || TokenAt(page + at) != 0) {
                return at;
            }
            mask &= mask - 1;
        }
    }
#endif
    for (; i < limit; ++i) {
        if ((stopAtEnd && IsEndChar(page[i])) || TokenAt(page + i) != 0) {
            return i;
        }
    }
    return kNotFound;
}

std::int32_t ProgressPosition(std::size_t tokenStart) {
    // 1-based position of the token's last character; a page longer than the 32-bit range
    // reports the largest position from there on.
    const std::size_t position = tokenStart + kTokenLength;
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(position < kMax ? position : kMax);
}

}  // namespace

void ScanPage(std::string_view pageText, const TLinkReceiver& onLink,
              const TProgressReceiver& onProgress) {
    if (pageText.size() <= kUnexaminedTail) {
        return;
    }
    const char* page = pageText.data();
    const std::size_t limit = pageText.size() - kUnexaminedTail;  // examined: [0, limit)

    bool inLink = false;
    std::size_t linkStart = 0;
    std::size_t i = 0;
    while (i < limit) {
        const std::size_t at = FindNextEvent(page, i, limit, inLink);
        if (at == kNotFound) {
            break;  // an unfinished link is dropped
        }
        if (inLink && IsEndChar(page[at])) {
            inLink = false;
            if (onLink) {
                onLink(pageText.substr(linkStart, at - linkStart));
            }
            i = at + 1;
            continue;
        }
        // A start token, also inside a link, where it drops what was collected. The link is the
        // page text from "http://" on, or from the first character after the href token.
        inLink = true;
        linkStart = TokenAt(page + at) == 1 ? at : at + kTokenLength;
        if (onProgress) {
            onProgress(ProgressPosition(at));
        }
        i = at + kTokenLength;
    }
}

}  // namespace vendrisk
