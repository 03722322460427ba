#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "classes/failure_text.h"
#include "core/keyword_filter.h"
#include "core/link_list.h"
#include "core/scan_links.h"
#include "gui/dialogs.h"
#include "text/icu_collation.h"
#include "window/main_window.h"
#include "window/progress_steps.h"

namespace vendrisk {

namespace {

// The keyword filter reads both fields through the program-wide window at every call, so an edit
// made while the page was being fetched applies to the whole scan.
class MainWindowFields : public TLinkFields {
public:
    std::string KeywordText() const override { return Form1->Edit2->Text(); }
    std::string UrlText() const override { return Form1->Edit1->Text(); }
};

// The link list's order: the user's locale, ignoring case. Opened once; the locale does not
// change while the program runs.
const TextCollation& UserCollation() {
    static const std::unique_ptr<IcuCollation> collation = IcuCollation::ForUserLocale();
    return *collation;
}

int ProgressLength(std::size_t pageLength) {
    return pageLength > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(pageLength);
}

}  // namespace

void TForm1::Button1Click(TObject*) {
    if (RefuseWhileTransferRuns()) {
        return;
    }
    // Owned by this run and released on every way out, with the run's strings.
    auto links = std::make_unique<TLinkList>(UserCollation());

    // The body in the ANSI code page is the page text: one byte for each of its characters.
    // IdHTTP1 holds it, in memory kept for the next fetch.
    const std::string* pageText = nullptr;
    try {
        const std::string address = Edit1->Text();
        pageText = &IdHTTP1->Get(address);
    } catch (const std::exception& failure) {
        // Closing the window ends its transfer on purpose; a closed window tells nothing.
        if (Visible()) {
            ShowMessage(FailureText(failure));
        }
        return;
    }
    try {
        IdHTTP1->Disconnect();
    } catch (...) {
        ShowMessage("Error disconnecting from server");
        return;
    }
    if (!Visible()) {
        return;  // closed while the page arrived: the user has left, the page is dropped
    }

    ListBox1->Clear();
    ProgressBar1->SetMax(ProgressLength(pageText->size()));
    const MainWindowFields fields;
    ScanLinks(*pageText, fields, *links, ProgressSteps(*ProgressBar1));
    TLinkTexts entries = links->TakeText();
    links.reset();
    ListBox1->AssignItems(std::move(entries.text), std::move(entries.ends));
    ProgressBar1->SetPosition(ProgressBar1->Max());
    ShowMessage("Finished");
}

}  // namespace vendrisk
