#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace vendrisk {

// Takes each completed link as the page's own bytes; the view points into the page and lives
// until the call returns.
using TLinkReceiver = std::function<void(std::string_view link)>;
// Takes the 1-based position of the last character of each start token met.
using TProgressReceiver = std::function<void(std::int32_t position)>;

// Walks the page once and reports the links that start at "http://" or at ' href="' and end
// before the next '"', '\'' or '<'. Positions 1 to L-8 are examined and no others; a start token
// met inside a link starts the link again. Failures of a receiver pass through unchanged.
//
// The page is the fetched body in the ANSI code page. Each of its bytes is one character of the
// page text, and every character the walk looks for is ASCII, so positions, tokens and links are
// those of the 16-bit text without converting it.
void ScanPage(std::string_view page, const TLinkReceiver& onLink,
              const TProgressReceiver& onProgress);

}  // namespace vendrisk
