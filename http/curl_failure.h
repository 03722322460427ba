#pragma once

#include <curl/curl.h>

#include <string>

namespace vendrisk {

// What a failed libcurl request was about, for the message.
struct CurlFailureContext {
    std::string hostPort;     // "example.com:80"
    bool connected = false;   // a connection had been made
    long osError = 0;         // errno of the failing socket call, 0 when unknown
    const char* detail = "";  // libcurl's own error text, may be empty
};

// Raises the failure for a libcurl result in words a user can act on: EIdException in general,
// std::bad_alloc when memory ran out.
[[noreturn]] void RaiseCurlFailure(CURLcode code, const CurlFailureContext& context);

}  // namespace vendrisk
