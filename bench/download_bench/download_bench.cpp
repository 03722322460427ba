// Prints how the download command compares with `curl -o` and `wget -O` fetching the same files
// from the same loopback server in the same run, the work events per transfer and the progress
// updates a second the window showed, and the program's peak memory while it downloads.
//
//   download_bench [--size-mb N] [--rounds N] [--dir PATH]
//     --size-mb  size of the big file (default 1024)
//     --rounds   rounds of the big file (default 5; the ten small files get two more)
//     --dir      where both write their files (default: a new folder in the system temp folder)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/measure.h"
#include "gui/application.h"
#include "gui/dialogs.h"
#include "tests/support/loopback_server.h"
#include "window/main_window.h"

extern char** environ;

namespace vendrisk {
namespace {

namespace fs = std::filesystem;
using namespace vendrisk::bench;

// Runs a program to its end; returns the seconds it took, or nothing when it failed.
std::optional<double> Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return std::nullopt;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = SecondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return seconds;
}

struct Bench {
    TForm1& form;
    loopback::LoopbackServer& server;
    fs::path dir;
    long workEvents = 0;  // counted by Main's wrapper around the progress handler
    Clock::time_point lastEvent{};
    double longestGap = 0;      // seconds between two progress updates of one transfer
    double handlerSeconds = 0;  // spent in the progress handler (text, caption, messages)
    double afterLastEvent = 0;  // from the last progress update to the command's end (the save)

    void NoteWorkEvent() {
        const auto now = Clock::now();
        if (workEvents > 0) {
            longestGap =
                std::max(longestGap, std::chrono::duration<double>(now - lastEvent).count());
        }
        lastEvent = now;
        ++workEvents;
    }

    // Downloads `paths` through the command; returns seconds and peak memory above the start.
    std::pair<double, double> Command(const std::vector<std::string>& paths) {
        std::vector<std::string> items;
        for (const std::string& path : paths) {
            items.push_back(server.Url(path));
        }
        form.ListBox1->AssignItems(items);
        form.ListBox1->SelectAll();
        workEvents = 0;
        longestGap = 0;
        handlerSeconds = 0;
        const double before = StatusMb("VmRSS");
        ResetPeakMemory();
        const auto start = Clock::now();
        form.MenuItem1->Click();
        const double seconds = SecondsSince(start);
        afterLastEvent = workEvents > 0 ? SecondsSince(lastEvent) : 0;
        return {seconds, StatusMb("VmHWM") - before};
    }

    std::optional<double> Curl(const std::vector<std::string>& paths) {
        std::vector<std::string> args{"curl", "--silent", "--show-error", "--fail"};
        for (const std::string& path : paths) {
            args.push_back("--output");
            args.push_back((dir / ("curl-" + fs::path(path).filename().string())).string());
            args.push_back(server.Url(path));
        }
        return Run(args);
    }

    // Syncs the files curl wrote, and their folder, as the command does before each rename:
    // what curl would take to leave the same on the disk.
    double SyncCurlFiles(const std::vector<std::string>& paths) {
        const auto start = Clock::now();
        for (const std::string& path : paths) {
            const fs::path file = dir / ("curl-" + fs::path(path).filename().string());
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
            const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                ::fsync(folder);
                ::close(folder);
            }
        }
        return SecondsSince(start);
    }

    std::optional<double> Wget(const std::vector<std::string>& paths) {
        std::optional<double> total = 0.0;
        for (const std::string& path : paths) {  // wget writes one named file per call
            const std::optional<double> one =
                Run({"wget", "--quiet", "--no-proxy", "--output-document",
                     (dir / ("wget-" + fs::path(path).filename().string())).string(),
                     server.Url(path)});
            if (!one) {
                return std::nullopt;
            }
            *total += *one;
        }
        return total;
    }

    // Checks the sizes of the files that the command (and curl, unless `oursOnly`) wrote, then
    // removes them.
    bool Check(const std::vector<std::string>& paths, std::uintmax_t size, bool oursOnly = false) {
        bool ok = true;
        for (const std::string& path : paths) {
            const std::string name = fs::path(path).filename().string();
            std::vector<fs::path> files{dir / name};
            if (!oursOnly) {
                files.push_back(dir / ("curl-" + name));
                files.push_back(dir / ("wget-" + name));
            }
            for (const fs::path& file : files) {
                std::error_code error;
                if (fs::file_size(file, error) != size) {
                    std::printf("  WRONG SIZE: %s\n", file.c_str());
                    ok = false;
                }
                fs::remove(file, error);
            }
        }
        return ok;
    }

