// Closing the main window while a page is on its way ends the transfer and the program.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <string>
#include <vector>

#include "app/startup.h"
#include "gui/dialogs.h"
#include "tests/support/loopback_server.h"
#include "window/main_window.h"

namespace vendrisk {
namespace {

using loopback::LoopbackServer;
using loopback::RawStep;
using loopback::Response;

LoopbackServer* server = nullptr;
std::vector<std::string> messages;
bool scanReturned = false;

// Starts a scan of a page that never finishes, and closes the window from within the transfer
// as a person clicking the close button would.
void ScanThenClose() {
    Form1->Edit1->SetText(server->Url("/never-ends"));
    // Only the close may end this transfer: a client that missed it would wait here for good.
    Form1->IdHTTP1->ReadTimeout = std::chrono::hours(1);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { Form1->Close(); }, Qt::QueuedConnection);
    Form1->Button1->Click();
    scanReturned = true;
}

TEST(CloseDuringTransfer, EndsTheTransferAndTheProgram) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    LoopbackServer loopback;
    loopback.Route(
        "/never-ends",
        Response::Raw({RawStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" +
                                     std::string(4096, 'x')),
                       RawStep::Stall()}));
    server = &loopback;
    SetMessageBoxHook([](const std::string& text) { messages.push_back(text); });
    qAddPreRoutine([] { QTimer::singleShot(0, ScanThenClose); });

    char name[] = "vendrisk";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(RunVendrisk(1, argv), 0);
    SetMessageBoxHook(nullptr);

    EXPECT_TRUE(scanReturned);
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(loopback.Requests().size(), 1u);
}

}  // namespace
}  // namespace vendrisk
