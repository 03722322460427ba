#pragma once

#include <string>
#include <string_view>

namespace vendrisk {

// An address checked and put into the form libcurl sends.
struct HttpAddress {
    std::string url;       // scheme, host, path and query; characters a URL may not hold escaped
    std::string hostPort;  // "example.com:80", for messages
};

// Accepts only http and https addresses, refuses control characters (so nothing can be smuggled
// into the request), escapes blanks, quotes and non-ASCII bytes in the path and query as
// browsers do, and drops the fragment. Raises EIdException with a message for the user.
HttpAddress PrepareAddress(std::string_view text);

}  // namespace vendrisk
