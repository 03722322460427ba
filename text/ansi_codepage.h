#pragma once

#include <string>
#include <string_view>

namespace vendrisk {

// The system's ANSI code page: Windows-1252, a fixed single-byte code page.

// Every byte maps to one 16-bit character. The five bytes the code page leaves unassigned (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same value, so any byte string
// survives the round trip unchanged, UTF-8 included.
std::u16string AnsiToWide(std::string_view ansi);
// The same into a buffer of ansi.size() characters.
void AnsiToWide(std::string_view ansi, char16_t* out);

// One byte per 16-bit character; a character the code page cannot represent exactly becomes '?'
// (no best-fit look-alike).
std::string WideToAnsi(std::u16string_view wide);

}  // namespace vendrisk
