// Prints how the scan command compares, from the click on "Go!" to "Finished", with
// `curl -s URL | rg -o -a ... | LC_ALL=C sort -f -u` on the same page from the same loopback
// server in the same run; the program's peak memory during the scan; and what the progress bar's
// position updates cost.
//
//   scan_e2e_bench [--size-mb N] [--rounds N] [--one-link]
//     --size-mb  size of the generated page (default 100)
//     --rounds   rounds of both, of which the medians are compared (default 5)
//     --one-link a page of that size that is almost all one link
#include <QByteArray>
#include <QProgressBar>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/measure.h"
#include "core/scan_page.h"
#include "gui/application.h"
#include "gui/dialogs.h"
#include "synthetic_page.h"
#include "tests/support/loopback_server.h"
#include "window/main_window.h"
#include "window/progress_steps.h"

namespace vendrisk {
namespace {

using namespace vendrisk::bench;

// The peer: the page fetched by curl, the links found by ripgrep, case folded and duplicates
// dropped by sort. Seconds, or a negative number when it failed.
double Pipeline(const std::string& url) {
    const std::string command = "curl -s '" + url +
                                "' | rg -o -a 'http://[^\"'\"'\"'<]*| href=\"[^\"'\"'\"'<]*' "
                                "| LC_ALL=C sort -f -u > /dev/null";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    return status == 0 ? SecondsSince(start) : -1;
}

// The positions the scan gives the bar, set on the real bar one after the other; then through the
// steps the command uses, which end on the same full bar.
void ProgressCost(TForm1& form, const std::string& page) {
    std::vector<std::int32_t> positions;
    ScanPage(page, nullptr, [&](std::int32_t position) { positions.push_back(position); });
    TProgressBar& bar = *form.ProgressBar1;
    bar.SetMax(static_cast<int>(page.size()));
    bar.SetPosition(0);
    auto start = Clock::now();
    for (const std::int32_t position : positions) {
        bar.SetPosition(position);
    }
    const double every = SecondsSince(start);
    bar.SetPosition(0);
    int updates = 0;
    QObject::connect(qobject_cast<QProgressBar*>(bar.Widget()), &QProgressBar::valueChanged,
                     [&updates] { ++updates; });
    start = Clock::now();
    ProgressSteps steps(bar);
    for (const std::int32_t position : positions) {
        steps(position);
    }
    bar.SetPosition(bar.Max());
    const double stepped = SecondsSince(start);
    std::printf(
        "Progress: %zu positions set one by one on the bar %.1f ms (%.2f us each); in the "
        "command's steps %.1f ms (%d updates), ending full at %d of %d\n",
        positions.size(), every * 1e3, every * 1e6 / static_cast<double>(positions.size()),
        stepped * 1e3, updates, bar.Position(), bar.Max());
}

// Two parts of the command on their own: the fetch through the window's HTTP component, and the
// list box taking the entries the last scan left in it.
void Parts(TForm1& form, const std::string& url) {
    std::vector<double> fetch;
    std::vector<double> fill;
    // As the scan hands them over: one text, each entry known by its end.
    std::string text;
    std::vector<std::size_t> ends;
    for (int i = 0; i < form.ListBox1->Count(); ++i) {
        text += form.ListBox1->Item(i);
        ends.push_back(text.size());
    }
    for (int round = 0; round < 3; ++round) {
        auto start = Clock::now();
        form.IdHTTP1->Get(url);
        form.IdHTTP1->Disconnect();
        fetch.push_back(SecondsSince(start));
        std::string textCopy = text;
        std::vector<std::size_t> endsCopy = ends;
        start = Clock::now();
        form.ListBox1->Clear();
        form.ListBox1->AssignItems(std::move(textCopy), std::move(endsCopy));
        fill.push_back(SecondsSince(start));
    }
    std::printf("Parts (medians): fetch %.3f s, list box clear and fill with %zu entries %.3f s\n",
                Median(fetch), ends.size(), Median(fill));
}

int Main(int argc, char** argv) {
    long sizeMb = 100;
    int rounds = 5;
    bool oneLink = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--one-link") {
            oneLink = true;
        } else if (option == "--size-mb" && i + 1 < argc) {
            sizeMb = std::strtol(argv[++i], nullptr, 10);
        } else if (option == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        }
    }

    InitializeMainWindowModule();
    TApplication application(argc, argv);
    application.Initialize();
    auto form = std::make_unique<TForm1>(nullptr);
    Form1 = form.get();
    form->Show();
    std::vector<std::string> messages;
    SetMessageBoxHook([&messages](const std::string& text) { messages.push_back(text); });

    const auto bytes = static_cast<std::size_t>(sizeMb) << 20;
    const std::string page = oneLink ? bench::OneLinkPage(bytes) : bench::SyntheticPage(bytes);
    loopback::LoopbackServer server;
    server.Route("/dir/page.html", loopback::Response::Ok(page));
    const std::string url = server.Url("/dir/page.html");
    form->Edit1->SetText(url);
    form->Edit2->SetText("");
    std::printf("Page of %zu bytes at %s\n", page.size(), url.c_str());

    std::vector<double> ours;
    std::vector<double> peer;
    double peak = 0;
    for (int round = 1; round <= rounds; ++round) {
        const double pipeline = Pipeline(url);
        messages.clear();
        const double before = StatusMb("VmRSS");
        ResetPeakMemory();
        const auto start = Clock::now();
        form->Button1->Click();
        const double seconds = SecondsSince(start);
        const double extra = StatusMb("VmHWM") - before;
        if (pipeline < 0 || messages != std::vector<std::string>{"Finished"}) {
            std::printf("  round %d failed: %s\n", round,
                        pipeline < 0 ? "the pipeline" : "the scan command");
            return 1;
        }
        std::printf(
            "  round %d: curl | rg | sort %.3f s, scan command %.3f s (%.2fx), %d entries, "
            "peak memory above start %.1f MB\n",
            round, pipeline, seconds, seconds / pipeline, form->ListBox1->Count(), extra);
        ours.push_back(seconds);
        peer.push_back(pipeline);
        peak = std::max(peak, extra);
    }
    std::printf(
        "Median of %d: curl | rg | sort %.3f s, scan command %.3f s, ratio %.2fx; peak memory "
        "above start %.1f MB for a %.1f MB page\n",
        rounds, Median(peer), Median(ours), Median(ours) / Median(peer), peak,
        static_cast<double>(page.size()) / (1024.0 * 1024.0));
    Parts(*form, url);
    ProgressCost(*form, page);

    SetMessageBoxHook(nullptr);
    Form1 = nullptr;
    form.reset();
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
