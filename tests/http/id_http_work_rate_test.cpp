// How often TIdHTTP raises its work events and wait calls: a human rate at full speed, every
// arrival of a slow server, the last count of every transfer, and calls while the server is silent.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "http/id_http.h"
#include "tests/http/work_log.h"
#include "tests/support/loopback_server.h"

namespace vendrisk {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using loopback::Framing;
using loopback::LoopbackServer;
using loopback::RawStep;
using loopback::Response;

// The counts and times of the work events of one transfer.
struct TimedEvents {
    std::vector<std::int64_t> counts;
    std::vector<Clock::time_point> times;
};

void RecordTimes(TIdHTTP& http, TimedEvents& events) {
    http.OnWork = [&events](TObject*, TWorkMode, std::int64_t count) {
        events.counts.push_back(count);
        events.times.push_back(Clock::now());
    };
}

TEST(IdHttpWorkRate, FullSpeedGivesABoundedNumberOfEvents) {
    constexpr std::int64_t kSize = 50 * 1024 * 1024;
    LoopbackServer server;
    server.Route("/big", Response::Generated(kSize));
    TIdHTTP http(nullptr);
    TimedEvents events;
    RecordTimes(http, events);

    TMemoryStream stream;
    const auto start = Clock::now();
    http.Get(server.Url("/big"), stream, {});
    const auto elapsed = Clock::now() - start;

    ASSERT_FALSE(events.counts.empty());
    EXPECT_EQ(events.counts.back(), kSize);
    // Between two events at least about 25 ms pass, except before the one for the last bytes.
    for (std::size_t i = 1; i + 1 < events.times.size(); ++i) {
        EXPECT_GE(events.times[i] - events.times[i - 1], 20ms) << "event " << i;
    }
    const auto bound = elapsed / 20ms + 2;
    EXPECT_LE(static_cast<std::int64_t>(events.counts.size()), bound)
        << "in " << std::chrono::duration<double>(elapsed).count() << " s";
    // Not one per block of the network: a 16 KB block would give 3,200.
    EXPECT_LT(events.counts.size(), 3200u / 4);
}

struct SlowCase {
    const char* name;
    std::string head;
    bool closeDelimited;
};

void PrintTo(const SlowCase& c, std::ostream* os) {
    *os << c.name;
}

class SlowServerTest : public ::testing::TestWithParam<SlowCase> {};

// Five bytes every 100 ms: each arrival is told at once, each with the count so far.
TEST_P(SlowServerTest, EveryArrivalGivesAnEvent) {
    const SlowCase& c = GetParam();
    std::vector<RawStep> steps{RawStep::Send(c.head + "aaaaa")};
    for (const char* part : {"bbbbb", "ccccc", "ddddd"}) {
        steps.push_back(RawStep::Pause(100ms));
        steps.push_back(RawStep::Send(part));
    }
    steps.push_back(RawStep::Close());
    LoopbackServer server;
    server.Route("/slow", Response::Raw(steps));
    TIdHTTP http(nullptr);
    TimedEvents events;
    RecordTimes(http, events);

    EXPECT_EQ(http.Get(server.Url("/slow")), "aaaaabbbbbcccccddddd");
    EXPECT_EQ(events.counts, (std::vector<std::int64_t>{5, 10, 15, 20}));
}

INSTANTIATE_TEST_SUITE_P(
    Framings, SlowServerTest,
    ::testing::Values(SlowCase{"length", "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n", false},
                      SlowCase{"close_delimited", "HTTP/1.1 200 OK\r\n\r\n", true}),
    [](const auto& test) { return std::string(test.param.name); });

struct FramingCase {
    const char* name;
    Response answer;
    std::string summary;  // WorkLog::Summary(): size and last count of each transfer
};

void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.name;
}

class LastCountTest : public ::testing::TestWithParam<FramingCase> {};

// However the content is framed, the last event of each transfer carries its whole count.
TEST_P(LastCountTest, ReachesTheHandler) {
    const FramingCase& c = GetParam();
    LoopbackServer server;
    server.Route("/x", c.answer);
    TIdHTTP http(nullptr);
    WorkLog log;
    log.Attach(http);
    http.Get(server.Url("/x"));
    EXPECT_EQ(log.Summary(), c.summary);
    EXPECT_TRUE(log.violations.empty()) << log.violations.front();
}

