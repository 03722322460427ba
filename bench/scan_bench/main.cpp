// scan_bench: runs the scan core over a page file exactly as the scan command does, and prints
// the figures on stderr.
//
//   scan_bench --generate MB FILE      writes a synthetic page of MB megabytes to FILE
//   scan_bench --generate-one-link MB FILE
//                                      the same size taken up by one link
//   scan_bench [--keywords TEXT] [--url TEXT] [--locale NAME] [--rounds N] [--threads N]
//              [--no-pipeline] [--print] FILE
//
// Each round also runs the peer pipeline `rg -o -a ... FILE | LC_ALL=C sort -f -u` (unless
// --no-pipeline); the end prints the medians of both and their ratio.
// --threads sets the threads the list computes keys on (0, the default, lets it choose).
// --print writes the entries to stdout, one a line, as raw bytes. --rounds repeats the scan; the
// later rounds reuse memory the first one had the system map in.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/measure.h"
#include "core/keyword_filter.h"
#include "core/link_list.h"
#include "core/scan_links.h"
#include "core/scan_page.h"
#include "synthetic_page.h"
#include "text/icu_collation.h"

namespace vendrisk::bench {
namespace {

// CPU time of this thread, which the load of other programs on the machine does not inflate.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Options {
    std::string keywords;
    std::string url = "http://www.example.com";
    std::string locale;
    bool haveLocale = false;
    bool print = false;
    bool pipeline = true;
    int rounds = 1;
    unsigned threads = 0;
    double generateMegabytes = 0;
    bool oneLink = false;
    std::string file;
};

int Usage() {
    std::cerr << "usage: scan_bench --generate MB FILE\n"
                 "       scan_bench --generate-one-link MB FILE\n"
                 "       scan_bench [--keywords TEXT] [--url TEXT] [--locale NAME] [--rounds N] "
                 "[--threads N] [--no-pipeline] [--print] FILE\n";
    return 2;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--print") {
            options.print = true;
        } else if (arg == "--no-pipeline") {
            options.pipeline = false;
        } else if (arg == "--rounds" && hasValue) {
            options.rounds = std::atoi(argv[++i]);
            if (options.rounds < 1) {
                return false;
            }
        } else if (arg == "--threads" && hasValue) {
            options.threads = static_cast<unsigned>(std::atoi(argv[++i]));
        } else if (arg == "--keywords" && hasValue) {
            options.keywords = argv[++i];
        } else if (arg == "--url" && hasValue) {
            options.url = argv[++i];
        } else if (arg == "--locale" && hasValue) {
            options.locale = argv[++i];
            options.haveLocale = true;
        } else if ((arg == "--generate" || arg == "--generate-one-link") && hasValue) {
            options.oneLink = arg == "--generate-one-link";
            options.generateMegabytes = std::atof(argv[++i]);
            if (options.generateMegabytes <= 0) {
                return false;
            }
        } else if (!arg.starts_with("--") && options.file.empty()) {
            options.file = arg;
        } else {
            return false;
        }
    }
    return !options.file.empty();
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct Stamp {
    Clock::time_point wall = Clock::now();
    double cpu = CpuSeconds();
    long faults = PageFaults();
};

void Report(const char* what, const Stamp& from, const Stamp& to, double megabytes) {
    const double seconds = Seconds(from.wall, to.wall);
    std::fprintf(stderr, "%-18s %8.1f ms elapsed %8.1f ms cpu %9.1f MB/s %8ld page faults\n", what,
                 seconds * 1e3, (to.cpu - from.cpu) * 1e3, megabytes / seconds,
                 to.faults - from.faults);
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(in);
}

int Generate(const Options& options) {
    const auto bytes = static_cast<std::size_t>(options.generateMegabytes * 1024 * 1024);
    const std::string page = options.oneLink ? OneLinkPage(bytes) : SyntheticPage(bytes);
    std::ofstream out(options.file, std::ios::binary);
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    if (!out) {
        std::cerr << "cannot write " << options.file << "\n";
        return 1;
    }
    std::fprintf(stderr, "wrote %zu bytes to %s\n", page.size(), options.file.c_str());
    return 0;
}

