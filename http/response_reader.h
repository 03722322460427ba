#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vendrisk {

// What the final head of an answer says (1xx heads are skipped).
struct ResponseHead {
    int status = 0;
    std::string statusLine;  // printable, e.g. "HTTP/1.1 404 Not Found"
    std::optional<std::int64_t> contentLength;
    bool chunked = false;
    std::optional<std::string> location;
    bool hasBody = true;  // false for 204 and 304 (and for a request that wants no body)
};

// Reads one HTTP/1.x answer as libcurl hands it over (head lines, then the body with its transfer
// coding left in place) and splits the content into transfers: content with a length is one
// transfer of that length, chunked content one transfer per chunk, anything else one transfer of
// unknown size (0) read until the connection closes; empty content is no transfer.
// Failures (a malformed head or chunk framing, content cut short) raise EIdException.
class ResponseReader {
public:
    class Receiver {
    public:
        virtual ~Receiver() = default;
        // The final head has arrived. May raise to refuse the answer; nothing else is called then.
        // Returns false to skip this answer because another one follows (a followed redirect).
        virtual bool Head(const ResponseHead& head) = 0;
        // A transfer of `size` bytes (0: unknown) begins.
        virtual void BeginTransfer(std::int64_t size) = 0;
        // Content bytes of the current transfer; `count` is the total since its begin.
        virtual void Content(const char* data, std::size_t size, std::int64_t count) = 0;
    };

    explicit ResponseReader(Receiver& receiver) : receiver_(receiver) {}

    // One head line as received, with its line end; the blank line ends the head.
    void HeaderLine(std::string_view line);
    // Bytes of the body as received, in order.
    void Body(std::string_view bytes);
    // The connection says the answer has ended: raises when the content is incomplete.
    void Finish();

    bool HeadDone() const { return headDone_; }

private:
    void Restart();
    enum class Chunk { Size, Extension, SizeLineEnd, Data, DataEnd, DataLineEnd, Trailer, Done };

    void EndOfHead();
    void ChunkedBody(std::string_view bytes);
    void Begin(std::int64_t size);
    void Deliver(const char* data, std::size_t size);

    Receiver& receiver_;
    ResponseHead head_;
    bool headDone_ = false;
    bool sawStatusLine_ = false;
    std::int64_t contentReceived_ = 0;  // all content bytes (excluding chunk framing)
    std::int64_t transferCount_ = 0;    // content bytes since the current transfer began

    Chunk chunk_ = Chunk::Size;
    int chunkDigits_ = 0;
    std::int64_t chunkLeft_ = 0;
    bool trailerLineEmpty_ = true;
};

}  // namespace vendrisk
