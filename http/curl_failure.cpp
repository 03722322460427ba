/*
 * Turns a failed libcurl result into an exception a user can act on. Running out of memory becomes
 * std::bad_alloc. Every other code becomes an EIdException whose message Describe builds from the
 * code and the context: the host and port, whether a connection had been made, and the errno of
 * the socket call. libcurl's detail text is added in parentheses where the generic wording needs
 * it.
 */
#include "http/curl_failure.h"

#include <cerrno>
#include <new>

#include "http/id_http.h"

namespace vendrisk {

namespace {

// For example, "Could not connect to h:80" with the detail "timeout" becomes "Could not connect to
// h:80 (timeout)". A null or empty detail leaves the message unchanged.
std::string WithDetail(std::string message, const char* detail) {
    if (detail != nullptr && *detail != '\0') {
        message += " (";
        message += detail;
        message += ")";
    }
    return message;
}

std::string Describe(CURLcode code, const CurlFailureContext& c) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST: {
            // The text is cut at the last ":", so "example.com:443" becomes "example.com". If
            // there is no colon, rfind returns npos and the whole string is kept.
            std::string host = c.hostPort.substr(0, c.hostPort.rfind(':'));
            return "Unknown host: " + host;
        }
        case CURLE_COULDNT_CONNECT:
            // The errno separates a refusal from an unreachable host. Any other value, including 0
            // for unknown, gets the generic message with libcurl's detail.
            switch (c.osError) {
                case ECONNREFUSED:
                    return "Connection refused by " + c.hostPort;
                case ENETUNREACH:
                case EHOSTUNREACH:
                    return "Host unreachable: " + c.hostPort;
                default:
                    return WithDetail("Could not connect to " + c.hostPort, c.detail);
            }
        case CURLE_OPERATION_TIMEDOUT:
            // Whether the connection had been made decides between a read timeout and a connect
            // timeout.
            return c.connected ? "Read timed out: " + c.hostPort + " stopped sending"
                               : "Connection to " + c.hostPort + " timed out";
        case CURLE_GOT_NOTHING:
            return "The server " + c.hostPort + " closed the connection without answering";
        case CURLE_PARTIAL_FILE:
            return "The connection closed before the whole answer had arrived";
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return c.osError == ECONNRESET
                       ? "Connection reset by " + c.hostPort
                       : WithDetail("Connection to " + c.hostPort + " lost", c.detail);
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_UNSUPPORTED_PROTOCOL:  // schemes are checked before; this is an HTTP/0.9 answer
        case CURLE_BAD_CONTENT_ENCODING:
            return WithDetail("The server sent a malformed answer", c.detail);
        case CURLE_TOO_MANY_REDIRECTS:
            return "Too many redirects";
        case CURLE_PEER_FAILED_VERIFICATION:
            return WithDetail("The certificate of " + c.hostPort + " could not be verified",
                              c.detail);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_USE_SSL_FAILED:
            return WithDetail("Secure connection to " + c.hostPort + " failed", c.detail);
        case CURLE_URL_MALFORMAT:
            return "Invalid address";
        default:
            // Codes without their own wording fall back to libcurl's standard text for the code.
            return WithDetail(std::string("The transfer failed: ") + curl_easy_strerror(code),
                              c.detail);
    }
}

}  // namespace

void RaiseCurlFailure(CURLcode code, const CurlFailureContext& context) {
    if (code == CURLE_OUT_OF_MEMORY) {
        throw std::bad_alloc();
    }
    throw EIdException(Describe(code, context));
}

}  // namespace vendrisk
