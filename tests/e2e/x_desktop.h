#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/child_process.h"

namespace vendrisk::e2e {

// A virtual X display of our own (Xvfb picks a free number, so tests may run side by side), and
// what a person does on it: xdotool for mouse and keyboard, xclip for the clipboard, ImageMagick
// for a screenshot. The constructor points DISPLAY at it and takes QT_QPA_PLATFORM away, so the
// programs we start use the real X platform.
class XDesktop {
public:
    using Window = std::string;  // an X window id as xdotool prints it

    // Which windows a search looks for. xdotool's title search reads WM_NAME only, which Qt
    // leaves empty on pop-up menus: those are found by their class.
    struct Query {
        std::string option;
        std::string pattern;  // a regular expression
        static Query Title(std::string pattern) { return {"--name", std::move(pattern)}; }
        static Query Class(std::string pattern) { return {"--class", std::move(pattern)}; }
    };

    explicit XDesktop(const std::string& serverLogPath);
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    const std::string& Display() const { return display_; }

    // Mapped windows that match.
    std::vector<Window> VisibleWindows(const Query& query) const;
    // The first mapped window that matches and is not in `known`.
    std::optional<Window> WaitForWindow(const Query& query, const std::vector<Window>& known,
                                        std::chrono::milliseconds timeout) const;
    bool WaitUntilGone(const Window& window, std::chrono::milliseconds timeout) const;

    // A click at (x, y) inside the window: button 1 left, 3 right.
    void Click(const Window& window, int x, int y, int button = 1) const;
    void Focus(const Window& window) const;
    // Key chords in xdotool's names, sent to the window that has the focus: "Return", "ctrl+a".
    void Keys(const std::vector<std::string>& chords) const;
    void Type(const std::string& text) const;

    // The clipboard's text as another program reads it.
    std::string ClipboardText() const;
    // The whole screen into a PNG file; false when that failed.
    bool Screenshot(const std::string& path) const;

private:
    void Xdotool(const std::vector<std::string>& args) const;

    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};

}  // namespace vendrisk::e2e