constexpr std::int64_t kFramedSize = 3 * 1024 * 1024 + 5;

INSTANTIATE_TEST_SUITE_P(
    Framings, LastCountTest,
    ::testing::Values(
        FramingCase{"length", Response::Generated(kFramedSize), "3145733:3145733"},
        FramingCase{"chunked", Response::Generated(kFramedSize, Framing::Chunked).Chunked(1 << 20),
                    "1048576:1048576 1048576:1048576 1048576:1048576 5:5"},
        FramingCase{"close_delimited",
                    Response::Generated(kFramedSize, Framing::CloseDelimited).CloseDelimited(),
                    "0:3145733"}),
    [](const auto& test) { return std::string(test.param.name); });

// Head and three bytes, then a silence: the wait calls come, and they can end the request.
TEST(IdHttpWaiting, CallsComeWhileTheServerIsSilent) {
    LoopbackServer server;
    server.Route("/pause",
                 Response::Raw({RawStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nabc"),
                                RawStep::Pause(300ms), RawStep::Send("def"), RawStep::Close()}));
    server.Route("/silent",
                 Response::Raw({RawStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nabc"),
                                RawStep::Stall()}));
    TIdHTTP http(nullptr);
    http.ReadTimeout = 20s;  // only the wait handler ends the silent one
    int calls = 0;
    bool busyDuringCalls = true;
    http.OnWaiting = [&] {
        ++calls;
        busyDuringCalls = busyDuringCalls && http.Busy();
    };
    EXPECT_EQ(http.Get(server.Url("/pause")), "abcdef");
    EXPECT_GT(calls, 1);
    EXPECT_TRUE(busyDuringCalls);

    calls = 0;
    http.OnWaiting = [&] {
        if (++calls == 3) {
            http.Abort();
        }
    };
    try {
        http.Get(server.Url("/silent"));
        ADD_FAILURE() << "no failure";
    } catch (const EIdException& e) {
        EXPECT_STREQ(e.what(), "The transfer was aborted");
    }
    EXPECT_EQ(calls, 3);

    http.OnWaiting = [] { throw std::runtime_error("from the wait handler"); };
    EXPECT_THROW(http.Get(server.Url("/silent")), std::runtime_error);
    EXPECT_FALSE(http.Busy());
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Waiting for a silent server sleeps, with or without a wait handler: it does not spin.
TEST(IdHttpWaiting, SilenceCostsNoProcessorTime) {
    LoopbackServer server;
    server.Route("/pause",
                 Response::Raw({RawStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nabc"),
                                RawStep::Pause(500ms), RawStep::Send("def"), RawStep::Close()}));
    for (bool withHandler : {false, true}) {
        SCOPED_TRACE(withHandler ? "with a wait handler" : "without one");
        TIdHTTP http(nullptr);
        if (withHandler) {
            http.OnWaiting = [] {};
        }
        const double before = CpuSeconds();
        EXPECT_EQ(http.Get(server.Url("/pause")), "abcdef");
        EXPECT_LT(CpuSeconds() - before, 0.25);  // a spinning wait would take all 0.5 s
    }
}

// A setting libcurl refuses fails the request with its name, before anything is sent.
TEST(IdHttpSettings, RefusedOptionIsNamed) {
    struct Case {
        const char* option;
        std::function<void(TIdHTTP&)> set;
    };
    const std::vector<Case> cases{
        {"CURLOPT_MAXREDIRS", [](TIdHTTP& http) { http.RedirectMaximum = -5; }},
        // Beyond libcurl's limit of 8 MB for a text setting.
        {"CURLOPT_USERAGENT",
         [](TIdHTTP& http) { http.Request.UserAgent = std::string(9'000'000, 'u'); }},
    };
    LoopbackServer server;
    server.Route("/page", Response::Ok("page"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        TIdHTTP http(nullptr);
        c.set(http);
        try {
            http.Get(server.Url("/page"));
            ADD_FAILURE() << "no failure";
        } catch (const EIdException& e) {
            EXPECT_NE(std::string(e.what()).find(c.option), std::string::npos) << e.what();
        }
        EXPECT_FALSE(http.Busy());
    }
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace vendrisk
