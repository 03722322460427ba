#include "window/main_window.h"

namespace vendrisk {

void TForm1::MenuItem1Click(TObject*) {}

}  // namespace vendrisk
