/*
 * Checks an address typed by the user and rebuilds it for libcurl. The scheme must be http or
 * https followed by "//". The host part is copied unchanged, while the path and query are escaped.
 * libcurl then parses the result to find the host and port, which go into the message text.
 */
#include "http/address.h"

#include <curl/curl.h>

#include <memory>

#include "classes/text_compare.h"
#include "http/control_character.h"
#include "http/id_http.h"

namespace vendrisk {

namespace {

// The first character must be a letter; later ones may also be digits, "+", "-" or ".".
bool IsSchemeChar(char c, bool first) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Escapes what a URL may not carry as it stands; keeps existing escapes.
std::string EscapeUnsafe(std::string_view part) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kUnsafe = " \"<>\\^`{|}";
    std::string escaped;
    escaped.reserve(part.size());
    for (char c : part) {
        auto byte = static_cast<unsigned char>(c);
        // Listed characters and bytes of 0x80 or above become "%" plus two uppercase hex digits: a
        // space becomes "%20" and byte 0xC3 becomes "%C3". "%" is not in the list, so existing
        // escapes pass through unchanged.
        if (byte >= 0x80 || kUnsafe.find(c) != std::string_view::npos) {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};

}  // namespace

HttpAddress PrepareAddress(std::string_view text) {
    if (text.empty()) {
        throw EIdException("No address to fetch");
    }
    if (HasControlCharacter(text)) {
        throw EIdException("The address contains a control character");
    }
    std::size_t colon = 0;
    while (colon < text.size() && IsSchemeChar(text[colon], colon == 0)) {
        ++colon;
    }
    // "host:8080/page" has no scheme either.
    const bool portFollows =
        colon + 1 < text.size() && text[colon + 1] >= '0' && text[colon + 1] <= '9';
    // Some traces: "example.com/x" stops at "/", so no ":" follows and it is refused.
    // "host:8080/page" stops at ":" but a digit follows, so it is refused too.
    if (colon == 0 || colon == text.size() || text[colon] != ':' || portFollows) {
        throw EIdException("Not an http or https address: " + std::string(text.substr(0, 200)));
    }
    std::string_view scheme = text.substr(0, colon);
    if (!SameText(scheme, "http") && !SameText(scheme, "https")) {
        throw EIdException("Unsupported protocol \"" + std::string(scheme.substr(0, 40)) +
                           "\": only http and https addresses can be fetched");
    }
    // Here colon is less than the text's size, and substr clamps its length, so "http:" with
    // nothing after it simply compares unequal.
    if (text.substr(colon + 1, 2) != "//") {
        throw EIdException("Invalid address: " + std::string(text.substr(0, 200)));
    }
    std::string_view rest = text.substr(colon + 3);
    rest = rest.substr(0, rest.find('#'));  // the fragment never goes to the server
    // Everything up to the first "/" or "?" is the authority and is kept unescaped. With neither
    // character present, the URL is just the scheme and the authority.
    std::size_t pathStart = rest.find_first_of("/?");
    std::string url =
        std::string(text.substr(0, colon + 3)) + std::string(rest.substr(0, pathStart));
    if (pathStart != std::string_view::npos) {
        url += EscapeUnsafe(rest.substr(pathStart));
    }

    // A null handle is treated as running out of memory.
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed) {
        throw std::bad_alloc();
    }
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        throw EIdException("Invalid address: " + std::string(text.substr(0, 200)));
    }
    std::unique_ptr<char, CurlStringDeleter> hostHolder(host);
    curl_url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
    std::unique_ptr<char, CurlStringDeleter> portHolder(port);
    return HttpAddress{std::move(url), std::string(host) + ":" + (port != nullptr ? port : "")};
}

}  // namespace vendrisk
