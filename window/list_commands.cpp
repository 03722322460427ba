#include <string>

#include "gui/clipboard.h"
#include "window/main_window.h"

namespace vendrisk {

// "&Delete From List": every selected entry goes, the others stay in their order.
void TForm1::MenuItem2Click(TObject*) {
    ListBox1->DeleteSelected();  // one pass, so half of a huge list goes quickly
}

// "&Copy to Clipboard": the selected entries in list order, each ending in a line feed.
void TForm1::MenuItem3Click(TObject*) {
    std::string text;
    bool anySelected = false;
    const int count = ListBox1->Count();
    for (int index = 0; index < count; ++index) {
        if (ListBox1->Selected(index)) {
            text += ListBox1->Item(index);
            text += '\n';
            anySelected = true;
        }
    }
    if (anySelected) {  // with nothing selected the clipboard keeps what it holds
        Clipboard()->SetAsText(text);
    }
}

// "C&lear": the list only; the progress bar and the fields stay as they are.
void TForm1::MenuItem4Click(TObject*) {
    ListBox1->Clear();
}

}  // namespace vendrisk
