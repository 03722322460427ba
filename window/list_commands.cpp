#include "window/main_window.h"

namespace vendrisk {

void TForm1::MenuItem2Click(TObject*) {}

void TForm1::MenuItem3Click(TObject*) {}

void TForm1::MenuItem4Click(TObject*) {}

}  // namespace vendrisk
