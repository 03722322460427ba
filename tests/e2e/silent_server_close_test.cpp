// The real program on a virtual X display, scanning a page whose server sends the head and three
// bytes and then nothing: the window manager's close must end it at once, with no message box,
// long before the read timeout would have.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/child_process.h"
#include "tests/e2e/x_desktop.h"
#include "tests/support/loopback_server.h"

namespace vendrisk::e2e {
namespace {

using loopback::LoopbackServer;
using loopback::RawStep;
using loopback::Response;

// The URL field, in client coordinates of the stored layout.
constexpr int kUrlFieldX = 100, kUrlFieldY = 27;
// Bounds for what a person would wait for; the program's read timeout (60 s) lies beyond.
constexpr auto kWindowTimeout = 30s;
constexpr auto kExitTimeout = 20s;

// The real program on its own display, with the steps both cases take: start it, scan an address
// typed into the URL field, close its window as a window manager would.
class SilentServerClose : public ::testing::Test {
protected:
    void Start(const std::string& name) {
        logPrefix_ = std::string(VENDRISK_E2E_OUTPUT_DIR) + "/" + name;
        desktop_ = std::make_unique<XDesktop>(logPrefix_ + ".xvfb.log");
        // As in the other X tests: libxkbcommon-x11 trips ASan's strict string checks.
        if (const char* asan = std::getenv("ASAN_OPTIONS")) {
            ::setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
        }
        program_ = std::make_unique<ChildProcess>(std::vector<std::string>{VENDRISK_PROGRAM},
                                                  logPrefix_ + ".vendrisk.log");
        main_ = desktop_->WaitForWindow(XDesktop::Query::Title("^Vendrisk$"), {}, kWindowTimeout);
        ASSERT_TRUE(main_.has_value()) << "the main window did not appear";
    }

    // Types the address and presses Enter; returns once the server has the request.
    void Scan(const LoopbackServer& server, const std::string& address) {
        desktop_->Click(*main_, kUrlFieldX, kUrlFieldY);
        desktop_->Keys({"ctrl+a"});
        desktop_->Type(address);
        desktop_->Keys({"Return"});
        ASSERT_TRUE(PollUntil([&] { return server.Requests().size() == 1; }, kWindowTimeout))
            << "the page was not requested";
    }

    void CloseAndExpectExitStatusZero() {
        const auto closed = RunCommand({VENDRISK_CLOSE_X_WINDOW, *main_});
        ASSERT_EQ(closed.status, 0);
        const auto status = program_->WaitFor(kExitTimeout);
        if (!status) {
            const std::string shot = logPrefix_ + ".failure.png";
            if (desktop_->Screenshot(shot)) {
                std::cout << "Screenshot of the failure: " << shot << "\n";
            }
        }
        ASSERT_TRUE(status.has_value()) << "the program still runs after its window was closed";
        EXPECT_EQ(*status, 0);
    }

    std::string logPrefix_;
    std::unique_ptr<XDesktop> desktop_;
    std::unique_ptr<ChildProcess> program_;
    std::optional<XDesktop::Window> main_;
};

TEST_F(SilentServerClose, WindowManagerCloseEndsTheProgramWithoutABox) {
    LoopbackServer server;
    server.Route("/page", Response::Raw({RawStep::Send("HTTP/1.1 200 OK\r\nContent-Length: "
                                                       "1000\r\n\r\nabc"),
                                         RawStep::Stall()}));
    ASSERT_NO_FATAL_FAILURE(Start("silent_server_close"));
    ASSERT_NO_FATAL_FAILURE(Scan(server, server.Url("/page")));
    SleepFor(500ms);  // the head and the three bytes are in; the server is silent now

    EXPECT_EQ(desktop_->VisibleWindows(XDesktop::Query::Title("^Vendrisk$")).size(), 1u)
        << "a message box is open";
    CloseAndExpectExitStatusZero();
}

// A page whose scan keeps the program busy for a while (a million links to sort and list),
// without pumping messages: a close that comes meanwhile waits in the queue and must not be lost
// to the "Finished" box that follows.
TEST_F(SilentServerClose, CloseDuringTheScanIsNotLostToTheBox) {
    std::string page;
    for (std::int64_t i = 0; i < 3'000'000; ++i) {
        page +=
            "<a href=\"/files/archive-" + std::to_string(i * 7919 % 3'000'017) + ".zip\">x</a>\n";
    }
    LoopbackServer server;
    server.Route("/page", Response::Ok(page));
    ASSERT_NO_FATAL_FAILURE(Start("close_during_scan"));
    ASSERT_NO_FATAL_FAILURE(Scan(server, server.Url("/page")));
    SleepFor(300ms);  // the page is in; the scan is at work
    CloseAndExpectExitStatusZero();
}

}  // namespace
}  // namespace vendrisk::e2e
