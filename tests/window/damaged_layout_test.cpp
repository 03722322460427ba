// A stored layout that lacks one of the window's components, or stores it with another class,
// is refused: the window is not built and Form1 stays empty. One case per process (the program's
// resource list finds the first layout registered under a name); the case comes from
// DAMAGED_LAYOUT_CASE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "classes/exception.h"
#include "classes/form_stream.h"
#include "classes/form_text.h"
#include "classes/resource_list.h"
#include "gui/application.h"
#include "window/main_window.h"

namespace vendrisk {
namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "the layout has no " << from;
        return text;
    }
    return text.replace(at, from.size(), to);
}

TEST(DamagedLayout, IsRefusedAndLeavesForm1Empty) {
    const char* chosen = std::getenv("DAMAGED_LAYOUT_CASE");
    const std::string damage = chosen != nullptr ? chosen : "missing";
    std::ifstream file(VENDRISK_MAIN_WINDOW_LFM);
    std::stringstream text;
    text << file.rdbuf();
    // The main menu is the one component that neither the layout nor the GUI layer itself looks
    // at by class, so the window's own check is what catches it.
    std::string layout = Replaced(text.str(), "  Menu = MainMenu1\n", "");
    std::string expected;
    if (damage == "missing") {
        layout = Replaced(layout, "  object MainMenu1: TMainMenu\n  end\n", "");
        expected = "The stored layout has no component MainMenu1";
    } else {
        layout = Replaced(layout, "object MainMenu1: TMainMenu", "object MainMenu1: TPopupMenu");
        expected = "The stored component MainMenu1 has the wrong class";
    }
    // Registered ahead of the real layout, so the window finds this one.
    const std::string stream = WriteFormStream(ParseFormText(layout));
    Resources().Add("TForm1", "FORMDATA", {stream});

    int argc = 1;
    char name[] = "window";
    char* argv[] = {name, nullptr};
    TApplication application(argc, argv);
    InitializeMainWindowModule();
    application.Initialize();
    try {
        application.CreateForm(Form1);
        ADD_FAILURE() << "the damaged layout was accepted";
    } catch (const EReadError& failure) {
        EXPECT_EQ(std::string(failure.what()), expected);
    }
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(application.MainForm(), nullptr);
    FinalizeMainWindowModule();
}

}  // namespace
}  // namespace vendrisk
