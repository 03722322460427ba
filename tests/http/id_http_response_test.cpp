// How TIdHTTP reads answers: content, work events and failures, one scripted answer per case.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "http/id_http.h"
#include "tests/http/work_log.h"
#include "tests/support/loopback_server.h"

namespace vendrisk {
namespace {

using namespace std::chrono_literals;
using loopback::Framing;
using loopback::LoopbackServer;
using loopback::RawStep;
using loopback::Response;

// Status line, chunked framing and the blank line ending the head. Each case appends its chunk
// bytes.
const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// Sends the bytes exactly as given and then closes the connection, so the close also ends any
// close-delimited content.
Response Raw(std::string bytes) {
    return Response::Raw({RawStep::Send(std::move(bytes)), RawStep::Close()});
}

// Exactly one of body and failure is set per case. events is empty when no transfer is reported,
// otherwise one size:lastcount pair per transfer.
struct AnswerCase {
    const char* name;
    Response answer;
    std::string events;                  // WorkLog::Summary()
    std::optional<std::string> body;     // the content on success
    std::optional<std::string> failure;  // a part of the failure's message otherwise
};

// gtest prints only the case name when a check fails, not the whole scripted answer.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

// Chunked(4) on ten bytes makes chunks 4, 4 and 2, each its own transfer. In the split case the
// size "1" + "0" is hex 0x10 = 16 bytes. Close-delimited content reports size 0 because its length
// is unknown until the close. Redirects and other non-2xx statuses fail with the status line. The
// long header is 110 * 1024 = 112640 bytes, above the 102400 limit.
std::vector<AnswerCase> AnswerCases() {
    return {
        {"length", Response::Ok("hello"), "5:5", "hello", {}},
        {"chunked", Response::Ok("abcdefghij").Chunked(4), "4:4 4:4 2:2", "abcdefghij", {}},
        {"chunk_extension_and_trailer",
         Raw(kChunkedHead + "3;name=value\r\nabc\r\n00\r\nX-Trailer: 1\r\n\r\n"),
         "3:3",
         "abc",
         {}},
        {"chunk_split_across_packets",
         Response::Raw({RawStep::Send(kChunkedHead + "1"), RawStep::Pause(30ms),
                        RawStep::Send("0\r\nabcdefgh"), RawStep::Pause(30ms),
                        RawStep::Send("ijklmnop\r\n"), RawStep::Pause(30ms),
                        RawStep::Send("0\r\n\r\n"), RawStep::Close()}),
         "16:16",
         "abcdefghijklmnop",
         {}},
        {"close_delimited",
         Response::Ok("until close").CloseDelimited(),
         "0:11",
         "until close",
         {}},
        {"close_delimited_empty", Response::Ok("").CloseDelimited(), "0:0", "", {}},
        {"zero_length", Response::Ok(""), "", "", {}},
        {"no_content", Response::Status(204, "No Content"), "", "", {}},
        {"interim_answer_first",
         Raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"),
         "2:2",
         "ok",
         {}},
        {"not_found",
         Response::Status(404, "Not Found", "missing"),
         "",
         {},
         "HTTP/1.1 404 Not Found"},
        {"server_error",
         Response::Status(500, "Internal Server Error", "oops"),
         "",
         {},
         "HTTP/1.1 500 Internal Server Error"},
        {"not_modified",
         Response::Status(304, "Not Modified"),
         "",
         {},
         "HTTP/1.1 304 Not Modified"},
        {"moved_permanently",
         Response::Status(301, "Moved Permanently", "gone").Header("Location", "/elsewhere"),
         "",
         {},
         "HTTP/1.1 301 Moved Permanently"},
        {"found",
         Response::Status(302, "Found").Header("Location", "http://127.0.0.1:1/"),
         "",
         {},
         "HTTP/1.1 302 Found"},
        {"location_on_success",
         Response::Ok("body").Header("Location", "/elsewhere"),
         "",
         {},
         "HTTP/1.1 200 OK with a redirect to /elsewhere (not followed)"},
        {"truncated_length",
         Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"),
         "10:3",
         {},
         "The connection closed before the whole answer had arrived (3 of 10 bytes)"},
        {"truncated_chunks",
         Raw(kChunkedHead + "5\r\nabc"),
         "5:3",
         {},
         "The connection closed before the whole answer had arrived (chunked content cut short)"},
        {"missing_last_chunk",
         Raw(kChunkedHead + "3\r\nabc\r\n"),
         "3:3",
         {},
         "chunked content cut short"},
        {"bad_chunk_size",
         Raw(kChunkedHead + "zz\r\nabc\r\n0\r\n\r\n"),
         "",
         {},
         "The server sent a malformed answer (bad chunk size)"},
        {"chunk_longer_than_stated",
         Raw(kChunkedHead + "3\r\nabcdef\r\n0\r\n\r\n"),
         "3:3",
         {},
         "The server sent a malformed answer (chunk longer than its stated size)"},
        {"reset_mid_content",
         Response::Raw({RawStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"),
                        RawStep::Pause(50ms), RawStep::Reset()}),
         "10:3",
         {},
         "Connection reset by 127.0.0.1:"},
        {"not_http", Raw("hello there\r\n\r\n"), "", {}, "malformed answer"},
        {"bad_content_length",
         Raw("HTTP/1.1 200 OK\r\nContent-Length: ten\r\n\r\nabc"),
         "",
         {},
         "malformed answer"},
        {"header_line_too_long",
         Raw("HTTP/1.1 200 OK\r\nX-Long: " + std::string(110 * 1024, 'a') +
             "\r\nContent-Length: 2\r\n\r\nok"),
         "",
         {},
         "The server sent a header line longer than 102400 bytes"},
        {"nothing",
         Response::Raw({RawStep::Close()}),
         "",
         {},
         "closed the connection without answering"},
    };
}

class AnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// Each case runs twice on one client, once as returned text and once into a stream. The log is
// cleared before each run, so the expected events hold per run.
TEST_P(AnswerTest, GivesContentEventsOrFailure) {
    const AnswerCase& c = GetParam();
    LoopbackServer server;
    server.Route("/x", c.answer);
    TIdHTTP http(nullptr);
    WorkLog log;
    log.Attach(http);

    for (bool intoStream : {false, true}) {
        SCOPED_TRACE(intoStream ? "into a stream" : "as text");
        log.transfers.clear();
        std::string body;
        std::optional<std::string> failure;
        try {
            if (intoStream) {
                TMemoryStream stream;
                http.Get(server.Url("/x"), stream, {});
                body = stream.Bytes();
            } else {
                body = http.Get(server.Url("/x"));
            }
        } catch (const EIdException& e) {
            failure = e.Message();
        }
        EXPECT_EQ(log.Summary(), c.events);
        // gtest builds the streamed message only when the check fails, so front() is reached only
        // when violations is not empty.
        EXPECT_TRUE(log.violations.empty()) << log.violations.front();
        if (c.body) {
            EXPECT_EQ(failure, std::nullopt);
            EXPECT_EQ(body, *c.body);
        } else {
            // ASSERT stops the run here, so the failure message is read below only when it exists.
            ASSERT_TRUE(failure.has_value());
            EXPECT_NE(failure->find(*c.failure), std::string::npos) << *failure;
        }
    }
    // Redirects are never followed: one request per fetch.
    EXPECT_EQ(server.Requests().size(), 2u);
}

// Each instance is named after its case, for example
// Answers/AnswerTest.GivesContentEventsOrFailure/chunked.
INSTANTIATE_TEST_SUITE_P(Answers, AnswerTest, ::testing::ValuesIn(AnswerCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// A refused status raises EIdHTTPProtocolException carrying the numeric code. Its what() is the
// status line alone.
TEST(IdHttpContent, RefusedStatusRaisesProtocolExceptionWithCode) {
    LoopbackServer server;
    server.Route("/gone", Response::Status(410, "Gone"));
    TIdHTTP http(nullptr);
    try {
        http.Get(server.Url("/gone"));
        FAIL() << "no failure";
    } catch (const EIdHTTPProtocolException& e) {
        EXPECT_EQ(e.ErrorCode(), 410);
        EXPECT_STREQ(e.what(), "HTTP/1.1 410 Gone");
    }
}

// 404 is in the accepted list, so Get writes the error page "sorry" into the stream instead of
// throwing. Passing {} accepts no extra statuses.
TEST(IdHttpContent, AcceptsTheStatusesItIsToldToAccept) {
    LoopbackServer server;
    server.Route("/missing", Response::Status(404, "Not Found", "sorry"));
    TIdHTTP http(nullptr);
    TMemoryStream stream;
    const std::int16_t accepted[] = {404};
    http.Get(server.Url("/missing"), stream, accepted);
    EXPECT_EQ(stream.Bytes(), "sorry");
}

TEST(IdHttpContent, BinaryContentArrivesByteForByte) {
    std::string all;
    // Four rounds of all 256 byte values give 1024 bytes, including NUL and bytes above 0x7f.
    for (int round = 0; round < 4; ++round) {
        for (int b = 0; b < 256; ++b)
            all += static_cast<char>(b);
    }
    LoopbackServer server;
    server.Route("/bin", Response::Ok(all, "application/octet-stream"));
    server.Route("/binchunks", Response::Ok(all, "application/octet-stream").Chunked(100));
    server.Route("/gzip", Response::Ok(all).Header("Content-Encoding", "gzip"));
    TIdHTTP http(nullptr);
    EXPECT_EQ(http.Get(server.Url("/bin")), all);
    EXPECT_EQ(http.Get(server.Url("/binchunks")), all);
    EXPECT_EQ(http.Get(server.Url("/gzip")), all);  // never decoded
    TMemoryStream stream;
    http.Get(server.Url("/bin"), stream, {});
    EXPECT_EQ(stream.Bytes(), all);
}

TEST(IdHttpContent, LargeContentInBlocksWithGrowingCounts) {
    // 5 MiB + 3 = 5242883 bytes, so the last block is not a full one.
    const std::int64_t size = 5 * 1024 * 1024 + 3;
    LoopbackServer server;
    server.Route("/big", Response::Generated(size));
    server.Route("/bigchunks", Response::Generated(size, Framing::Chunked).Chunked(1 << 20));
    TIdHTTP http(nullptr);
    WorkLog log;
    log.Attach(http);

    TMemoryStream stream;
    http.Get(server.Url("/big"), stream, {});
    ASSERT_EQ(stream.Size(), size);
    // Samples every 4099th byte against the server's pattern instead of comparing all five
    // million.
    for (std::int64_t i = 0; i < size; i += 4099) {
        ASSERT_EQ(stream.Bytes()[static_cast<std::size_t>(i)], loopback::PatternByte(i)) << i;
    }
    EXPECT_EQ(log.Summary(), std::to_string(size) + ":" + std::to_string(size));
    EXPECT_GT(log.WorkEvents(), 1);
    EXPECT_TRUE(log.violations.empty());

    log.transfers.clear();
    std::string text = http.Get(server.Url("/bigchunks"));
    EXPECT_EQ(static_cast<std::int64_t>(text.size()), size);
    EXPECT_EQ(text, stream.Bytes());
    // Chunks of 1 MiB give five transfers of 1048576 bytes and a final one of 3 bytes, each
    // reporting its full count.
    EXPECT_EQ(
        log.Summary(),
        "1048576:1048576 1048576:1048576 1048576:1048576 1048576:1048576 1048576:1048576 3:3");
    EXPECT_TRUE(log.violations.empty());
}

// With HandleRedirects on, /old is followed to /new and only the final 8-byte body is reported as
// a transfer. A redirect to a file: address fails with EIdException.
TEST(IdHttpContent, FollowsRedirectsOnlyWhenAskedTo) {
    LoopbackServer server;
    server.Route("/old",
                 Response::Status(301, "Moved Permanently", "old body").Header("Location", "/new"));
    server.Route("/new", Response::Ok("new body"));
    server.Route("/away", Response::Status(302, "Found").Header("Location", "file:///etc/passwd"));
    TIdHTTP http(nullptr);
    http.HandleRedirects = true;
    WorkLog log;
    log.Attach(http);
    EXPECT_EQ(http.Get(server.Url("/old")), "new body");
    EXPECT_EQ(log.Summary(), "8:8");
    EXPECT_THROW(http.Get(server.Url("/away")), EIdException);
}

}  // namespace
}  // namespace vendrisk
