#pragma once

#include <curl/curl.h>

#include <string>

#include "http/id_http.h"

namespace vendrisk {

// libcurl's name of an option ("CURLOPT_BUFFERSIZE"), for messages.
std::string CurlOptionName(CURLoption option);

// Sets an option of a libcurl handle; an option the library refuses (too old a libcurl, a value out
// of range, no memory) fails the request with a message naming it instead of being ignored.
template <typename Value>
void SetOption(CURL* easy, CURLoption option, Value value) {
    const CURLcode code = curl_easy_setopt(easy, option, value);
    if (code != CURLE_OK) {
        throw EIdException("The HTTP library refused the setting " + CurlOptionName(option) + " (" +
                           curl_easy_strerror(code) + ")");
    }
}

}  // namespace vendrisk
