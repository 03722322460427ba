// The real program on a virtual X display, used with mouse and keyboard the way a person does:
// scan a page of a loopback server, copy the found links, download them, close the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/commands/temp_dir.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/x_desktop.h"
#include "tests/support/loopback_server.h"

namespace vendrisk::e2e {
namespace {

using loopback::LoopbackServer;
using loopback::Response;
using testing::TempDir;

// Points inside the main window, from its stored layout (client coordinates).
constexpr int kUrlFieldX = 100, kUrlFieldY = 27;
constexpr int kKeywordFieldX = 100, kKeywordFieldY = 67;
constexpr int kFirstEntryX = 60, kFirstEntryY = 120;

// Every wait is bounded; generous enough for the sanitizer build.
constexpr auto kWindowTimeout = 30s;
constexpr auto kDownloadTimeout = 60s;

std::string AllByteValues(int rounds) {
    std::string bytes;
    for (int round = 0; round < rounds; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes.push_back(static_cast<char>(value));
        }
    }
    return bytes;
}

std::string PatternBody(std::int64_t size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (std::int64_t i = 0; i < size; ++i) {
        bytes[static_cast<std::size_t>(i)] = loopback::PatternByte(i);
    }
    return bytes;
}

class UserSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        logPrefix_ = std::string(VENDRISK_E2E_OUTPUT_DIR) + "/" + name;
        desktop_ = std::make_unique<XDesktop>(logPrefix_ + ".xvfb.log");
    }

    void TearDown() override {
        if (HasFailure() && desktop_) {
            const std::string shot = logPrefix_ + ".failure.png";
            if (desktop_->Screenshot(shot)) {
                std::cout << "Screenshot of the failure: " << shot << "\n";
            }
            std::cout << "Program output: " << logPrefix_ << ".vendrisk.log\n";
        }
        program_.reset();
        desktop_.reset();
    }

    // Starts the program and waits for its main window.
    XDesktop::Window StartProgram() {
        // libxkbcommon-x11 hands strndup a bound past its unterminated buffer, which ASan's strict
        // string checks report; the X platform cannot start under them. The rest stays checked.
        if (const char* asan = std::getenv("ASAN_OPTIONS")) {
            ::setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
        }
        program_ = std::make_unique<ChildProcess>(std::vector<std::string>{VENDRISK_PROGRAM},
                                                  logPrefix_ + ".vendrisk.log");
        const auto window =
            desktop_->WaitForWindow(XDesktop::Query::Title("^Vendrisk$"), {}, kWindowTimeout);
        if (!window) {
            throw std::runtime_error("the main window did not appear");
        }
        return *window;
    }

    // Waits for a window besides `main`, lets `answer` deal with it and waits for it to close.
    template <typename Answer>
    void AnswerWindow(const XDesktop::Query& query, const XDesktop::Window& main, Answer answer) {
        const std::string what = query.option + " " + query.pattern;
        std::cout << "waiting for the window " << what << std::endl;
        const auto box = desktop_->WaitForWindow(query, {main}, kWindowTimeout);
        if (!box) {
            throw std::runtime_error("no window " + what + " appeared");
        }
        desktop_->Focus(*box);
        answer();
        if (!desktop_->WaitUntilGone(*box, kWindowTimeout)) {
            throw std::runtime_error("the window " + what + " did not close");
        }
    }

    // Right click on the list: its menu opens at once, without a second click.
    XDesktop::Window OpenListMenu(const XDesktop::Window& main) {
        desktop_->Click(main, kFirstEntryX, kFirstEntryY, 3);
        const auto menu =
            desktop_->WaitForWindow(XDesktop::Query::Class("^vendrisk$"), {main}, kWindowTimeout);
        if (!menu) {
            throw std::runtime_error("the list's menu did not open on the first right click");
        }
        return *menu;
    }

    // Keys for the open menu (it holds the keyboard); the menu closes on them.
    void PressInMenu(const XDesktop::Window& menu, const std::string& key) {
        desktop_->Keys({key});
        if (!desktop_->WaitUntilGone(menu, kWindowTimeout)) {
            throw std::runtime_error("the list's menu did not close");
        }
    }

    // Right click on the list and a menu item chosen by its access key.
    void ChooseFromListMenu(const XDesktop::Window& main, const std::string& accessKey) {
        std::cout << "choosing '" << accessKey << "' from the list's menu" << std::endl;
        PressInMenu(OpenListMenu(main), accessKey);
    }

    std::unique_ptr<XDesktop> desktop_;
    std::unique_ptr<ChildProcess> program_;

private:
    std::string logPrefix_;
};

