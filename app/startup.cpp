#include "app/startup.h"

#include <QGuiApplication>
#include <tuple>

#include "classes/resource_list.h"
#include "gui/application.h"
#include "resources/main_icon.h"
#include "window/main_window.h"

namespace vendrisk {

// Start-up and shut-down in a fixed order, spelled out here rather than left to the order in
// which static objects of different files happen to be initialised.
int RunVendrisk(int argc, char** argv) {
    // The widget set and the application object come first, as the GUI library's own modules
    // would set them up before any module of the program.
    TApplication application(argc, argv);
    // Lets the desktop match the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VENDRISK_APP_ID));
    // The window's module: an empty CurrentFileName and the layout "TForm1".
    InitializeMainWindowModule();
    // The icon goes into the resource list before the application object looks it up.
    std::apply([](auto... piece) { Resources().Add("MAINICON", "ICO", {piece...}); },
               MainIconPieces());
    application.Initialize();
    application.CreateForm(Form1);
    application.Run();
    // Released before the application object destroys the window with itself.
    FinalizeMainWindowModule();
    return 0;
}

}  // namespace vendrisk
