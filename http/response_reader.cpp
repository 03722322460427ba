/*
 * Parses the answer as libcurl passes it. HeaderLine gets each head line, Body gets the raw
 * content bytes, since transfer decoding is off, and Finish runs when libcurl is done. Interim 1xx
 * heads are skipped, the final head goes to the receiver, and the content is then split into work
 * transfers: one for a body with a stated length or none, one per chunk when chunked. Each
 * transfer opens with BeginTransfer, and Content carries its bytes with the running count within
 * that transfer. Malformed input throws EIdException. Restart returns to the initial state when
 * the receiver declines a head, so the next answer is read afresh.
 */
#include "http/response_reader.h"

#include <algorithm>
#include <limits>

#include "classes/text_compare.h"
#include "http/control_character.h"
#include "http/id_http.h"

namespace vendrisk {

namespace {

constexpr std::size_t kMaxStatusLineShown = 200;

[[noreturn]] void Malformed(const std::string& what) {
    throw EIdException("The server sent a malformed answer (" + what + ")");
}

// Only spaces and tabs are removed on the left, but line ends are also removed on the right, so a
// raw header line loses its CRLF.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for a byte that is not a hex digit, which the chunk parser uses to end the size.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The status line as a user may read it: printable ASCII only, of a sensible length.
std::string Printable(std::string_view line) {
    std::string shown;
    for (char c : line.substr(0, kMaxStatusLineShown)) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and bytes of 0x80 or above become '?', and at most 200 bytes are kept.
        shown += (IsControlByte(byte) || byte >= 0x80) ? '?' : c;
    }
    return shown;
}

// "HTTP/1.1 404 Not Found" -> 404; -1 when the line is not a status line.
int ParseStatus(std::string_view line) {
    std::size_t space = line.find(' ');
    // Trace of "HTTP/1.1 404 Not Found": the space is at 8 and the size is 22, at least 12, so the
    // code is "404". Byte 12 is a space, so 404 is returned. "HTTP/1.1 200" with nothing after it
    // also passes, but "HTTP/1.1 2000" fails at byte 12.
    if (space == std::string_view::npos || line.size() < space + 4) {
        return -1;
    }
    std::string_view code = line.substr(space + 1, 3);
    if (!std::all_of(code.begin(), code.end(), IsDigit) ||
        (line.size() > space + 4 && line[space + 4] != ' ')) {
        return -1;
    }
    return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

std::int64_t ParseContentLength(std::string_view value) {
    // At most 18 digits, so the largest value, 10^18-1, fits in int64 without overflow. Signs and
    // blanks are refused.
    if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), IsDigit)) {
        Malformed("bad Content-Length");
    }
    std::int64_t length = 0;
    for (char c : value) {
        length = length * 10 + (c - '0');
    }
    return length;
}

// True when the last transfer coding in the list is "chunked".
bool EndsWithChunked(std::string_view codings) {
    // "gzip, chunked" gives true; "chunked, gzip" gives false.
    std::size_t comma = codings.rfind(',');
    std::string_view last = comma == std::string_view::npos ? codings : codings.substr(comma + 1);
    return SameText(Trim(last), "chunked");
}

}  // namespace

void ResponseReader::Restart() {
    head_ = ResponseHead{};
    headDone_ = false;
    sawStatusLine_ = false;
    contentReceived_ = 0;
    transferCount_ = 0;
    chunk_ = Chunk::Size;
    chunkDigits_ = 0;
    chunkLeft_ = 0;
    trailerLineEmpty_ = true;
}

