#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "classes/unique_fd.h"

namespace vendrisk::loopback {

// How a scripted answer marks the end of its body.
enum class Framing {
    ContentLength,   // "Content-Length: N"
    Chunked,         // "Transfer-Encoding: chunked", split into chunks of `chunkSize`
    CloseDelimited,  // neither header; the server closes the connection after the body
};

// One step of a raw answer, for answers no well-behaved server would give.
struct RawStep {
    enum class Kind { Send, Pause, Stall, Close, Reset };
    Kind kind = Kind::Send;
    std::string bytes;                  // Send
    std::chrono::milliseconds pause{};  // Pause

    static RawStep Send(std::string bytes) { return {Kind::Send, std::move(bytes), {}}; }
    static RawStep Pause(std::chrono::milliseconds ms) { return {Kind::Pause, {}, ms}; }
    // Sends nothing more until the client hangs up or the server stops.
    static RawStep Stall() { return {Kind::Stall, {}, {}}; }
    static RawStep Close() { return {Kind::Close, {}, {}}; }
    // Closes with a TCP reset instead of an orderly close.
    static RawStep Reset() { return {Kind::Reset, {}, {}}; }
};

// The scripted answer to one route.
struct Response {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;  // sent besides the framing header
    std::string body;
    Framing framing = Framing::ContentLength;
    std::size_t chunkSize = 0;        // Chunked: bytes per chunk; 0 sends the body as one chunk
    std::int64_t generatedSize = -1;  // >= 0: the body is that many PatternByte()s, made on the fly
    std::vector<RawStep> raw;         // not empty: these steps replace everything above, then close

    static Response Ok(std::string body, std::string contentType = "text/html");
    static Response Status(int status, std::string reason, std::string body = {});
    // A body of `size` PatternByte()s that is never held in memory (for large transfers).
    static Response Generated(std::int64_t size, Framing framing = Framing::ContentLength);
    static Response Raw(std::vector<RawStep> steps);

    Response& Header(std::string name, std::string value);
    Response& Chunked(std::size_t bytesPerChunk = 0);
    Response& CloseDelimited();
};

// Byte `offset` of a generated body: a pattern that does not repeat at any power of two.
char PatternByte(std::int64_t offset);

// One request as the server received it.
struct RecordedRequest {
    int connection = 0;  // 1-based number of the TCP connection it came on
    std::string head;    // raw bytes from the request line to the blank line, inclusive
    std::string method;
    std::string target;
    std::string version;  // "HTTP/1.1"

    // The value of the first header of that name (ASCII case ignored), without surrounding blanks.
    std::optional<std::string> Header(std::string_view name) const;
    int HeaderCount(std::string_view name) const;
};

// An HTTP/1.1 server on 127.0.0.1 with an ephemeral port, answering each request from a route
// table. Starts listening in the constructor; the destructor stops it and joins every thread.
// Keeps connections alive unless the answer is close-delimited, raw, or says "Connection: close".
// Paths with no route get "404 Not Found". Thread-safe.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Answers requests for `path` with `response`. The request target is matched exactly first,
    // then without its query.
    void Route(std::string path, Response response);

    std::uint16_t Port() const { return port_; }
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT"
    std::string Url(std::string_view path) const { return BaseUrl() + std::string(path); }

    std::vector<RecordedRequest> Requests() const;
    int ConnectionCount() const;

private:
    enum class Next { KeepOpen, Close, AlreadyClosed };

    void AcceptLoop();
    void Serve(int fd, int connection);
    Next Answer(int fd, const RecordedRequest& request);
    std::optional<Response> Lookup(const std::string& target) const;

    // Closed after the destructor's body has joined every thread, or when the constructor fails.
    UniqueFd listenFd_;
    UniqueFd wakeRead_;  // a pipe that wakes every blocked thread when the server stops
    UniqueFd wakeWrite_;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::map<std::string, Response, std::less<>> routes_;
    std::vector<RecordedRequest> requests_;
    int connections_ = 0;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace vendrisk::loopback