// One scan as the scan command runs it: one walk over the body feeding the filter and the list,
// then the list read out in order; then the walk alone for comparison.
TLinkTexts ScanOnce(const std::string& body, const TLinkFields& fields,
                    const TextCollation& collation, unsigned threads, double& seconds) {
    const double megabytes = static_cast<double>(body.size()) / (1024.0 * 1024.0);
    const Stamp start;
    TLinkList list(collation, threads);
    std::int32_t lastPosition = 0;
    ScanLinks(body, fields, list, [&](std::int32_t position) { lastPosition = position; });
    const Stamp scanned;
    TLinkTexts entries = list.TakeText();
    const Stamp taken;
    seconds = Seconds(start.wall, taken.wall);

    std::size_t links = 0;
    std::int32_t starts = 0;
    ScanPage(
        body, [&](std::string_view) { ++links; }, [&](std::int32_t) { ++starts; });
    const Stamp walked;

    std::fprintf(stderr, "page               %zu bytes, %zu links, %d start tokens\n", body.size(),
                 links, starts);
    std::fprintf(stderr, "entries            %zu\n", entries.ends.size());
    Report("walk+filter+dedup", start, scanned, megabytes);
    Report("keys+sort+read-out", scanned, taken, megabytes);
    Report("total", start, taken, megabytes);
    Report("walk alone", taken, walked, megabytes);
    (void)lastPosition;
    return entries;
}

// The peer: ripgrep finds both kinds of link start, sort folds case and drops duplicates.
double PipelineSeconds(const std::string& file) {
    const std::string command = "rg -o -a 'http://[^\"'\"'\"'<]*| href=\"[^\"'\"'\"'<]*' '" + file +
                                "' | LC_ALL=C sort -f -u > /dev/null";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = Seconds(start, Clock::now());
    if (status != 0) {
        std::fprintf(stderr, "the pipeline failed (are rg and sort installed?)\n");
        return 0;
    }
    return seconds;
}

int Run(const Options& options) {
    std::string body;
    if (!ReadFile(options.file, body)) {
        std::cerr << "cannot read " << options.file << "\n";
        return 1;
    }
    const std::unique_ptr<IcuCollation> collation = options.haveLocale
                                                        ? IcuCollation::ForLocale(options.locale)
                                                        : IcuCollation::ForUserLocale();
    const TFixedLinkFields fields(options.keywords, options.url);

    TLinkTexts entries;
    std::vector<double> ours;
    std::vector<double> pipeline;
    for (int round = 1; round <= options.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round);
        // The last round's entries go back first (moving an empty string in would keep the
        // text's block).
        entries.text.clear();
        entries.text.shrink_to_fit();
        entries.ends.clear();
        entries.ends.shrink_to_fit();
        double seconds = 0;
        entries = ScanOnce(body, fields, *collation, options.threads, seconds);
        ours.push_back(seconds);
        if (options.pipeline) {
            pipeline.push_back(PipelineSeconds(options.file));
            std::fprintf(stderr, "rg | sort -f -u    %8.1f ms elapsed\n", pipeline.back() * 1e3);
        }
    }
    std::fprintf(stderr, "collation          %s%s\n",
                 collation->UsesLocale() ? "ICU" : "case-folded bytes (ICU unavailable)",
                 collation->HasAsciiKeyTable() ? ", ASCII key table" : "");
    std::fprintf(stderr, "peak memory        %.1f MB (page %.1f MB, %.2fx)\n", PeakMegabytes(),
                 static_cast<double>(body.size()) / (1024.0 * 1024.0),
                 PeakMegabytes() * 1024.0 * 1024.0 / static_cast<double>(body.size()));
    std::fprintf(stderr, "median of %d       ours %.1f ms", options.rounds, Median(ours) * 1e3);
    if (options.pipeline && Median(pipeline) > 0) {
        std::fprintf(stderr, ", rg | sort %.1f ms, ratio %.2fx", Median(pipeline) * 1e3,
                     Median(ours) / Median(pipeline));
    }
    std::fprintf(stderr, "\n");

    if (options.print) {
        std::size_t start = 0;
        for (const std::size_t end : entries.ends) {
            std::fwrite(entries.text.data() + start, 1, end - start, stdout);
            std::fputc('\n', stdout);
            start = end;
        }
    }
    return 0;
}

}  // namespace
}  // namespace vendrisk::bench

int main(int argc, char** argv) {
    vendrisk::bench::Options options;
    if (!vendrisk::bench::ParseOptions(argc, argv, options)) {
        return vendrisk::bench::Usage();
    }
    return options.generateMegabytes > 0 ? vendrisk::bench::Generate(options)
                                         : vendrisk::bench::Run(options);
}