    // Returns the median time of the download command.
    double Compare(const char* title, const std::vector<std::string>& paths, std::uintmax_t size,
                   int rounds) {
        std::printf("%s\n", title);
        std::vector<double> curls, curlSyncs, wgets, ours;
        double peak = 0;
        for (int round = 1; round <= rounds; ++round) {
            // Each starts with no dirty data of the one before waiting for the disk.
            ::sync();
            const std::optional<double> curl = Curl(paths);
            const double curlSync = SyncCurlFiles(paths);
            ::sync();
            const std::optional<double> wget = Wget(paths);
            ::sync();
            const auto [seconds, extra] = Command(paths);
            if (!curl || !wget) {
                std::printf("  curl or wget failed\n");
                return 0;
            }
            std::printf(
                "  round %d: curl %.3f s (then %.3f s to sync its files), wget %.3f s, "
                "download command %.3f s (%.2fx curl); "
                "%ld work events, %.0f progress updates a second, longest gap %.0f ms, "
                "%.3f s in the progress handler, %.3f s from the last update to the end; "
                "peak memory above start %.1f MB\n",
                round, *curl, curlSync, *wget, seconds, seconds / *curl, workEvents,
                static_cast<double>(workEvents) / seconds, longestGap * 1000, handlerSeconds,
                afterLastEvent, extra);
            Check(paths, size);
            curls.push_back(*curl);
            curlSyncs.push_back(*curl + curlSync);
            wgets.push_back(*wget);
            ours.push_back(seconds);
            peak = std::max(peak, extra);
        }
        const double curl = Median(curls);
        const double command = Median(ours);
        std::printf(
            "  median: curl %.3f s, wget %.3f s, download command %.3f s: %.2fx curl, %.2fx wget; "
            "peak memory above start %.1f MB for %.1f MB files\n"
            "  curl with its files synced as the command syncs its own: %.3f s, the command "
            "%.2fx that\n",
            curl, Median(wgets), command, command / curl, command / Median(wgets), peak,
            static_cast<double>(size) / (1024.0 * 1024.0), Median(curlSyncs),
            command / Median(curlSyncs));
        return command;
    }

    // The same download with the work events unbound: no progress text, no repaint, no pumping.
    // Shows what the progress display costs per work event.
    void WithoutProgress(const std::string& path, std::uintmax_t size, double withProgress) {
        const TWorkEvent progress = form.IdHTTP1->OnWork;
        form.IdHTTP1->OnWork = nullptr;
        const auto [bare, extra] = Command({path});
        form.IdHTTP1->OnWork = progress;
        Command({path});  // once more with it, to count its events
        Check({path}, size, true);
        std::printf(
            "  without the progress handler: %.3f s; with it %ld work events, %.1f us each\n", bare,
            workEvents, (withProgress - bare) * 1e6 / static_cast<double>(workEvents));
    }
};

void ListCommands(TForm1& form) {
    constexpr int kEntries = 1'000'000;
    std::vector<std::string> items;
    items.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        items.push_back("http://www.example.com/files/archive-" + std::to_string(i) + ".zip");
    }
    form.ListBox1->AssignItems(items);
    for (int i = 0; i < kEntries; i += 2) {
        form.ListBox1->SetSelected(i, true);
    }
    auto start = Clock::now();
    form.MenuItem3->Click();
    const double copy = SecondsSince(start);
    start = Clock::now();
    form.MenuItem2->Click();
    const double remove = SecondsSince(start);
    std::printf(
        "List of %d entries, every second one selected: copy %.3f s, delete %.3f s "
        "(%d left)\n",
        kEntries, copy, remove, form.ListBox1->Count());
}

int Main(int argc, char** argv) {
    long sizeMb = 1024;
    int rounds = 5;
    std::optional<fs::path> chosen;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--size-mb") {
            sizeMb = std::strtol(argv[i + 1], nullptr, 10);
        } else if (option == "--dir") {
            chosen = argv[i + 1];
        } else if (option == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    std::string pattern = (fs::temp_directory_path() / "vendrisk-bench-XXXXXX").string();
    const fs::path dir = chosen ? *chosen : fs::path(::mkdtemp(pattern.data()));

    InitializeMainWindowModule();
    TApplication application(argc, argv);
    application.Initialize();
    auto form = std::make_unique<TForm1>(nullptr);
    Form1 = form.get();
    form->Show();  // a download stops when its window is closed
    SetDirectoryDialogHook([&dir](const std::string&, const std::string&) {
        return std::optional<std::string>(dir.string());
    });

    loopback::LoopbackServer server;
    const auto bigSize = static_cast<std::uintmax_t>(sizeMb) * 1024 * 1024;
    server.Route("/big.bin", loopback::Response::Generated(static_cast<std::int64_t>(bigSize)));
    std::vector<std::string> small;
    for (int i = 1; i <= 10; ++i) {
        const std::string path = "/small-" + std::to_string(i) + ".bin";
        server.Route(path, loopback::Response::Generated(1024 * 1024));
        small.push_back(path);
    }

    std::printf("Files written to %s\n", dir.c_str());
    Bench bench{*form, server, dir};
    const TWorkEvent progress = form->IdHTTP1->OnWork;
    form->IdHTTP1->OnWork = [&bench, progress](TObject* s, TWorkMode m, std::int64_t n) {
        bench.NoteWorkEvent();
        const auto start = Clock::now();
        progress(s, m, n);
        bench.handlerSeconds += SecondsSince(start);
    };
    const double big = bench.Compare(("One file of " + std::to_string(sizeMb) + " MB").c_str(),
                                     {"/big.bin"}, bigSize, rounds);
    bench.WithoutProgress("/big.bin", bigSize, big);
    bench.Compare("Ten files of 1 MB", small, 1024 * 1024, rounds + 2);
    ListCommands(*form);

    SetDirectoryDialogHook(nullptr);
    Form1 = nullptr;
    form.reset();
    if (!chosen) {
        fs::remove_all(dir);
    }
    FinalizeMainWindowModule();
    return 0;
}

}  // namespace
}  // namespace vendrisk

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    return vendrisk::Main(argc, argv);
}
