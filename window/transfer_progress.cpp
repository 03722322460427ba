#include "gui/application.h"
#include "window/main_window.h"
#include "window/progress_text.h"

namespace vendrisk {

void TForm1::IdHTTP1WorkBegin(TObject*, TWorkMode, std::int64_t AWorkCountMax) {
    TotalWorkCount = AWorkCountMax;
}

void TForm1::IdHTTP1Work(TObject*, TWorkMode, std::int64_t AWorkCount) {
    // Set whether or not the panel is shown (it is hidden during a scan's page fetch).
    Panel1->SetCaption(
        ProgressText(CurrentFileName, AWorkCount, TotalWorkCount, UserDecimalSeparator()));
    // The fetch blocks the GUI thread: this is where the window repaints and takes input.
    Application()->ProcessMessages();
}

void TForm1::IdHTTP1Waiting() {
    // Between arrivals nothing else lets the window repaint, take input or be closed; a second
    // command started here is refused as during the work events, and a close aborts the fetch.
    Application()->ProcessMessages();
}

}  // namespace vendrisk
