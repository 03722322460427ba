#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vendrisk {

// The percentage `count` / `total` * 100 with two decimals, a value exactly halfway going up
// (away from zero), the given decimal separator and " %": "25.00 %". `total` must not be 0.
std::string FormatPercentage(std::int64_t count, std::int64_t total,
                             std::string_view decimalSeparator);

// The download panel's progress line: "a.zip 1024KB of 4096KB  25.00 %". The counts are bytes as
// the transfer delivers them; they are shown in whole kilobytes (1024 bytes, rounded down) so that
// the "KB" labels are true, while the percentage uses the exact byte counts. A total of 0 means the
// size is unknown: the line then shows the name and the count alone ("a.zip 12KB").
std::string ProgressText(std::string_view fileName, std::int64_t workCount,
                         std::int64_t totalWorkCount, std::string_view decimalSeparator);

// The user's decimal separator, read from the system locale on first use and kept for the run;
// "." when the locale's separator is not a single character.
const std::string& UserDecimalSeparator();

}  // namespace vendrisk
