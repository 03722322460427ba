#include "window/main_window.h"

namespace vendrisk {

void TForm1::IdHTTP1WorkBegin(TObject*, TWorkMode, std::int64_t) {}

void TForm1::IdHTTP1Work(TObject*, TWorkMode, std::int64_t) {}

}  // namespace vendrisk
