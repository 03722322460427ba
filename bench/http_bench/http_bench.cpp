// Time and memory of a 1 GiB fetch into memory through TIdHTTP, beside `curl -o /dev/null` on the
// same loopback server in the same run. Usage: http_bench [size in MiB, default 1024]

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "http/id_http.h"
#include "tests/support/loopback_server.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double MiB(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// Runs the curl tool on the address; returns its wall time, or a negative value on failure.
double TimeCurl(const std::string& url) {
    std::string tool = "curl";
    std::string silent = "-sS";
    std::string output = "-o";
    std::string sink = "/dev/null";
    std::string noProxy = "--noproxy";
    std::string all = "*";
    std::string address = url;
    char* argv[] = {tool.data(),    silent.data(), output.data(),  sink.data(),
                    noProxy.data(), all.data(),    address.data(), nullptr};
    auto start = Clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = Seconds(Clock::now() - start);
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? seconds : -1;
}

// Counts what it is given and keeps nothing: the component's own cost, without the memory.
class DiscardingStream final : public vendrisk::TStream {
public:
    void Write(const void*, std::size_t count) override {
        size += static_cast<std::int64_t>(count);
    }
    std::int64_t size = 0;
};

// The cost of the first write into `size` bytes of fresh memory, which a fetch into memory pays
// and `curl -o /dev/null` does not.
double TimeFreshMemory(std::int64_t size) {
    std::string block(64 * 1024, 'x');
    auto start = Clock::now();
    std::string memory;
    memory.reserve(static_cast<std::size_t>(size));
    for (std::int64_t done = 0; done < size; done += static_cast<std::int64_t>(block.size())) {
        memory.append(block);
    }
    return Seconds(Clock::now() - start);
}

struct ComponentRun {
    double seconds = -1;
    std::int64_t workEvents = 0;
    std::int64_t size = 0;
};

template <typename Stream>
ComponentRun TimeComponent(const std::string& url) {
    vendrisk::TIdHTTP http(nullptr);
    ComponentRun run;
    http.OnWork = [&](vendrisk::TObject*, vendrisk::TWorkMode, std::int64_t) { ++run.workEvents; };
    Stream stream;
    auto start = Clock::now();
    http.Get(url, stream, {});
    run.seconds = Seconds(Clock::now() - start);
    if constexpr (std::is_same_v<Stream, DiscardingStream>) {
        run.size = stream.size;
    } else {
        run.size = stream.Size();
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t size = (argc > 1 ? std::atoll(argv[1]) : 1024) * 1024 * 1024;
    vendrisk::loopback::LoopbackServer server;
    server.Route("/big", vendrisk::loopback::Response::Generated(size));
    const std::string url = server.Url("/big");

    double curlBest = -1;
    for (int round = 0; round < 2; ++round) {
        double t = TimeCurl(url);
        if (t < 0) {
            std::fprintf(stderr, "curl failed\n");
            return 1;
        }
        curlBest = curlBest < 0 ? t : std::min(curlBest, t);
    }
    // Into memory once only, so that the peak memory is that of one body; the fresh-memory
    // figure is taken after it, from memory the process has given back.
    ComponentRun discarded, run;
    try {
        discarded = TimeComponent<DiscardingStream>(url);
        run = TimeComponent<vendrisk::TMemoryStream>(url);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "TIdHTTP failed: %s\n", e.what());
        return 1;
    }
    if (run.size != size || discarded.size != size) {
        std::fprintf(stderr, "TIdHTTP delivered %lld of %lld bytes\n",
                     static_cast<long long>(run.size), static_cast<long long>(size));
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;  // ru_maxrss is in KiB
    const double fresh = TimeFreshMemory(size);
    std::printf("body:                             %lld bytes (%.1f MiB)\n",
                static_cast<long long>(size), MiB(static_cast<double>(size)));
    std::printf("curl -o /dev/null (best of 2):    %.3f s\n", curlBest);
    std::printf("TIdHTTP into memory:              %.3f s, %lld work events\n", run.seconds,
                static_cast<long long>(run.workEvents));
    std::printf("ratio TIdHTTP / curl:             %.2f\n", run.seconds / curlBest);
    std::printf("TIdHTTP into a discarding stream: %.3f s, ratio to curl %.2f\n", discarded.seconds,
                discarded.seconds / curlBest);
    std::printf("first write of fresh memory alone: %.3f s (no network)\n", fresh);
    std::printf("peak memory (ru_maxrss):          %.1f MiB = body + %.1f MiB\n", MiB(peak),
                MiB(peak - static_cast<double>(size)));
    return 0;
}
