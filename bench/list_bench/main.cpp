// list_bench: the list box operations of the scan and the list commands on a long list, in a
// shown window on Qt's offscreen platform (unless QT_QPA_PLATFORM says otherwise). Each step
// includes the window messages it causes (layout and painting). Figures go to stdout.
//
//   list_bench [ENTRIES]      default 1000000

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/form.h"
#include "gui/list_box.h"

namespace vendrisk::bench {
namespace {

using Clock = std::chrono::steady_clock;

class TBenchForm : public TForm {
public:
    explicit TBenchForm(TComponent* owner) : TForm(owner) {
        SetCaption("list_bench");
        SetBounds(0, 0, 569, 357);
        // The list is created with the form as its owner and placed on it below the top 112
        // pixels.
        List = new TListBox(this);
        List->SetParent(this);
        List->SetBounds(0, 112, 569, 234);
        // Both selection modes are needed so that SelectAll and SetSelected can mark many entries
        // at once.
        List->SetMultiSelect(true);
        List->SetExtendedSelect(true);
    }
    std::string_view ClassName() const override { return "TBenchForm"; }
    TListBox* List;
};

// Resident memory of the process in bytes.
long long ResidentBytes() {
    // Reads the "VmRSS:" line, for example "VmRSS:   123456 kB", and returns 123456 * 1024 bytes;
    // atoll skips the spaces after the six-character prefix and stops at " kB". Returns -1 if the
    // line is missing.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atoll(line.c_str() + 6) * 1024;
        }
    }
    return -1;
}

double MiB(long long bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

template <typename Step>
double Timed(Step step) {
    const auto start = Clock::now();
    step();
    Application()->ProcessMessages();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Links as a scan yields them: sorted, of typical length, one after the other in one text.
struct Entries {
    std::string text;
    std::vector<std::size_t> ends;
};

// Entry i spans text[ends[i-1], ends[i]), with the first starting at 0. The zero-padded %07d keeps
// byte order equal to numeric order, so the entries come out sorted: entry 0 ends in
// "0000000/article.html".
Entries MakeEntries(int count) {
    Entries entries;
    entries.ends.reserve(static_cast<std::size_t>(count));
    char text[96];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "http://www.example.com/news/2026/%07d/article.html", i);
        entries.text += text;
        entries.ends.push_back(entries.text.size());
    }
    return entries;
}

}  // namespace
}  // namespace vendrisk::bench

int main(int argc, char** argv) {
    using namespace vendrisk;
    using namespace vendrisk::bench;
    // The last argument 0 keeps any QT_QPA_PLATFORM the caller already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    // At least two entries are needed, because the final check reads Item(0) after the even
    // entries are gone.
    if (count <= 1) {
        std::fprintf(stderr, "usage: list_bench [ENTRIES > 1]\n");
        return 2;
    }

    TApplication app(argc, argv);
    TBenchForm* form = nullptr;
    app.CreateForm(form);
    form->Show();
    app.ProcessMessages();
    TListBox& list = *form->List;

    // Resident memory is sampled before and after building, so the text's own cost can be told
    // apart from the list's part.
    const long long before = ResidentBytes();
    Entries entries = MakeEntries(count);
    const auto textBytes = static_cast<long long>(entries.text.size());
    const long long afterBuilding = ResidentBytes();

    double assignModelMs = 0;
    // assignModelMs times AssignItems alone, while the outer figure also includes the view's
    // layout. The moved text and ends leave entries empty.
    const double assignMs = Timed([&] {
        const auto start = Clock::now();
        list.AssignItems(std::move(entries.text), std::move(entries.ends));
        assignModelMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    });
    const long long afterAssign = ResidentBytes();
    const double selectAllMs = Timed([&] { list.SelectAll(); });
    int selected = 0;
    const double queryMs = Timed([&] {
        for (int i = 0; i < list.Count(); ++i) {
            selected += list.Selected(i) ? 1 : 0;
        }
    });
    // Selects indices 0, 2, 4 and so on; for example, 5 entries select 0, 2 and 4.
    const double everySecondMs = Timed([&] {
        list.ClearSelection();
        for (int i = 0; i < list.Count(); i += 2) {
            list.SetSelected(i, true);
        }
    });
    const double deleteMs = Timed([&] { list.DeleteSelected(); });
    const int left = list.Count();
    // With the even entries deleted, the first one left is entry 1, so its text contains
    // "0000001". For 5 entries, entries 1 and 3 remain, which is 5 / 2 = 2.
    const bool keptOdd = list.Item(0).find("0000001") != std::string::npos;
    const double clearMs = Timed([&] { list.Clear(); });

    std::printf("entries                      %d (%.1f MiB of text, %.1f bytes each)\n", count,
                MiB(textBytes), static_cast<double>(textBytes) / count);
    std::printf("entries built                %.1f MiB resident\n", MiB(afterBuilding - before));
    std::printf("list holding them            %.1f MiB resident (%.2f x the text)\n",
                MiB(afterAssign - before),
                static_cast<double>(afterAssign - before) / static_cast<double>(textBytes));
    std::printf("  of it the list's own part  %.1f MiB (flags, view layout)\n",
                MiB(afterAssign - afterBuilding));
    std::printf("AssignItems                  %8.1f ms (%.1f ms before the view lays out)\n",
                assignMs, assignModelMs);
    std::printf("SelectAll                    %8.1f ms\n", selectAllMs);
    std::printf("Selected(i) for every entry  %8.1f ms (%d selected)\n", queryMs, selected);
    std::printf("select every second entry    %8.1f ms\n", everySecondMs);
    std::printf("DeleteSelected               %8.1f ms (%d left, %s)\n", deleteMs, left,
                keptOdd ? "the odd ones" : "WRONG ENTRIES");
    std::printf("Clear                        %8.1f ms\n", clearMs);
    form->Close();
    // The exit status is 0 only when the right entries were kept and exactly half of them (rounded
    // down) remain.
    return keptOdd && left == count / 2 ? 0 : 1;
}
