#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gui/controls.h"
#include "gui/form.h"
#include "gui/list_box.h"
#include "gui/menus.h"
#include "http/id_http.h"

namespace vendrisk {

// The program's one window: the URL and keyword fields, "Go!", the link list with its pop-up menu,
// the scan's progress bar and the download panel. Built from the stored layout "TForm1".
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);

    std::string_view ClassName() const override { return "TForm1"; }

    TButton* Button1 = nullptr;
    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TIdHTTP* IdHTTP1 = nullptr;
    TListBox* ListBox1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* MenuItem1 = nullptr;
    TMenuItem* MenuItem2 = nullptr;
    TMenuItem* MenuItem3 = nullptr;
    TMenuItem* MenuItem4 = nullptr;
    TPanel* Panel1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TProgressBar* ProgressBar1 = nullptr;

    void Button1Click(TObject* Sender);              // scan_command.cpp
    void Edit1KeyPress(TObject* Sender, char& Key);  // main_window.cpp
    void Edit2KeyPress(TObject* Sender, char& Key);  // main_window.cpp
    void IdHTTP1Work(TObject* ASender, TWorkMode AWorkMode,
                     std::int64_t AWorkCount);  // transfer_progress.cpp
    void IdHTTP1WorkBegin(TObject* ASender, TWorkMode AWorkMode,
                          std::int64_t AWorkCountMax);  // transfer_progress.cpp
    void MenuItem1Click(TObject* Sender);               // download_command.cpp
    void MenuItem2Click(TObject* Sender);               // list_commands.cpp
    void MenuItem3Click(TObject* Sender);               // list_commands.cpp
    void MenuItem4Click(TObject* Sender);               // list_commands.cpp
    void PopupMenu1Popup(TObject* Sender);              // main_window.cpp

protected:
    // Closing the window ends a transfer under way at once, so the program can end.
    void Closing() override;

private:
    // The handlers by name, for binding the stored events.
    TMethodTable Methods();
    // Keeps the window alive while IdHTTP1 waits for a silent server, as the work events do
    // while bytes arrive.
    void IdHTTP1Waiting();  // transfer_progress.cpp
    // Refuses a second transfer on IdHTTP1 while one runs, or while a download walks its entries
    // (messages are pumped during a transfer and before each entry).
    bool RefuseWhileTransferRuns();

    bool downloadWalking_ = false;
};

// Program-wide values of the window's module.
extern TForm1* Form1;
extern std::string CurrentFileName;  // file name of the entry being downloaded
extern std::int64_t TotalWorkCount;  // size announced by the latest work-begin event

// The window module's initialisation and finalisation, called by main in this order around the
// application's life.
void InitializeMainWindowModule();
void FinalizeMainWindowModule();

}  // namespace vendrisk
