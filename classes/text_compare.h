#pragma once

#include <cstddef>
#include <string_view>

namespace vendrisk {

// Names of components, classes, properties, handlers and resources compare with ASCII letters
// without case and every other byte as it stands. This is the one comparison of such names:
// equality, and the order of the maps that are looked up by name.

// Below zero, zero or above zero as `a` comes before, equals or comes after `b`.
constexpr int CompareText(std::string_view a, std::string_view b) {
    auto fold = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : int{u};
    };
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (const int d = fold(a[i]) - fold(b[i]); d != 0) {
            return d;
        }
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

constexpr bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

// The order of maps keyed by name; transparent, so a lookup takes any string view.
struct TextLess {
    using is_transparent = void;
    constexpr bool operator()(std::string_view a, std::string_view b) const {
        return CompareText(a, b) < 0;
    }
};

}  // namespace vendrisk
