// Run on a real (virtual) X display: the text that "&Copy to Clipboard" places must be readable
// by another program while this one runs, and a copy with nothing selected must leave another
// program's text in place.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <string>

#include "tests/window/main_window_fixture.h"

namespace vendrisk {
namespace {

// What `xclip -o` reads from the clipboard. Our events are handled while it waits, since this
// program is the one that answers its request.
std::string ReadClipboardWithXclip() {
    QProcess xclip;
    xclip.start("xclip", {"-o", "-selection", "clipboard"});
    const QDeadlineTimer deadline(20'000);  // only against a hang
    while (!xclip.waitForFinished(10)) {
        QCoreApplication::processEvents();
        if (deadline.hasExpired() || xclip.state() == QProcess::NotRunning) {
            break;
        }
    }
    EXPECT_EQ(xclip.exitStatus(), QProcess::NormalExit);
    return xclip.readAllStandardOutput().toStdString();
}

// Another program takes the clipboard with `text` (xclip stays behind to serve it).
void PutOnClipboardWithXclip(const std::string& text) {
    QProcess xclip;
    xclip.start("xclip", {"-i", "-selection", "clipboard"});
    ASSERT_TRUE(xclip.waitForStarted());
    xclip.write(text.data(), static_cast<qint64>(text.size()));
    xclip.closeWriteChannel();
    ASSERT_TRUE(xclip.waitForFinished());
    // xclip returns once the child that serves the text is forked, which may take the clipboard
    // a moment later: wait until it does.
    const QDeadlineTimer deadline(10'000);
    while (ReadClipboardWithXclip() != text && !deadline.hasExpired()) {
        QThread::msleep(10);
    }
}

class ClipboardUnderXTest : public MainWindowTest {};

TEST_F(ClipboardUnderXTest, AnotherProgramReadsTheCopiedLinks) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    form().ListBox1->AssignItems(
        {"http://a.example/1", "http://b.example/2", "http://c.example/3", "http://d.example/4"});

    PutOnClipboardWithXclip("another program's text");
    ASSERT_EQ(ReadClipboardWithXclip(), "another program's text");
    form().MenuItem3->Click();  // nothing selected
    EXPECT_EQ(ReadClipboardWithXclip(), "another program's text");

    form().ListBox1->SetSelected(1, true);
    form().ListBox1->SetSelected(3, true);
    form().MenuItem3->Click();
    EXPECT_EQ(ReadClipboardWithXclip(), "http://b.example/2\nhttp://d.example/4\n");
}

}  // namespace
}  // namespace vendrisk
