/*
 * Runs a threaded HTTP/1.1 test server on the loopback interface. The constructor binds an
 * ephemeral port and starts an acceptor thread, which starts one worker thread per accepted
 * connection. Each worker reads request heads up to the blank line and records them under the
 * mutex. It then looks the target up in the route table and writes the scripted answer with
 * Content-Length, chunked or close-delimited framing, or plays a raw step script. Every blocking
 * wait also polls the read end of a wake pipe, so one byte written by the destructor makes the
 * acceptor and the workers return before they are joined.
 */
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace vendrisk::loopback {

namespace {

// PatternByte is offset modulo this period, so byte values run 0 to 250 and repeat every 251
// bytes.
constexpr std::int64_t kPatternPeriod = 251;  // prime, so no power-of-two shift matches
// Serve gives up and closes the connection once this many bytes are buffered without a complete
// head.
constexpr std::size_t kMaxHead = 1 << 20;

// The generated pattern, long enough to send large slices from any phase of it.
const std::string& PatternBlock() {
    // Built once, on first use, by thread-safe static initialization: 251 × 4096 bytes. Its length
    // is a whole number of periods, so byte i of the block equals PatternByte(i). Any offset can
    // therefore start at block index offset % 251 and still have at least 250 × 4096 bytes ahead.
    static const std::string block = [] {
        std::string b(static_cast<std::size_t>(kPatternPeriod) * 4096, '\0');
        for (std::size_t i = 0; i < b.size(); ++i) {
            b[i] = PatternByte(static_cast<std::int64_t>(i));
        }
        return b;
    }();
    return block;
}

// ASCII-only case folding: adding 32 maps 'A'..'Z' to 'a'..'z', and every other byte must match
// exactly. The four-iterator std::equal also makes strings of different lengths compare unequal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

// Only spaces and tabs are stripped, from both ends; CR and other whitespace stay.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Calls `visit(name, value)` for each header line of a head (request or response).
template <typename Visit>
void ForEachHeader(std::string_view head, Visit visit) {
    // Skips the first line, which is the request or status line. Each pass takes the text between
    // one CRLF and the next, and stops at the empty line that ends the head or when no further
    // CRLF follows. Lines without a colon are skipped, and duplicate names are each visited in
    // order.
    std::size_t pos = head.find("\r\n");
    while (pos != std::string_view::npos) {
        pos += 2;
        std::size_t end = head.find("\r\n", pos);
        if (end == std::string_view::npos || end == pos) {
            break;
        }
        std::string_view line = head.substr(pos, end - pos);
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            visit(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        pos = end;
    }
}

// Result of WaitFor; Stopped takes precedence over Ready when the wake pipe and the fd are both
// readable.
enum class Wait { Ready, Stopped, Timeout };

// Waits for `events` on `fd` (none when fd < 0), for the stop signal, or for `timeoutMs`.
Wait WaitFor(int fd, short events, int wakeFd, int timeoutMs) {
    // The wake pipe sits at index 0, so a poll count of 1 watches it alone when fd is negative. A
    // poll error other than EINTR is reported as Stopped. The pipe is never drained, so after the
    // stop byte every later call returns Stopped at once.
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, events, 0}};
    for (;;) {
        int n = ::poll(fds, fd >= 0 ? 2 : 1, timeoutMs);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || (fds[0].revents & POLLIN) != 0) {
            return Wait::Stopped;
        }
        // n == 0 means the timeout expired; with timeoutMs of -1 this cannot happen.
        return n == 0 ? Wait::Timeout : Wait::Ready;
    }
}

// Writes every byte to a non-blocking socket, waiting for POLLOUT whenever the kernel buffer is
// full. MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. It returns
// false on any other error, on a zero-byte send, or when the wait reports a stop.
bool SendAll(int fd, int wakeFd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (WaitFor(fd, POLLOUT, wakeFd, -1) != Wait::Ready) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool SendAll(int fd, int wakeFd, std::string_view bytes) {
    return SendAll(fd, wakeFd, bytes.data(), bytes.size());
}

// Sends bytes [offset, offset + size) of the response body.
bool SendBody(int fd, int wakeFd, const Response& response, std::int64_t offset,
              std::int64_t size) {
    // A negative generatedSize selects the literal body; substr then clamps a size that runs past
    // its end.
    if (response.generatedSize < 0) {
        return SendAll(
            fd, wakeFd,
            std::string_view(response.body)
                .substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size)));
    }
    const std::string& block = PatternBlock();
    while (size > 0) {
        // Example: offset 600 gives phase 98 (600 − 2 × 251). Up to block.size() − 98 bytes go out
        // from there before the next pass restarts at a new phase.
        auto phase = static_cast<std::size_t>(offset % kPatternPeriod);
        auto length = static_cast<std::size_t>(
            std::min<std::int64_t>(size, static_cast<std::int64_t>(block.size() - phase)));
        if (!SendAll(fd, wakeFd, block.data() + phase, length)) {
            return false;
        }
        offset += static_cast<std::int64_t>(length);
        size -= static_cast<std::int64_t>(length);
    }
    return true;
}

