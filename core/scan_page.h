#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace vendrisk {

// Takes each completed link; the view points into the page text and lives until the call returns.
using TLinkReceiver = std::function<void(std::u16string_view link)>;
// Takes the 1-based position of the last character of each start token met.
using TProgressReceiver = std::function<void(std::int32_t position)>;

// Walks the page once and reports the links that start at "http://" or at ' href="' and end
// before the next '"', '\'' or '<'. Positions 1 to L-8 are examined and no others; a start token
// met inside a link starts the link again. Failures of a receiver pass through unchanged.
void ScanPage(std::u16string_view pageText, const TLinkReceiver& onLink,
              const TProgressReceiver& onProgress);

}  // namespace vendrisk
