/*
 * Names a libcurl option for messages, from libcurl's option table, or by number when the table
 * lacks it.
 */
#include "http/curl_option.h"

namespace vendrisk {

std::string CurlOptionName(CURLoption option) {
    if (const curl_easyoption* known = curl_easy_option_by_id(option)) {
        return std::string("CURLOPT_") + known->name;
    }
    return "number " + std::to_string(static_cast<int>(option));
}

}  // namespace vendrisk