// SO_LINGER on with a zero timeout makes close discard unsent data and send an RST, which the peer
// sees as a connection reset.
void CloseWithReset(int fd) {
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
}

// Runs a raw script. Returns false when the script already closed the socket.
bool RunRaw(int fd, int wakeFd, const std::vector<RawStep>& steps) {
    // A failed send, a stop or a hang-up ends the script early but still returns true, so the
    // caller shuts down and closes the socket.
    for (const RawStep& step : steps) {
        switch (step.kind) {
            case RawStep::Kind::Send:
                if (!SendAll(fd, wakeFd, step.bytes)) {
                    return true;
                }
                break;
            case RawStep::Kind::Pause:
                // Waits on the wake pipe alone for the pause length, so a stop cuts the pause
                // short; Timeout means the full pause elapsed.
                if (WaitFor(-1, 0, wakeFd, static_cast<int>(step.pause.count())) == Wait::Stopped) {
                    return true;
                }
                break;
            case RawStep::Kind::Stall: {
                // Drain whatever the client sends until it hangs up or the server stops.
                char sink[4096];
                // Either a recv of 0 or less (hang-up or error) or a non-Ready wait ends the
                // stall, and no later step runs.
                while (WaitFor(fd, POLLIN, wakeFd, -1) == Wait::Ready) {
                    if (::recv(fd, sink, sizeof sink, 0) <= 0) {
                        return true;
                    }
                }
                return true;
            }
            // Later steps are skipped; the caller performs the shutdown and close.
            case RawStep::Kind::Close:
                return true;
            case RawStep::Kind::Reset:
                // The fd is already closed here, so returning false makes Answer report
                // AlreadyClosed and keeps Serve from closing it a second time.
                CloseWithReset(fd);
                return false;
        }
    }
    return true;
}

// Splits the request line at its first and last space into method, target and version, so a target
// with spaces stays whole. With fewer than two spaces the three fields stay empty, but the head is
// still kept.
RecordedRequest ParseRequest(std::string head, int connection) {
    RecordedRequest request;
    request.connection = connection;
    std::string_view line = std::string_view(head).substr(0, head.find("\r\n"));
    std::size_t first = line.find(' ');
    std::size_t last = line.rfind(' ');
    if (first != std::string_view::npos && last > first) {
        request.method = line.substr(0, first);
        request.target = line.substr(first + 1, last - first - 1);
        request.version = line.substr(last + 1);
    }
    request.head = std::move(head);
    return request;
}

}  // namespace

// Example: offset 300 gives byte 49, and offset 251 gives 0 again.
char PatternByte(std::int64_t offset) {
    return static_cast<char>(static_cast<unsigned char>(offset % kPatternPeriod));
}

// Keeps the default 200 OK status and ContentLength framing; Content-Type becomes the first route
// header.
Response Response::Ok(std::string body, std::string contentType) {
    Response r;
    r.body = std::move(body);
    r.headers.emplace_back("Content-Type", std::move(contentType));
    return r;
}

// Adds no headers, so the answer carries only the framing header and possibly an added Connection:
// close.
Response Response::Status(int status, std::string reason, std::string body) {
    Response r;
    r.status = status;
    r.reason = std::move(reason);
    r.body = std::move(body);
    return r;
}

// The body stays empty; SendBody streams generatedSize pattern bytes instead.
Response Response::Generated(std::int64_t size, Framing framing) {
    Response r;
    r.generatedSize = size;
    r.framing = framing;
    r.headers.emplace_back("Content-Type", "application/octet-stream");
    return r;
}

// Every other field keeps its default; Answer ignores them all once raw is non-empty.
Response Response::Raw(std::vector<RawStep> steps) {
    Response r;
    r.raw = std::move(steps);
    return r;
}

