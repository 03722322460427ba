// TIdHTTP while a request runs: stalls, aborts, second requests from work event handlers.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "http/id_http.h"
#include "tests/http/work_log.h"
#include "tests/support/loopback_server.h"

namespace vendrisk {
namespace {

using namespace std::chrono_literals;
using loopback::LoopbackServer;
using loopback::RawStep;
using loopback::Response;

// Runs a GET and returns the EIdException message it raises, or "no failure" if Get returns
// normally; exceptions of any other type pass through to the test.
std::string FailureOf(TIdHTTP& http, const std::string& url) {
    try {
        http.Get(url);
    } catch (const EIdException& e) {
        return e.Message();
    }
    return "no failure";
}

// A silent server and one that stalls after 3 of 100 promised body bytes both end in the same
// read-timeout message with host, port and the 200 ms limit. Afterwards the client is not busy and
// can fetch again.
TEST(IdHttpStall, ServerThatNeverAnswersTimesOut) {
    LoopbackServer server;
    server.Route("/silent", Response::Raw({RawStep::Stall()}));
    server.Route("/halfway",
                 Response::Raw({RawStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"),
                                RawStep::Stall()}));
    server.Route("/ok", Response::Ok("fine"));
    TIdHTTP http(nullptr);
    http.ReadTimeout = 200ms;
    const std::string expected =
        "Read timed out: 127.0.0.1:" + std::to_string(server.Port()) + " sent nothing for 200 ms";
    EXPECT_EQ(FailureOf(http, server.Url("/silent")), expected);
    // Matching the silent case shows that the timeout counts the silence after the last bytes
    // arrived, not the whole request.
    EXPECT_EQ(FailureOf(http, server.Url("/halfway")), expected);
    EXPECT_FALSE(http.Busy());
    EXPECT_EQ(http.Get(server.Url("/ok")), "fine");
}

TEST(IdHttpStall, TimeSpentInEventHandlersIsNoStall) {
    // A handler may run a nested command with a modal box for longer than the read timeout.
    LoopbackServer server;
    server.Route("/chunks", Response::Ok("abcdef").Chunked(2));
    TIdHTTP http(nullptr);
    http.ReadTimeout = 100ms;
    int works = 0;
    http.OnWork = [&](TObject*, TWorkMode, std::int64_t) {
        // Only the first work event sleeps, for 1500 ms, fifteen times the 100 ms read timeout.
        // The fetch must still return all six bytes, so time spent inside the handler is not
        // counted as server silence.
        if (++works == 1)
            std::this_thread::sleep_for(1500ms);
    };
    EXPECT_EQ(http.Get(server.Url("/chunks")), "abcdef");
}

TEST(IdHttpReentry, SecondRequestDuringATransferIsRefusedAndTheFirstGoesOn) {
    LoopbackServer server;
    server.Route("/big", Response::Generated(1 << 20));
    server.Route("/small", Response::Ok("small"));
    TIdHTTP http(nullptr);
    std::vector<std::string> nested;
    http.OnWork = [&](TObject*, TWorkMode, std::int64_t) {
        // Only the first work event makes the nested calls; later events return at once, so nested
        // ends with exactly three entries.
        if (!nested.empty())
            return;
        // Both Get overloads are refused with one message and Disconnect with another. The outer 1
        // MiB (1 << 20 = 1048576 bytes) transfer still completes, and the server records only one
        // request, so the refused calls sent nothing.
        EXPECT_TRUE(http.Busy());
        nested.push_back(FailureOf(http, server.Url("/small")));
        try {
            TMemoryStream stream;
            http.Get(server.Url("/small"), stream, {});
        } catch (const EIdException& e) {
            nested.push_back(e.Message());
        }
        try {
            http.Disconnect();
        } catch (const EIdException& e) {
            nested.push_back(e.Message());
        }
    };
    std::string body = http.Get(server.Url("/big"));

    EXPECT_EQ(body.size(), 1u << 20);
    EXPECT_EQ(nested, (std::vector<std::string>{"A transfer is already in progress",
                                                "A transfer is already in progress",
                                                "A transfer is in progress"}));
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_FALSE(http.Busy());
    http.OnWork = nullptr;
    EXPECT_EQ(http.Get(server.Url("/small")), "small");
}

TEST(IdHttpReentry, AbortFromAWorkEventEndsTheTransfer) {
    LoopbackServer server;
    server.Route("/big", Response::Generated(64 << 20));
    server.Route("/small", Response::Ok("small"));
    TIdHTTP http(nullptr);
    int works = 0;
    http.OnWork = [&](TObject*, TWorkMode, std::int64_t) {
        // Abort is called from the first work event of a 64 MiB answer. works staying 1 shows no
        // work event follows the abort.
        if (++works == 1)
            http.Abort();
    };
    TMemoryStream stream;
    try {
        http.Get(server.Url("/big"), stream, {});
        FAIL() << "no failure";
    } catch (const EIdException& e) {
        EXPECT_EQ(e.Message(), "The transfer was aborted");
    }
    EXPECT_EQ(works, 1);
    http.Abort();  // nothing runs: does not spoil the next request
    EXPECT_EQ(http.Get(server.Url("/small")), "small");
}

TEST(IdHttpReentry, AbortFromAnotherThreadEndsAStalledTransfer) {
    LoopbackServer server;
    server.Route("/silent", Response::Raw({RawStep::Stall()}));
    TIdHTTP http(nullptr);
    std::atomic<bool> stop{false};
    // Polls every millisecond until the server has the request, so Abort lands while Get waits on
    // a stall that never ends by itself. stop lets the loop end if Get returns before any request
    // is recorded.
    std::thread aborter([&] {
        while (!stop && server.Requests().empty())
            std::this_thread::sleep_for(1ms);
        http.Abort();
    });
    EXPECT_EQ(FailureOf(http, server.Url("/silent")), "The transfer was aborted");
    stop = true;
    aborter.join();
}

TEST(IdHttpReentry, FailureOfAnEventHandlerLeavesTheRequest) {
    LoopbackServer server;
    server.Route("/page", Response::Ok("page"));
    TIdHTTP http(nullptr);
    // The handler's exception reaches the caller unchanged as std::runtime_error. Busy is cleared
    // afterwards, so the next Get works once the handler is removed.
    http.OnWorkBegin = [](TObject*, TWorkMode, std::int64_t) {
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(http.Get(server.Url("/page")), std::runtime_error);
    EXPECT_FALSE(http.Busy());
    http.OnWorkBegin = nullptr;
    EXPECT_EQ(http.Get(server.Url("/page")), "page");
}

}  // namespace
}  // namespace vendrisk