void ResponseReader::HeaderLine(std::string_view line) {
    if (headDone_) {
        return;  // trailers or the heads of later answers are none of our business
    }
    std::string_view text = Trim(line);
    // Each status line starts a fresh head, so the headers of an interim answer never carry into
    // the final one.
    if (line.substr(0, 5) == "HTTP/") {
        head_ = ResponseHead{};
        head_.status = ParseStatus(text);
        if (head_.status < 0) {
            Malformed("bad status line");
        }
        head_.statusLine = Printable(text);
        sawStatusLine_ = true;
        return;
    }
    if (!sawStatusLine_) {
        Malformed("no status line");
    }
    // Only an empty line ends the head, whether it ends in CRLF or a bare LF.
    if (line == "\r\n" || line == "\n") {
        EndOfHead();
        return;
    }
    if (line.front() == ' ' || line.front() == '\t') {
        return;  // a folded continuation; none of the headers we read uses it
    }
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        Malformed("bad header line");
    }
    std::string_view name = Trim(text.substr(0, colon));
    std::string_view value = Trim(text.substr(colon + 1));
    if (SameText(name, "Content-Length")) {
        std::int64_t length = ParseContentLength(value);
        // A repeated Content-Length of the same value is accepted; two different values fail.
        if (head_.contentLength && *head_.contentLength != length) {
            Malformed("conflicting Content-Length");
        }
        head_.contentLength = length;
    } else if (SameText(name, "Transfer-Encoding")) {
        // A later Transfer-Encoding header replaces what an earlier one set.
        head_.chunked = EndsWithChunked(value);
    } else if (SameText(name, "Location")) {
        head_.location = std::string(value);
    }
}

void ResponseReader::EndOfHead() {
    // For an interim answer such as 100 the head stays open, and the next status line resets it.
    if (head_.status < 200) {
        sawStatusLine_ = false;  // an interim answer; the real one follows
        return;
    }
    if (head_.chunked) {
        head_.contentLength.reset();  // the chunk framing rules over any stated length
    }
    // Answers 204 and 304 never carry a body, whatever the receiver or the head says.
    head_.hasBody = head_.hasBody && head_.status != 204 && head_.status != 304;
    headDone_ = true;
    if (!receiver_.Head(head_)) {
        Restart();
        return;
    }
    if (!head_.hasBody || head_.chunked) {
        return;
    }
    // With no stated length, the body runs until the connection closes, and its transfer is opened
    // with size 0. A stated length of 0 opens no transfer at all.
    if (!head_.contentLength) {
        Begin(0);
    } else if (*head_.contentLength > 0) {
        Begin(*head_.contentLength);
    }
}

void ResponseReader::Begin(std::int64_t size) {
    transferCount_ = 0;
    receiver_.BeginTransfer(size);
}

void ResponseReader::Deliver(const char* data, std::size_t size) {
    // Empty blocks are dropped, so the receiver never sees a Content call for zero bytes.
    if (size == 0) {
        return;
    }
    contentReceived_ += static_cast<std::int64_t>(size);
    transferCount_ += static_cast<std::int64_t>(size);
    receiver_.Content(data, size, transferCount_);
}

void ResponseReader::Body(std::string_view bytes) {
    if (!headDone_) {
        Malformed("content before the head");
    }
    if (!head_.hasBody) {
        return;
    }
    if (head_.chunked) {
        ChunkedBody(bytes);
    } else if (head_.contentLength) {
        // Bytes past the stated length are dropped: with a length of 10 and 8 bytes received, a
        // 5-byte block delivers 2.
        std::int64_t left = *head_.contentLength - contentReceived_;
        Deliver(bytes.data(), static_cast<std::size_t>(std::min<std::int64_t>(
                                  left, static_cast<std::int64_t>(bytes.size()))));
    } else {
        Deliver(bytes.data(), bytes.size());
    }
}