// Returns *this so calls chain after a factory, as in Response::Ok(...).Chunked(4). Names are not
// deduplicated, and Answer appends its own framing header after these.
Response& Response::Header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

// Overrides any framing chosen earlier, including the one passed to Generated.
Response& Response::Chunked(std::size_t bytesPerChunk) {
    framing = Framing::Chunked;
    chunkSize = bytesPerChunk;
    return *this;
}

Response& Response::CloseDelimited() {
    framing = Framing::CloseDelimited;
    return *this;
}

// Takes the first matching line only; later duplicates are visited but ignored, and the request
// line is never treated as a header.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    std::optional<std::string> found;
    ForEachHeader(head, [&](std::string_view n, std::string_view v) {
        if (!found && EqualsIgnoringCase(n, name)) {
            found = std::string(v);
        }
    });
    return found;
}

// Counts every header line with that name, ASCII case ignored, so tests can detect duplicates.
int RecordedRequest::HeaderCount(std::string_view name) const {
    int count = 0;
    ForEachHeader(head, [&](std::string_view n, std::string_view) {
        count += EqualsIgnoringCase(n, name) ? 1 : 0;
    });
    return count;
}

// The wake pipe exists before the acceptor thread starts, and every failure throws before that
// thread exists. Port 0 lets the kernel pick a free port, and getsockname then reads back the port
// it chose. The listening socket is non-blocking, so an accept4 with nothing pending returns an
// error instead of blocking.
LoopbackServer::LoopbackServer() {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    wakeRead_.Reset(wake[0]);
    wakeWrite_.Reset(wake[1]);
    listenFd_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (!listenFd_.Valid() ||
        ::bind(listenFd_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_.Get(), 64) != 0 ||
        ::getsockname(listenFd_.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::string error = std::strerror(errno);
        throw std::runtime_error("cannot listen on 127.0.0.1: " + error);
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    // One byte leaves the pipe readable for good, because nothing reads it, which wakes the
    // acceptor and every worker at their next WaitFor. A failed write is ignored.
    char stop = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_.Get(), &stop, 1);
    acceptor_.join();
    // The acceptor has ended, so no worker is added any more.
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

// Replaces any earlier response for the same path. Workers read routes through Lookup under the
// same mutex, so routes may change while the server runs.
void LoopbackServer::Route(std::string path, Response response) {
    std::lock_guard lock(mutex_);
    routes_.insert_or_assign(std::move(path), std::move(response));
}

std::string LoopbackServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

// Returns a copy, so callers can inspect it while workers keep appending.
std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Counts every connection ever accepted, not the ones still open.
int LoopbackServer::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

void LoopbackServer::AcceptLoop() {
    // Runs until the wake pipe fires; a failed accept4 is skipped and the wait repeats.
    while (WaitFor(listenFd_.Get(), POLLIN, wakeRead_.Get(), -1) == Wait::Ready) {
        int fd = ::accept4(listenFd_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Heads and bodies go out in separate sends; do not let Nagle hold the second one back.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The lock covers both the counter and workers_, which the destructor joins later.
        // Connection numbers start at 1 in accept order, and each worker owns its fd.
        std::lock_guard lock(mutex_);
        int connection = ++connections_;
        workers_.emplace_back([this, fd, connection] { Serve(fd, connection); });
    }
}

void LoopbackServer::Serve(int fd, int connection) {
    // buffer keeps bytes past the current head for the next pass, so pipelined requests that
    // arrive in one recv are answered in order.
    std::string buffer;
    Next next = Next::KeepOpen;
    while (next == Next::KeepOpen) {
        std::size_t end;
        // A head longer than kMaxHead, a stop, a hang-up or a read error all leave n at or below
        // 0. The connection is then closed without an answer.
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            char chunk[16384];
            ssize_t n = -1;
            if (buffer.size() < kMaxHead &&
                WaitFor(fd, POLLIN, wakeRead_.Get(), -1) == Wait::Ready) {
                n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                    continue;
                }
            }
            if (n <= 0) {
                ::close(fd);
                return;
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        // Copying the head out and erasing it leaves the buffer starting at the next request.
        RecordedRequest request = ParseRequest(buffer.substr(0, end + 4), connection);
        buffer.erase(0, end + 4);
        // This server's clients send no request bodies; skip one if it is there and has arrived.
        if (auto length = request.Header("Content-Length")) {
            buffer.erase(0, std::min<std::size_t>(buffer.size(), std::stoul(*length)));
        }
        {
            std::lock_guard lock(mutex_);
            // Recorded before answering, so a test polling Requests sees it even while the answer
            // stalls.
            requests_.push_back(request);
        }
        next = Answer(fd, request);
    }
    // AlreadyClosed skips this because a Reset step already closed fd. SHUT_WR sends FIN first, so
    // the client reads to the end of the stream.
    if (next == Next::Close) {
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }
}

// Returns a copy made under the lock, so a later Route for the same path does not change an answer
// in progress. Example: for /chunked?x=1 the exact lookup fails and /chunked is tried next. The
// std::less<> comparator lets the string_view key be looked up without building a string.
std::optional<Response> LoopbackServer::Lookup(const std::string& target) const {
    std::lock_guard lock(mutex_);
    auto it = routes_.find(target);
    if (it == routes_.end()) {
        it = routes_.find(std::string_view(target).substr(0, target.find('?')));
    }
    if (it == routes_.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Sends the answer to one request; tells what becomes of the connection.
LoopbackServer::Next LoopbackServer::Answer(int fd, const RecordedRequest& request) {
    // Targets with no route get a 404 with an 8-byte body and the default Content-Length framing.
    Response response =
        Lookup(request.target).value_or(Response::Status(404, "Not Found", "no route"));
    const int wake = wakeRead_.Get();
    if (!response.raw.empty()) {
        // Raw scripts bypass all framing and keep-alive handling and never leave the connection
        // open.
        return RunRaw(fd, wake, response.raw) ? Next::Close : Next::AlreadyClosed;
    }

    const std::int64_t size = response.generatedSize >= 0
                                  ? response.generatedSize
                                  : static_cast<std::int64_t>(response.body.size());
    // The connection closes after the body when the framing is close-delimited, when a response
    // header says Connection: close, or when the request asks for it. In the last case Connection:
    // close is added once, unless the response already carries it.
    bool close = response.framing == Framing::CloseDelimited;
    auto wantsClose = [](const std::optional<std::string>& v) {
        return v && EqualsIgnoringCase(*v, "close");
    };
    bool responseSaysClose = false;
    std::string head =
        "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        responseSaysClose =
            responseSaysClose || (EqualsIgnoringCase(name, "Connection") && wantsClose(value));
    }
    if (wantsClose(request.Header("Connection")) && !responseSaysClose) {
        head += "Connection: close\r\n";
        responseSaysClose = true;
    }
    close = close || responseSaysClose;
    // CloseDelimited adds no framing header; closing the connection marks the end of the body.
    if (response.framing == Framing::ContentLength) {
        head += "Content-Length: " + std::to_string(size) + "\r\n";
    } else if (response.framing == Framing::Chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    }
    head += "\r\n";
    // Decided before any byte is sent; any failed send later always becomes Close.
    const Next afterBody = close ? Next::Close : Next::KeepOpen;
    if (!SendAll(fd, wake, head)) {
        return Next::Close;
    }
    // HEAD gets the full head, including the Content-Length of the whole body, but no body bytes.
    if (request.method == "HEAD") {
        return afterBody;
    }

    if (response.framing != Framing::Chunked) {
        return SendBody(fd, wake, response, 0, size) ? afterBody : Next::Close;
    }
    // A chunk size of 0 sends the body as one chunk. The max with 1 keeps the step positive for an
    // empty body, where the loop runs zero times and only the last chunk is sent. Example: 10
    // bytes at step 4 give chunks of 4, 4 and 2.
    const auto step = response.chunkSize > 0 ? static_cast<std::int64_t>(response.chunkSize)
                                             : std::max<std::int64_t>(size, 1);
    for (std::int64_t offset = 0; offset < size; offset += step) {
        std::int64_t length = std::min(step, size - offset);
        char sizeLine[32];
        // Chunk sizes go out as lowercase hex without leading zeros, so 1000 becomes 3e8.
        int n = std::snprintf(sizeLine, sizeof sizeLine, "%llx\r\n",
                              static_cast<unsigned long long>(length));
        if (!SendAll(fd, wake, sizeLine, static_cast<std::size_t>(n)) ||
            !SendBody(fd, wake, response, offset, length) || !SendAll(fd, wake, "\r\n")) {
            return Next::Close;
        }
    }
    // A zero-size chunk followed by an empty trailer section ends the chunked body.
    return SendAll(fd, wake, "0\r\n\r\n") ? afterBody : Next::Close;
}

}  // namespace vendrisk::loopback
