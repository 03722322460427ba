#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vendrisk::testing {

// One receiver call of a walk: a progress position or a link.
using ScanEvent = std::variant<std::int32_t, std::u16string>;

// The walk done the slow way, one examined character after the other with 1-based positions,
// to check the fast scanner against.
inline std::vector<ScanEvent> LiteralScan(std::u16string_view page) {
    std::vector<ScanEvent> events;
    const auto length = static_cast<std::int32_t>(page.size());
    const auto at = [&](std::int32_t position) {
        return page[static_cast<std::size_t>(position - 1)];
    };
    const auto tokenAt = [&](std::int32_t position, std::u16string_view token) {
        return page.substr(static_cast<std::size_t>(position - 1), 7) == token;
    };
    bool inLink = false;
    std::u16string link;
    for (std::int32_t position = 1; position <= length - 8; ++position) {
        const char16_t c = at(position);
        if (inLink && (c == u'"' || c == u'\'' || c == u'<')) {
            events.emplace_back(link);
            inLink = false;
        } else if (inLink) {
            link += c;
        }
        if (tokenAt(position, u"http://")) {
            inLink = true;
            link = u"http://";
            position += 6;
            events.emplace_back(position);
        } else if (tokenAt(position, u" href=\"")) {
            inLink = true;
            link.clear();
            position += 6;
            events.emplace_back(position);
        }
    }
    return events;
}

}  // namespace vendrisk::testing
