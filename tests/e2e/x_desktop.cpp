/*
 * Starts a private Xvfb server, learns the display number it chose through a pipe, and points
 * DISPLAY at it. Every other method then acts on that display by running xdotool, xclip or import
 * through RunCommand and reading the command's output or exit status. The waits repeat a window
 * search under PollUntil until their condition holds or the timeout ends. Actions throw
 * std::runtime_error when xdotool fails, while Screenshot only returns false.
 */
#include "tests/e2e/x_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "classes/unique_fd.h"

namespace vendrisk::e2e {
namespace {

// Reads the display number that Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int fd, std::chrono::milliseconds timeout) {
    // Xvfb may deliver the number in pieces, so bytes are collected until a newline arrives. The
    // time left is recomputed on each pass, so all reads together stay within the one timeout.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        // The zero check comes first because a negative timeout would make poll wait forever. Poll
        // returning 0 (time up) or -1 (error) also ends the loop.
        if (left <= 0ms || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[32];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    if (number.find('\n') == std::string::npos) {
        throw std::runtime_error("Xvfb did not report its display number");
    }
    // Keeps only the text before the newline, so "99\n" yields "99" and the display becomes ":99".
    return number.substr(0, number.find('\n'));
}

}  // namespace

XDesktop::XDesktop(const std::string& serverLogPath) {
    int fds[2];
    if (::pipe(fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);
    ::fcntl(readEnd.Get(), F_SETFD, FD_CLOEXEC);  // only the write end goes to Xvfb
    // Xvfb writes its display number and a newline to the descriptor given after -displayfd.
    // Screen 0 is 1024 by 768 at depth 24, and -nolisten tcp takes only local connections.
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(writeEnd.Get()), "-screen",
                                 "0", "1024x768x24", "-nolisten", "tcp"},
        serverLogPath);
    // Drops this process's copy of the write end. If Xvfb dies before writing, read then sees end
    // of file at once, instead of the wait lasting the full 30 seconds.
    writeEnd.Reset();
    // Appended rather than ":" + ...: GCC 12 reports a false -Wrestrict on that form.
    display_ = std::string(":").append(ReadDisplayNumber(readEnd.Get(), 30s));
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
}

std::vector<XDesktop::Window> XDesktop::VisibleWindows(const Query& query) const {
    // xdotool exits 1 when nothing matches: that is an empty answer, not a failure.
    const auto found =
        RunCommand({"xdotool", "search", "--onlyvisible", query.option, query.pattern});
    // Each non-empty output line is one window id, so "12\n34\n" gives two windows and no output
    // gives an empty vector.
    std::vector<Window> windows;
    std::istringstream lines(found.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            windows.push_back(line);
        }
    }
    return windows;
}

std::optional<XDesktop::Window> XDesktop::WaitForWindow(const Query& query,
                                                        const std::vector<Window>& known,
                                                        std::chrono::milliseconds timeout) const {
    // Set only inside the predicate, so it stays empty when the timeout passes first. Windows in
    // `known`, such as those listed before an action, are skipped.
    std::optional<Window> fresh;
    PollUntil(
        [&] {
            for (const auto& window : VisibleWindows(query)) {
                if (std::find(known.begin(), known.end(), window) == known.end()) {
                    fresh = window;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return fresh;
}

bool XDesktop::WaitUntilGone(const Window& window, std::chrono::milliseconds timeout) const {
    return PollUntil(
        [&] {
            // The class pattern ".*" matches any class, so this lists every visible window. The
            // window counts as gone once it is unmapped or destroyed.
            const auto windows = VisibleWindows(Query::Class(".*"));
            return std::find(windows.begin(), windows.end(), window) == windows.end();
        },
        timeout);
}

void XDesktop::Click(const Window& window, int x, int y, int button) const {
    Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click",
             std::to_string(button)});
}

void XDesktop::Focus(const Window& window) const {
    Xdotool({"windowfocus", window});
}

void XDesktop::Keys(const std::vector<std::string>& chords) const {
    std::vector<std::string> args{"key", "--delay", "50"};
    args.insert(args.end(), chords.begin(), chords.end());
    Xdotool(args);
}

void XDesktop::Type(const std::string& text) const {
    // "--" ends xdotool's options, so text starting with '-' is typed rather than parsed as an
    // option.
    Xdotool({"type", "--delay", "20", "--", text});
}

std::string XDesktop::ClipboardText() const {
    const auto result = RunCommand({"xclip", "-o", "-selection", "clipboard"});
    if (result.status != 0) {
        throw std::runtime_error("xclip could not read the clipboard");
    }
    return result.out;
}

bool XDesktop::Screenshot(const std::string& path) const {
    return RunCommand({"import", "-window", "root", path}).status == 0;
}

void XDesktop::Xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    if (RunCommand(command).status != 0) {
        // The message lists the whole command, e.g. "failed: xdotool windowfocus 12".
        std::string text;
        for (const auto& arg : command) {
            text += " " + arg;
        }
        throw std::runtime_error("failed:" + text);
    }
}

}  // namespace vendrisk::e2e
