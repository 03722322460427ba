// The work-event handlers on the real window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <limits>

#include "tests/window/main_window_fixture.h"
#include "window/progress_text.h"

namespace vendrisk {
namespace {

// Sizes on the line are whole kilobytes of 1024 bytes, so 1024 * KB shows as "1024KB".
constexpr std::int64_t KB = 1024;

// Calls the form's work-event handlers directly, the way the HTTP component would, and reads the
// panel caption they write.
class TransferProgressTest : public MainWindowTest {
protected:
    // Any work mode sets the total; only the Work events change the caption.
    void Begin(std::int64_t total, TWorkMode mode = TWorkMode::wmRead) {
        form().IdHTTP1WorkBegin(form().IdHTTP1, mode, total);
    }
    void Work(std::int64_t count) { form().IdHTTP1Work(form().IdHTTP1, TWorkMode::wmRead, count); }
    std::string Caption() { return form().Panel1->Caption(); }
    // The percentage uses the user's decimal separator, so the expectations build it in instead of
    // fixing '.'.
    static std::string Sep() { return UserDecimalSeparator(); }
};

TEST_F(TransferProgressTest, TheCaptionIsTheProgressLine) {
    CurrentFileName = "a.zip";
    Begin(4096 * KB);
    Work(1024 * KB);
    EXPECT_EQ(Caption(), "a.zip 1024KB of 4096KB  25" + Sep() + "00 %");
    Work(4096 * KB);
    EXPECT_EQ(Caption(), "a.zip 4096KB of 4096KB  100" + Sep() + "00 %");
}

TEST_F(TransferProgressTest, NoDownloadYetStartsTheLineWithASpace) {
    CurrentFileName = "";
    Begin(3);
    Work(2);
    // 2 of 3 bytes is 66.666…%, rounded half up to 66.67; sizes below 1024 bytes show as 0KB.
    EXPECT_EQ(Caption(), " 0KB of 0KB  66" + Sep() + "67 %");
}

TEST_F(TransferProgressTest, ABeginEventAloneLeavesTheCaptionAndAnyModeSetsTheTotal) {
    form().Panel1->SetCaption("Downloading a.zip");
    Begin(1000);
    EXPECT_EQ(Caption(), "Downloading a.zip");
    EXPECT_EQ(TotalWorkCount, 1000);
    Begin(2000, TWorkMode::wmWrite);
    EXPECT_EQ(TotalWorkCount, 2000);
    EXPECT_EQ(Caption(), "Downloading a.zip");
}

TEST_F(TransferProgressTest, ATotalOfZeroShowsTheCountAndDoesNotFail) {
    CurrentFileName = "feed.xml";
    Begin(0);
    Work(0);
    // With a total of zero only the count is shown, so nothing is divided by zero.
    EXPECT_EQ(Caption(), "feed.xml 0KB");
    Work(10 * KB + 1);
    EXPECT_EQ(Caption(), "feed.xml 10KB");
}

TEST_F(TransferProgressTest, TheHiddenPanelsCaptionChangesTooAndStaysHidden) {
    ASSERT_FALSE(form().Panel1->Visible());
    CurrentFileName = "";
    Begin(100);
    Work(50);
    EXPECT_EQ(Caption(), " 0KB of 0KB  50" + Sep() + "00 %");
    EXPECT_FALSE(form().Panel1->Visible());
}

TEST_F(TransferProgressTest, LargeCountsDoNotOverflow) {
    CurrentFileName = "huge";
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    Begin(max);
    Work(max);
    // (2^63 - 1) / 1024 rounds down to 2^53 - 1 = 9007199254740991.
    EXPECT_EQ(Caption(), "huge 9007199254740991KB of 9007199254740991KB  100" + Sep() + "00 %");
}

TEST_F(TransferProgressTest, EveryWorkEventHandlesThePendingMessages) {
    bool handled = false;
    // A queued call runs only when pending events are processed, so `handled` turning true shows
    // that the handlers processed them.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&handled] { handled = true; }, Qt::QueuedConnection);
    Begin(10);
    Work(1);
    EXPECT_TRUE(handled);
}

}  // namespace
}  // namespace vendrisk
