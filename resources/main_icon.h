#pragma once

#include <array>
#include <string_view>

namespace vendrisk {

// The application icon, a complete ICO file of 24,926 bytes, in the fifteen pieces that its
// registration as "MAINICON" / "ICO" joins in order. The bytes are drawn at build time.
std::array<std::string_view, 15> MainIconPieces();

}  // namespace vendrisk
