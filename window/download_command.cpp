#include <exception>
#include <optional>
#include <string>

#include "classes/stream.h"
#include "gui/application.h"
#include "gui/dialogs.h"
#include "window/file_save.h"
#include "window/main_window.h"

namespace vendrisk {

namespace {

// The part of the address after its last "/", byte for byte: the whole address when it holds no
// "/", empty when it ends in one.
std::string FileNameOfAddress(const std::string& address) {
    const auto slash = address.rfind('/');
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

// Takes the content of an entry that cannot be saved: it is fetched all the same, then dropped.
class DiscardingStream : public TStream {
public:
    void Write(const void*, std::size_t) override {}
};

// Hides the download panel on every way out of the command.
class PanelShown {
public:
    explicit PanelShown(TPanel* panel) : panel_(panel) { panel_->SetVisible(true); }
    ~PanelShown() { panel_->SetVisible(false); }
    PanelShown(const PanelShown&) = delete;
    PanelShown& operator=(const PanelShown&) = delete;

private:
    TPanel* panel_;
};

}  // namespace

// "D&ownload": fetches each selected entry and saves it under its last segment in a directory the
// user picks. An entry that cannot be fetched or saved is passed over without a word; only the
// directory's content tells what arrived.
void TForm1::MenuItem1Click(TObject*) {
    if (RefuseWhileTransferRuns()) {
        return;
    }
    if (ListBox1->Count() == 0) {
        return;
    }
    TSelectDirectoryDialog dialog(nullptr);
    dialog.Title = "Select a directory";
    dialog.InitialDir.clear();
    if (!dialog.Execute()) {
        return;
    }
    const std::string directory = dialog.FileName;

    const PanelShown panel(Panel1);
    // Between two entries IdHTTP1 is idle while messages are pumped: the walk itself counts as
    // the transfer under way, so a scan or download chosen then is refused too.
    downloadWalking_ = true;
    const struct WalkEnds {
        bool& walking;
        ~WalkEnds() { walking = false; }
    } walkEnds{downloadWalking_};
    const int lastIndex = ListBox1->Count() - 1;
    for (int index = 0; index <= lastIndex; ++index) {
        // Messages are pumped during the walk: the window may have been closed (which ends the
        // transfer under way), or another command may have shortened the list.
        if (!Visible() || index >= ListBox1->Count()) {
            break;
        }
        if (!ListBox1->Selected(index)) {
            continue;
        }
        const std::string address(ListBox1->Item(index));
        const std::string fileName = FileNameOfAddress(address);
        CurrentFileName = fileName;
        Panel1->SetCaption("Downloading " + fileName);
        Application()->ProcessMessages();  // show the text before the fetch blocks the window
        if (!Visible()) {
            break;
        }

        // The content goes into a temporary file in the chosen directory, which replaces the
        // target only once the whole response has arrived: a failed fetch leaves the disk as it
        // was, and a response larger than the memory does not bring the program down.
        std::optional<ReplacingFileStream> file;
        try {
            file.emplace(directory, fileName);
        } catch (const std::exception&) {
            // A refused name or an unusable directory: nothing will be saved.
        }
        DiscardingStream discard;
        try {
            IdHTTP1->Get(address, file ? static_cast<TStream&>(*file) : discard, {});
        } catch (const std::exception&) {
            continue;  // the temporary file goes with `file`; an existing file keeps its content
        }
        try {
            IdHTTP1->Disconnect();
        } catch (...) {
            // The response is complete; a failed close does not spoil it.
        }
        if (file) {
            try {
                file->Commit();
            } catch (const std::exception&) {
                // Not saved (a full disk, say): on to the next entry.
            }
        }
    }
}

}  // namespace vendrisk