void ResponseReader::ChunkedBody(std::string_view bytes) {
    // A state machine whose state persists across calls, so a size line or chunk split over two
    // blocks is read correctly. Checking against max >> 4 before shifting keeps chunkLeft_ * 16 +
    // 15 within int64. For example, "1a\r\n" gives a 26-byte chunk.
    constexpr std::int64_t kMaxChunk = std::numeric_limits<std::int64_t>::max() >> 4;
    std::size_t i = 0;
    while (i < bytes.size() && chunk_ != Chunk::Done) {
        const char c = bytes[i];
        switch (chunk_) {
            case Chunk::Size:
                if (int digit = HexValue(c); digit >= 0) {
                    if (chunkLeft_ > kMaxChunk) {
                        Malformed("chunk size too large");
                    }
                    chunkLeft_ = chunkLeft_ * 16 + digit;
                    ++chunkDigits_;
                } else if (chunkDigits_ == 0) {
                    Malformed("bad chunk size");
                } else if (c == ';' || c == ' ' || c == '\t') {
                    chunk_ = Chunk::Extension;
                } else if (c == '\r') {
                    chunk_ = Chunk::SizeLineEnd;
                } else if (c == '\n') {
                    chunk_ = Chunk::SizeLineEnd;
                    // The bare LF is left at position i so that SizeLineEnd reads it; a size line
                    // may end in LF alone.
                    continue;  // handle the line end below without consuming it again
                } else {
                    Malformed("bad chunk size");
                }
                break;
            case Chunk::Extension:
                if (c == '\r' || c == '\n') {
                    chunk_ = Chunk::SizeLineEnd;
                    if (c == '\n')
                        continue;
                }
                break;
            case Chunk::SizeLineEnd:
                if (c != '\n') {
                    Malformed("bad chunk size line");
                }
                // The digit count is cleared so the next size line starts fresh.
                chunkDigits_ = 0;
                // A chunk of size 0 is the last one, and the trailer follows it.
                if (chunkLeft_ == 0) {
                    chunk_ = Chunk::Trailer;
                    trailerLineEmpty_ = true;
                } else {
                    chunk_ = Chunk::Data;
                    Begin(chunkLeft_);
                }
                break;
            case Chunk::Data: {
                // Takes as many bytes as both this block and the chunk allow; i has already moved
                // past them, so the loop continues without the shared ++i.
                auto take = static_cast<std::size_t>(std::min<std::int64_t>(
                    chunkLeft_, static_cast<std::int64_t>(bytes.size() - i)));
                chunkLeft_ -= static_cast<std::int64_t>(take);
                if (chunkLeft_ == 0) {
                    chunk_ = Chunk::DataEnd;
                }
                Deliver(bytes.data() + i, take);
                i += take;
                continue;
            }
            case Chunk::DataEnd:
                if (c == '\r') {
                    chunk_ = Chunk::DataLineEnd;
                    break;
                }
                // A bare LF after the data is accepted too: it is left for DataLineEnd to read.
                chunk_ = Chunk::DataLineEnd;
                continue;
            case Chunk::DataLineEnd:
                if (c != '\n') {
                    Malformed("chunk longer than its stated size");
                }
                chunk_ = Chunk::Size;
                break;
            case Chunk::Trailer:
                // Trailer lines are skipped; the first empty one, CRLF or bare LF, ends the
                // content.
                if (c == '\n') {
                    if (trailerLineEmpty_) {
                        chunk_ = Chunk::Done;
                    }
                    trailerLineEmpty_ = true;
                } else if (c != '\r') {
                    trailerLineEmpty_ = false;
                }
                break;
            case Chunk::Done:
                break;
        }
        ++i;
    }
}

// With no stated length and no chunking, any amount received counts as complete.
void ResponseReader::Finish() {
    if (!headDone_) {
        Malformed("no complete head");
    }
    if (!head_.hasBody) {
        return;
    }
    if (head_.chunked && chunk_ != Chunk::Done) {
        throw EIdException(
            "The connection closed before the whole answer had arrived (chunked content cut "
            "short)");
    }
    // For example, a length of 10 with 8 bytes received reports "8 of 10 bytes".
    if (head_.contentLength && contentReceived_ < *head_.contentLength) {
        throw EIdException("The connection closed before the whole answer had arrived (" +
                           std::to_string(contentReceived_) + " of " +
                           std::to_string(*head_.contentLength) + " bytes)");
    }
}

}  // namespace vendrisk
