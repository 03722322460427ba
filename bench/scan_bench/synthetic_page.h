#pragma once

#include <cstddef>
#include <string>

namespace vendrisk::bench {

// An HTML-like page of about `bytes` bytes with a link about every 200 bytes: absolute addresses
// in the text, absolute and relative href values, earlier links again in another letter case,
// and links holding UTF-8 text. The same size always gives the same page.
std::string SyntheticPage(std::size_t bytes);

// A page of about `bytes` bytes that is almost all one link: an href value of letters, digits and
// slashes.
std::string OneLinkPage(std::size_t bytes);

}  // namespace vendrisk::bench
