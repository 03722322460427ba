#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "classes/component.h"
#include "classes/exception.h"
#include "classes/stream.h"

namespace vendrisk {

// Every failure of the HTTP component.
class EIdException : public Exception {
public:
    using Exception::Exception;
};

// The server answered with a status the request does not accept (4xx, 5xx, a redirect that is
// not followed). The message is the status line, e.g. "HTTP/1.1 404 Not Found".
class EIdHTTPProtocolException : public EIdException {
public:
    EIdHTTPProtocolException(int errorCode, std::string statusLine)
        : EIdException(std::move(statusLine)), errorCode_(errorCode) {}
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

enum class TWorkMode { wmRead, wmWrite };
using TWorkBeginEvent =
    std::function<void(TObject* ASender, TWorkMode AWorkMode, std::int64_t AWorkCountMax)>;
using TWorkEvent =
    std::function<void(TObject* ASender, TWorkMode AWorkMode, std::int64_t AWorkCount)>;

enum class TIdHTTPProtocolVersion { pv1_0, pv1_1 };
enum class TIdHTTPOption { hoInProcessAuth, hoKeepOrigProtocol, hoForceEncodeParams };

struct TIdHTTPRequest {
    std::string Accept = "text/html, */*";
    std::string UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    std::int64_t ContentLength = -1;  // -1: no body, no Content-Length header (a GET never has one)
};

// The HTTP client component: blocking GET requests over libcurl on the caller's thread, with work
// events for the bytes of the response, an in-memory cookie store for the component's lifetime,
// and no redirect following.
class TIdHTTP : public TComponent {
public:
    explicit TIdHTTP(TComponent* AOwner);
    ~TIdHTTP() override;

    TIdHTTPRequest Request;
    bool AllowCookies = true;
    bool HandleRedirects = false;
    TIdHTTPProtocolVersion ProtocolVersion = TIdHTTPProtocolVersion::pv1_1;
    int RedirectMaximum = 15;
    // Stored only: blanks, quotes and non-ASCII bytes in an address's path and query are always
    // escaped, as libcurl sends no raw ones.
    std::set<TIdHTTPOption> HTTPOptions{TIdHTTPOption::hoForceEncodeParams};

    // Give up when no connection is made, or no byte moves, for this long.
    std::chrono::milliseconds ConnectTimeout{30'000};
    std::chrono::milliseconds ReadTimeout{60'000};

    TWorkBeginEvent OnWorkBegin;
    // Raised for the bytes that have arrived, at most about 40 times a second, and always for the
    // last bytes of each transfer, so that its last event carries the whole count.
    TWorkEvent OnWork;
    // Called about 40 times a second while a request waits for the server (to connect, for the
    // head, for more bytes) and no work event comes: a window wires it to its message processing
    // so that a silent server does not freeze it. Abort() from inside it ends the request.
    std::function<void()> OnWaiting;

    // GET the address; returns the body byte for byte. Raises EIdException (or a subclass).
    // The body is held in the component's own buffer, reused by the next text fetch (so a large
    // page costs its first-touch page faults once); it stays valid until then.
    const std::string& Get(const std::string& AURL);
    // GET the address into a stream; statuses in AIgnoreReplies do not fail the request.
    void Get(const std::string& AURL, TStream& AResponseContent,
             std::span<const std::int16_t> AIgnoreReplies);
    // Closes the connection that the last request left open; the next request opens a new one.
    // Virtual so that a test can stand in a connection whose close fails.
    virtual void Disconnect();

    // True while a request runs (work events may let a second command in; it is refused).
    bool Busy() const;
    // Ends the running request promptly; it then fails with EIdException.
    void Abort();

    void SetProperty(std::string_view name, const TPropertyValue& value) override;
    void SetEvent(std::string_view name, const std::any& handler) override;

private:
    void RefuseWhileBusy() const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vendrisk