TEST_F(UserSessionTest, ScanCopyDownloadAndClose) {
    LoopbackServer server;
    const std::string base = server.BaseUrl();
    const std::map<std::string, std::string> files = {
        {"alpha.bin", AllByteValues(16)},
        {"bravo.txt", std::string(2000, 'b') + "\r\nend\n"},
        {"charlie.bin", PatternBody(3 << 20)},
        {"delta.txt", ""},
    };
    // Relative and absolute links, one duplicate in other letter case (the first one wins), and
    // links the keywords leave out.
    server.Route("/", Response::Ok("<html><body>\n"
                                   "<a href=\"/files/delta.txt\">d</a>\n"
                                   "<a href=\"" +
                                   base +
                                   "/files/alpha.bin\">a</a>\n"
                                   "<a href=\"/Files/ALPHA.BIN\">A</a>\n"
                                   "<a href=\"/files/charlie.bin\">c</a>\n"
                                   "<img src=\"" +
                                   base +
                                   "/images/logo.png\">\n"
                                   "<a href=\"/about.html\">about</a>\n"
                                   "<a href=\"/files/bravo.txt\">b</a>\n"
                                   "</body></html>\n"));
    server.Route("/files/alpha.bin", Response::Ok(files.at("alpha.bin"), "application/x-data"));
    server.Route("/files/bravo.txt",
                 Response::Ok(files.at("bravo.txt"), "text/plain").Chunked(300));
    server.Route("/files/charlie.bin", Response::Generated(3 << 20));
    server.Route("/files/delta.txt", Response::Ok("", "text/plain"));

    const std::vector<std::string> expectedLinks = {
        base + "/files/alpha.bin",
        base + "/files/bravo.txt",
        base + "/files/charlie.bin",
        base + "/files/delta.txt",
    };

    // A file of one of the names, to be replaced, and one the download has nothing to do with.
    TempDir target;
    testing::WriteFile(target.Path() / "bravo.txt", "old content");
    testing::WriteFile(target.Path() / "keep.me", "untouched");

    const auto main = StartProgram();

    // The scan: the address replaces the field's text, keywords, Enter, "Finished" closed.
    desktop_->Click(main, kUrlFieldX, kUrlFieldY);
    desktop_->Keys({"ctrl+a"});
    desktop_->Type(base);
    desktop_->Click(main, kKeywordFieldX, kKeywordFieldY);
    desktop_->Type("nothing,FILES");
    desktop_->Keys({"Return"});
    AnswerWindow(XDesktop::Query::Title("^Vendrisk$"), main, [&] { desktop_->Keys({"Return"}); });

    // Every entry selected, copied through the pop-up menu, read by another program.
    desktop_->Click(main, kFirstEntryX, kFirstEntryY);
    desktop_->Keys({"shift+End"});
    // The menu dismissed and asked for again at once at the same spot: to Qt the second right
    // click is the second half of a double click, and the menu opens on it all the same.
    PressInMenu(OpenListMenu(main), "Escape");
    ChooseFromListMenu(main, "c");
    std::string expectedClipboard;
    for (const auto& link : expectedLinks) {
        expectedClipboard += link + "\n";
    }
    EXPECT_EQ(desktop_->ClipboardText(), expectedClipboard);

    // The download into the temp directory, typed into the directory dialog.
    ChooseFromListMenu(main, "o");
    AnswerWindow(XDesktop::Query::Title("^Select a directory$"), main, [&] {
        desktop_->Type(target.Path().string());
        desktop_->Keys({"Return"});
    });
    std::set<std::string> expectedNames = {"keep.me"};
    for (const auto& [name, content] : files) {
        expectedNames.insert(name);
    }
    // Each file appears whole (it is renamed into place), so the names alone tell the end.
    const bool complete = PollUntil(
        [&] {
            return testing::Entries(target.Path()) == expectedNames &&
                   std::filesystem::file_size(target.Path() / "charlie.bin") ==
                       files.at("charlie.bin").size();
        },
        kDownloadTimeout);
    EXPECT_TRUE(complete) << "the downloads did not finish";
    for (const auto& [name, content] : files) {
        EXPECT_EQ(testing::ReadFile(target.Path() / name), content) << name;
    }
    EXPECT_EQ(testing::ReadFile(target.Path() / "keep.me"), "untouched");

    // One GET of the page, then one per selected entry in list order.
    std::vector<std::string> targets;
    for (const auto& request : server.Requests()) {
        targets.push_back(request.target);
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"/", "/files/alpha.bin", "/files/bravo.txt",
                                                 "/files/charlie.bin", "/files/delta.txt"}));

    // Closed as a window manager's close button does; the program ends cleanly.
    const auto closed = RunCommand({VENDRISK_CLOSE_X_WINDOW, main});
    ASSERT_EQ(closed.status, 0);
    const auto status = program_->WaitFor(kWindowTimeout);
    ASSERT_TRUE(status.has_value()) << "the program still runs after its window was closed";
    EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace vendrisk::e2e
