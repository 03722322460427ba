// A large page fetched into memory through TIdHTTP, beside `curl -o /dev/null` and
// `wget -O /dev/null` on the same loopback server in the same run: the first fetch (fresh memory,
// shown beside the cost of first touching that much memory) and the later ones (the component's
// page buffer reused), with the work events of each transfer and the peak memory.
//
//   http_bench [size in MiB, default 1024] [rounds, default 5]

#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/measure.h"
#include "http/id_http.h"
#include "tests/support/loopback_server.h"

extern char** environ;

namespace {

using namespace vendrisk::bench;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double MiB(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// Runs a tool to its end; returns its wall time, or a negative value on failure.
double TimeTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Seconds(Clock::now() - start);
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? seconds : -1;
}

double TimeCurl(const std::string& url) {
    return TimeTool({"curl", "-sS", "--noproxy", "*", "-o", "/dev/null", url});
}

double TimeWget(const std::string& url) {
    return TimeTool({"wget", "-q", "--no-proxy", "-O", "/dev/null", url});
}

// Counts what it is given and keeps nothing: the component's own cost, without the memory.
class DiscardingStream final : public vendrisk::TStream {
public:
    void Write(const void*, std::size_t count) override {
        size += static_cast<std::int64_t>(count);
    }
    std::int64_t size = 0;
};

// The first write into `size` bytes of fresh memory, with 4 KiB pages or huge pages asked for:
// what a fetch into fresh memory pays and `curl -o /dev/null` does not.
double TimeFreshMemory(std::int64_t size, bool hugePages) {
    const auto bytes = static_cast<std::size_t>(size);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return -1;
    }
    madvise(memory, bytes, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    const std::string block(64 * 1024, 'x');
    const auto start = Clock::now();
    for (std::size_t done = 0; done < bytes; done += block.size()) {
        std::memcpy(static_cast<char*>(memory) + done, block.data(),
                    std::min(block.size(), bytes - done));
    }
    const double seconds = Seconds(Clock::now() - start);
    munmap(memory, bytes);
    return seconds;
}

struct Fetch {
    double seconds = -1;
    std::int64_t workEvents = 0;
    std::int64_t size = 0;
};

// One text fetch on `http` (the page fetch of a scan); its body stays in the component.
Fetch FetchText(vendrisk::TIdHTTP& http, const std::string& url) {
    Fetch fetch;
    http.OnWork = [&](vendrisk::TObject*, vendrisk::TWorkMode, std::int64_t) {
        ++fetch.workEvents;
    };
    const auto start = Clock::now();
    fetch.size = static_cast<std::int64_t>(http.Get(url).size());
    fetch.seconds = Seconds(Clock::now() - start);
    return fetch;
}

Fetch FetchDiscarding(const std::string& url) {
    vendrisk::TIdHTTP http(nullptr);
    Fetch fetch;
    http.OnWork = [&](vendrisk::TObject*, vendrisk::TWorkMode, std::int64_t) {
        ++fetch.workEvents;
    };
    DiscardingStream stream;
    const auto start = Clock::now();
    http.Get(url, stream, {});
    fetch.seconds = Seconds(Clock::now() - start);
    fetch.size = stream.size;
    return fetch;
}

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t size = (argc > 1 ? std::atoll(argv[1]) : 1024) * 1024 * 1024;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    vendrisk::loopback::LoopbackServer server;
    server.Route("/big", vendrisk::loopback::Response::Generated(size));
    const std::string url = server.Url("/big");

    try {
        // The first fetch of a fresh component: its page buffer is new memory.
        auto http = std::make_unique<vendrisk::TIdHTTP>(nullptr);
        const Fetch first = FetchText(*http, url);
        std::vector<double> curl, wget, later, discarding;
        std::int64_t laterEvents = 0;
        for (int round = 0; round < rounds; ++round) {
            curl.push_back(TimeCurl(url));
            wget.push_back(TimeWget(url));
            const Fetch again = FetchText(*http, url);
            const Fetch discarded = FetchDiscarding(url);
            if (curl.back() < 0 || wget.back() < 0 || again.size != size ||
                discarded.size != size) {
                std::fprintf(stderr, "a fetch failed (curl %.3f, wget %.3f, ours %lld bytes)\n",
                             curl.back(), wget.back(), static_cast<long long>(again.size));
                return 1;
            }
            later.push_back(again.seconds);
            discarding.push_back(discarded.seconds);
            laterEvents = again.workEvents;
            std::printf(
                "round %d: curl %.3f s, wget %.3f s, TIdHTTP into its kept buffer %.3f s "
                "(%.2fx curl), into a discarding stream %.3f s\n",
                round + 1, curl.back(), wget.back(), again.seconds, again.seconds / curl.back(),
                discarded.seconds);
        }
        http.reset();

        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;  // KiB
        const double fresh4k = TimeFreshMemory(size, false);
        const double freshHuge = TimeFreshMemory(size, true);
        const double curlMedian = Median(curl);
        std::printf("\nbody: %lld bytes (%.1f MiB); medians of %d rounds\n",
                    static_cast<long long>(size), MiB(static_cast<double>(size)), rounds);
        std::printf("curl -o /dev/null:                  %.3f s\n", curlMedian);
        std::printf("wget -O /dev/null:                  %.3f s (%.2fx curl)\n", Median(wget),
                    Median(wget) / curlMedian);
        std::printf("TIdHTTP, later fetch (kept buffer): %.3f s (%.2fx curl), %lld work events\n",
                    Median(later), Median(later) / curlMedian, static_cast<long long>(laterEvents));
        std::printf("TIdHTTP, into a discarding stream:  %.3f s (%.2fx curl)\n", Median(discarding),
                    Median(discarding) / curlMedian);
        std::printf("TIdHTTP, first fetch (fresh memory): %.3f s (%.2fx curl), %lld work events\n",
                    first.seconds, first.seconds / curlMedian,
                    static_cast<long long>(first.workEvents));
        std::printf(
            "  first write of as much fresh memory, no network: %.3f s with 4 KiB pages, "
            "%.3f s with huge pages\n",
            fresh4k, freshHuge);
        std::printf("peak memory (ru_maxrss): %.1f MiB = body + %.1f MiB\n", MiB(peak),
                    MiB(peak - static_cast<double>(size)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "TIdHTTP failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
