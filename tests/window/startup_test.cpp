// The program's real start-up and shut-down, run in this process on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "classes/exception.h"
#include "classes/resource_list.h"
#include "gui/application.h"
#include "gui/dialogs.h"
#include "resources/ico_image.h"
#include "window/main_window.h"

namespace vendrisk {
namespace {

// What the checks saw while the program ran.
struct Observed {
    bool formIsMainWindow = false;
    bool formShown = false;
    std::optional<std::string> fileNameWhenShown;
    std::optional<std::string> fileNameWhenWindowDestroyed;
    std::vector<std::string> messages;
    bool loopWentOnAfterFailure = false;
    QImage applicationIcon;
    QString desktopFileName;
};
Observed observed;

std::uint32_t Le(std::string_view bytes, std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value =
            value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Runs in the loop once the main window is up.
void WhenShown() {
    observed.formIsMainWindow = Form1 != nullptr && Application()->MainForm() == Form1;
    observed.formShown = Form1 != nullptr && Form1->Widget()->isVisible();
    observed.fileNameWhenShown = CurrentFileName;
    observed.desktopFileName = QGuiApplication::desktopFileName();
    observed.applicationIcon = QApplication::windowIcon()
                                   .pixmap(QSize(104, 111))
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32);

    // A failure that escapes a handler of a real click goes to the application's handling.
    Form1->Button1->OnClick = [](TObject*) { throw Exception("Handler failed on purpose"); };
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);

    QTimer::singleShot(0, [] {
        observed.loopWentOnAfterFailure = true;
        CurrentFileName = "a file name long enough to live on the heap.html";
        QObject::connect(Form1->Widget(), &QObject::destroyed,
                         [] { observed.fileNameWhenWindowDestroyed = CurrentFileName; });
        Form1->Close();
    });
}

// One run of the program in one test: the application object exists once per process.
TEST(StartUp, RunsFromTheStoredLayoutAndEndsWhenTheWindowCloses) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    SetMessageBoxHook([](const std::string& text) { observed.messages.push_back(text); });
    // Runs as soon as the application object exists; the timer fires once the loop runs.
    qAddPreRoutine([] { QTimer::singleShot(0, WhenShown); });

    char name[] = "vendrisk";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(RunVendrisk(1, argv), 0);
    SetMessageBoxHook(nullptr);

    EXPECT_TRUE(observed.formIsMainWindow);
    EXPECT_TRUE(observed.formShown);
    // The installed desktop entry's name, so the desktop shows the entry's icon for the window.
    EXPECT_EQ(observed.desktopFileName.toStdString(), VENDRISK_APP_ID);
    EXPECT_EQ(observed.fileNameWhenShown, std::optional<std::string>(""));
    EXPECT_EQ(observed.messages, std::vector<std::string>{"Handler failed on purpose"});
    EXPECT_TRUE(observed.loopWentOnAfterFailure);
    // Finalisation released the name before the window went.
    EXPECT_EQ(observed.fileNameWhenWindowDestroyed, std::optional<std::string>(""));
    EXPECT_EQ(CurrentFileName, "");

    const TLResource* layout = Resources().Find("tform1");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->Name, "TForm1");
    EXPECT_EQ(layout->ValueType, "FORMDATA");
    EXPECT_EQ(layout->Value.size(), 1755u);
    EXPECT_EQ(layout->Value.substr(0, 4), "TPF0");

    const TLResource* icon = Resources().Find("MainIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Name, "MAINICON");
    EXPECT_EQ(icon->ValueType, "ICO");
    const std::string_view ico = icon->Value;
    ASSERT_EQ(ico.size(), 24926u);
    EXPECT_EQ(Le(ico, 0, 2), 0u);       // reserved
    EXPECT_EQ(Le(ico, 2, 2), 1u);       // an icon
    EXPECT_EQ(Le(ico, 4, 2), 1u);       // one image
    EXPECT_EQ(Le(ico, 6, 1), 104u);     // width
    EXPECT_EQ(Le(ico, 7, 1), 111u);     // height
    EXPECT_EQ(Le(ico, 12, 2), 15u);     // bits per pixel, as the directory says
    EXPECT_EQ(Le(ico, 14, 4), 24904u);  // image size
    EXPECT_EQ(Le(ico, 18, 4), 22u);     // image offset
    EXPECT_EQ(Le(ico, 22, 4), 40u);     // bitmap header size
    EXPECT_EQ(Le(ico, 26, 4), 104u);    // width
    EXPECT_EQ(Le(ico, 30, 4), 222u);    // colour rows and mask rows
    EXPECT_EQ(Le(ico, 36, 2), 16u);     // bits per pixel, as the bitmap says

    // The application's icon is the registered picture, pixel for pixel.
    const std::vector<IcoImage> pictures = DecodeIco(ico);
    ASSERT_EQ(pictures.size(), 1u);
    const QImage& shown = observed.applicationIcon;
    ASSERT_EQ(shown.size(), QSize(104, 111));
    int differing = 0;
    for (int y = 0; y < 111; ++y) {
        for (int x = 0; x < 104; ++x) {
            differing +=
                shown.pixel(x, y) != pictures[0].argb[static_cast<std::size_t>(y * 104 + x)];
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace vendrisk
