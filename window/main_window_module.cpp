#include <cstdint>
#include <string>

#include "classes/component_registry.h"
#include "classes/resource_list.h"
#include "forms/kMainWindowLayout.h"
#include "window/main_window.h"

namespace vendrisk {

TForm1* Form1 = nullptr;
std::string CurrentFileName;
std::int64_t TotalWorkCount = 0;

void InitializeMainWindowModule() {
    CurrentFileName = "";
    Resources().Add("TForm1", "FORMDATA", {kMainWindowLayout});
    // The layout's one class from outside the GUI layer, which registers its own.
    RegisterComponentClass("TIdHTTP", [](TComponent* owner) { return new TIdHTTP(owner); });
}

void FinalizeMainWindowModule() {
    std::string().swap(CurrentFileName);  // releases the text, not only empties it
}

}  // namespace vendrisk
