/*
 * Builds the window from its stored layout and guards its transfers. The constructor loads the
 * layout with the handler table from Methods, so stored event names reach member functions. It
 * then fetches each named component as its expected class, stopping with EReadError at the first
 * one missing or mistyped. Enter in either field reuses Button1's click, Closing aborts a busy
 * IdHTTP1, and RefuseWhileTransferRuns is the check Button1Click makes first.
 */
#include "window/main_window.h"

#include <string>

#include "classes/exception.h"
#include "gui/dialogs.h"

namespace vendrisk {

namespace {

// The owned component of that name as the class the window expects; a layout that lacks it or
// stores another class is refused.
template <typename T>
T* ComponentAs(const TComponent& form, std::string_view name) {
    TComponent* component = form.FindComponent(name);
    if (component == nullptr) {
        throw EReadError("The stored layout has no component " + std::string(name));
    }
    // A pointer dynamic_cast gives null instead of throwing when the class differs, so the test
    // below catches a component stored under the right name but with another class.
    T* typed = dynamic_cast<T*>(component);
    if (typed == nullptr) {
        throw EReadError("The stored component " + std::string(name) + " has the wrong class");
    }
    return typed;
}

}  // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    LoadLayout(Methods());
    Button1 = ComponentAs<TButton>(*this, "Button1");
    Edit1 = ComponentAs<TEdit>(*this, "Edit1");
    Edit2 = ComponentAs<TEdit>(*this, "Edit2");
    GroupBox1 = ComponentAs<TGroupBox>(*this, "GroupBox1");
    GroupBox2 = ComponentAs<TGroupBox>(*this, "GroupBox2");
    IdHTTP1 = ComponentAs<TIdHTTP>(*this, "IdHTTP1");
    // IdHTTP1Waiting has no entry in Methods, so it is bound here, once IdHTTP1 has been fetched.
    IdHTTP1->OnWaiting = [this] { IdHTTP1Waiting(); };
    ListBox1 = ComponentAs<TListBox>(*this, "ListBox1");
    MainMenu1 = ComponentAs<TMainMenu>(*this, "MainMenu1");
    MenuItem1 = ComponentAs<TMenuItem>(*this, "MenuItem1");
    MenuItem2 = ComponentAs<TMenuItem>(*this, "MenuItem2");
    MenuItem3 = ComponentAs<TMenuItem>(*this, "MenuItem3");
    MenuItem4 = ComponentAs<TMenuItem>(*this, "MenuItem4");
    Panel1 = ComponentAs<TPanel>(*this, "Panel1");
    PopupMenu1 = ComponentAs<TPopupMenu>(*this, "PopupMenu1");
    ProgressBar1 = ComponentAs<TProgressBar>(*this, "ProgressBar1");
}

TMethodTable TForm1::Methods() {
    // Each wrapper captures this and the member pointer, so firing the event runs that handler on
    // this form.
    auto notify = [this](void (TForm1::*handler)(TObject*)) {
        return TNotifyEvent([this, handler](TObject* Sender) { (this->*handler)(Sender); });
    };
    auto keyPress = [this](void (TForm1::*handler)(TObject*, char&)) {
        return TKeyPressEvent(
            [this, handler](TObject* Sender, char& Key) { (this->*handler)(Sender, Key); });
    };
    return {
        {"Button1Click", notify(&TForm1::Button1Click)},
        {"Edit1KeyPress", keyPress(&TForm1::Edit1KeyPress)},
        {"Edit2KeyPress", keyPress(&TForm1::Edit2KeyPress)},
        {"IdHTTP1Work",
         TWorkEvent([this](TObject* ASender, TWorkMode AWorkMode, std::int64_t AWorkCount) {
             IdHTTP1Work(ASender, AWorkMode, AWorkCount);
         })},
        {"IdHTTP1WorkBegin",
         TWorkBeginEvent([this](TObject* ASender, TWorkMode AWorkMode, std::int64_t AWorkCountMax) {
             IdHTTP1WorkBegin(ASender, AWorkMode, AWorkCountMax);
         })},
        {"MenuItem1Click", notify(&TForm1::MenuItem1Click)},
        {"MenuItem2Click", notify(&TForm1::MenuItem2Click)},
        {"MenuItem3Click", notify(&TForm1::MenuItem3Click)},
        {"MenuItem4Click", notify(&TForm1::MenuItem4Click)},
        {"PopupMenu1Popup", notify(&TForm1::PopupMenu1Popup)},
    };
}

// Enter runs the scan as a click on "Go!" would; the key itself goes on to the field unchanged.
void TForm1::Edit1KeyPress(TObject*, char& Key) {
    if (Key == '\r') {
        Button1->Click();
    }
}

// The keyword field behaves like the URL field: Enter starts the scan.
void TForm1::Edit2KeyPress(TObject*, char& Key) {
    if (Key == '\r') {
        Button1->Click();
    }
}

// The items stay as stored, whatever the list holds.
void TForm1::PopupMenu1Popup(TObject*) {}

void TForm1::Closing() {
    // An aborted Get throws inside Button1Click, which stays silent because the window is no
    // longer visible.
    if (IdHTTP1->Busy()) {
        IdHTTP1->Abort();
    }
}

bool TForm1::RefuseWhileTransferRuns() {
    // Either a busy IdHTTP1 or a download walk refuses the command. Only when both are idle does
    // this return false and let it go ahead.
    if (!IdHTTP1->Busy() && !downloadWalking_) {
        return false;
    }
    ShowMessage("A transfer is already in progress.");
    return true;
}

}  // namespace vendrisk
