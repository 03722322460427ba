/*
 * Checks single controls outside a full layout. TProgressBar keeps its position inside min and
 * max, and shows it on a QProgressBar that never gets an empty range. TEdit passes each typed
 * ASCII key through OnKeyPress, which may swallow or replace it, before the field sees it. TButton
 * and TPanel map click, caption and frame onto their Qt widgets.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "gui/controls.h"
#include "tests/gui/test_form.h"

namespace vendrisk {
namespace {

using testing::TTestForm;

// --- TProgressBar ---

struct BarStep {
    // Each step sets one of the three values; min, max and position then give the state expected
    // after it.
    enum { kMin, kMax, kPosition } what;
    int value;
    int min, max, position;  // afterwards
};

struct BarCase {
    const char* what;
    std::vector<BarStep> steps;
};

// Test names show what the case is about.
void PrintTo(const BarCase& c, std::ostream* out) {
    *out << c.what;
}

// The filled part of the bar, from 0 to 1; the double conversion avoids integer division.
double ShownShare(const QProgressBar& bar) {
    return double(bar.value() - bar.minimum()) / double(bar.maximum() - bar.minimum());
}

class ProgressBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(ProgressBarTest, KeepsThePositionInsideTheRange) {
    TComponent owner(nullptr);
    auto* bar = new TProgressBar(&owner);
    auto* widget = static_cast<QProgressBar*>(bar->Widget());
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Position(), 0);
    for (const BarStep& s : GetParam().steps) {
        switch (s.what) {
            case BarStep::kMin:
                bar->SetMin(s.value);
                break;
            case BarStep::kMax:
                bar->SetMax(s.value);
                break;
            case BarStep::kPosition:
                bar->SetPosition(s.value);
                break;
        }
        EXPECT_EQ(bar->Min(), s.min) << GetParam().what;
        EXPECT_EQ(bar->Max(), s.max) << GetParam().what;
        EXPECT_EQ(bar->Position(), s.position) << GetParam().what;
        // The widget never gets an empty range (Qt's busy animation); it shows the position's
        // share of the range, none of an empty one.
        EXPECT_LT(widget->minimum(), widget->maximum());
        // An empty range such as 0..0 must show nothing; otherwise, for example, 40 in 0..100
        // shows 0.4.
        const double expectedShare =
            s.max == s.min ? 0.0 : double(s.position - s.min) / double(s.max - s.min);
        EXPECT_DOUBLE_EQ(ShownShare(*widget), expectedShare);
    }
}

// Setting max 0 while the position is 80 brings both to 0, an empty range. Setting max 4 below a
// min of 10 pulls min down to 4, and the position with it.
INSTANTIATE_TEST_SUITE_P(
    Clamping, ProgressBarTest,
    ::testing::Values(
        BarCase{"position inside", {{BarStep::kPosition, 40, 0, 100, 40}}},
        BarCase{"position above max", {{BarStep::kPosition, 400, 0, 100, 100}}},
        BarCase{"position below min", {{BarStep::kPosition, -4, 0, 100, 0}}},
        BarCase{"max below position brings it down",
                {{BarStep::kPosition, 80, 0, 100, 80}, {BarStep::kMax, 30, 0, 30, 30}}},
        BarCase{"max above position keeps it",
                {{BarStep::kPosition, 80, 0, 100, 80}, {BarStep::kMax, 5000, 0, 5000, 80}}},
        BarCase{"max zero: empty page",
                {{BarStep::kPosition, 80, 0, 100, 80},
                 {BarStep::kMax, 0, 0, 0, 0},
                 {BarStep::kPosition, 0, 0, 0, 0}}},
        BarCase{"large max for a long page",
                {{BarStep::kMax, 50'000'000, 0, 50'000'000, 0},
                 {BarStep::kPosition, 49'999'999, 0, 50'000'000, 49'999'999}}},
        BarCase{"min above position raises it",
                {{BarStep::kMin, 10, 10, 100, 10}, {BarStep::kPosition, 5, 10, 100, 10}}},
        BarCase{"max below min lowers min",
                {{BarStep::kMin, 10, 10, 100, 10}, {BarStep::kMax, 4, 4, 4, 4}}}));

// --- TEdit ---

struct KeyLog {
    std::vector<int> keys;
    TObject* sender = nullptr;
};

class EditKeyPressTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit = new TEdit(&form);
        edit->SetParent(&form);
        edit->SetText("ab");
        // The handler logs each key as an unsigned value, then swallows it by setting NUL or swaps
        // it for another. swallow and the replace pair default to '\x01', a character these tests
        // never type, so nothing changes unless a test sets them.
        edit->OnKeyPress = [this](TObject* sender, char& key) {
            log.keys.push_back(static_cast<unsigned char>(key));
            log.sender = sender;
            if (key == swallow) {
                key = '\0';
            } else if (key == replaceFrom) {
                key = replaceTo;
            }
        };
        form.Show();
        line()->setFocus();
        // Moves the cursor to the end, so typed keys are appended after ab.
        line()->end(false);
    }
    void TearDown() override { form.Close(); }

    QLineEdit* line() { return static_cast<QLineEdit*>(edit->Widget()); }

    TTestForm form{"object F: TTestForm\n Width = 300\n Height = 100\nend\n"};
    TEdit* edit = nullptr;
    KeyLog log;
    char swallow = '\x01';
    char replaceFrom = '\x01';
    char replaceTo = '\x01';
};

TEST_F(EditKeyPressTest, EnterReachesTheHandlerAsCarriageReturnAndTheTextStays) {
    QTest::keyClick(line(), Qt::Key_Return);
    QTest::keyClick(line(), Qt::Key_Enter);  // the keypad's Enter
    // Return and the keypad's Enter both arrive as 13, and the text stays ab, so neither key
    // inserts anything.
    EXPECT_EQ(log.keys, (std::vector<int>{13, 13}));
    EXPECT_EQ(log.sender, edit);
    EXPECT_EQ(edit->Text(), "ab");
}

TEST_F(EditKeyPressTest, CharactersReachTheHandlerThenTheField) {
    QTest::keyClicks(line(), "x,Y 1");
    QTest::keyClick(line(), Qt::Key_Escape);
    QTest::keyClick(line(), Qt::Key_Backspace);
    // Escape and Backspace reach the handler as 27 and 8. Backspace then deletes the typed 1,
    // which leaves the trailing space.
    EXPECT_EQ(log.keys, (std::vector<int>{'x', ',', 'Y', ' ', '1', 27, 8}));
    EXPECT_EQ(edit->Text(), "abx,Y ");
}

TEST_F(EditKeyPressTest, KeySetToZeroIsSwallowed) {
    swallow = 'q';
    // The q is dropped, so typing a, q, b after ab gives abab. A swallowed Return is still logged
    // as 13, because the handler sees it before changing it.
    QTest::keyClicks(line(), "aqb");
    EXPECT_EQ(edit->Text(), "abab");
    swallow = '\r';
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(log.keys.back(), 13);
}

TEST_F(EditKeyPressTest, ChangedKeyIsTypedInstead) {
    replaceFrom = 'a';
    replaceTo = 'z';
    // a becomes z while ! passes unchanged, giving abz!.
    QTest::keyClicks(line(), "a!");
    EXPECT_EQ(edit->Text(), "abz!");
}

TEST_F(EditKeyPressTest, NonAsciiCharactersPassTheHandlerBy) {
    for (int i = 0; i < 2; ++i) {
        // A key event carrying é is sent straight to the field. It must pass the handler by, and
        // the field stores it as two UTF-8 bytes each time.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xe9)));
        QApplication::sendEvent(line(), &press);
    }
    EXPECT_TRUE(log.keys.empty());
    EXPECT_EQ(edit->Text(), "ab\xc3\xa9\xc3\xa9");
}

TEST_F(EditKeyPressTest, WithoutHandlerTheFieldTakesEveryKey) {
    edit->OnKeyPress = nullptr;
    QTest::keyClicks(line(), "cd");
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(edit->Text(), "abcd");
}

TEST(Edit, TextIsUtf8) {
    TComponent owner(nullptr);
    auto* edit = new TEdit(&owner);
    // Text is UTF-8 in both directions: these bytes show as café € in the widget and read back
    // unchanged.
    edit->SetText("caf\xc3\xa9 \xe2\x82\xac");
    EXPECT_EQ(static_cast<QLineEdit*>(edit->Widget())->text(), QString::fromUtf8("café €"));
    EXPECT_EQ(edit->Text(), "caf\xc3\xa9 \xe2\x82\xac");
    edit->SetText("");
    EXPECT_EQ(edit->Text(), "");
}

// --- TButton ---

TEST(Button, ClickAndMouseClickRunOnClickWithTheButtonAsSender) {
    TTestForm form("object F: TTestForm\n Width = 300\n Height = 100\nend\n");
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetCaption("Go!");
    std::vector<TObject*> senders;
    button->OnClick = [&](TObject* sender) { senders.push_back(sender); };
    // Click runs OnClick before the form is shown, and the mouse click after Show runs it again;
    // both pass the button as sender. Setting a caption does not make the button the default one.
    button->Click();
    form.Show();
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    EXPECT_EQ(senders, (std::vector<TObject*>{button, button}));
    EXPECT_EQ(static_cast<QPushButton*>(button->Widget())->text(), "Go!");
    EXPECT_FALSE(button->Default());
    form.Close();
}

TEST(Button, ClickLeavesAFailureToTheCaller) {
    TComponent owner(nullptr);
    auto* button = new TButton(&owner);
    button->OnClick = [](TObject*) { throw std::runtime_error("boom"); };
    // Click does not catch anything, so a failure in OnClick reaches the caller.
    EXPECT_THROW(button->Click(), std::runtime_error);
}

// --- TPanel ---

TEST(Panel, CaptionIsPlainCentredTextInARaisedFrame) {
    TComponent owner(nullptr);
    auto* panel = new TPanel(&owner);
    // The markup shows literally because the label uses plain text.
    panel->SetCaption("Downloading <b>a.zip</b>");
    auto* label = static_cast<QLabel*>(panel->Widget());
    EXPECT_EQ(panel->Caption(), "Downloading <b>a.zip</b>");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_EQ(label->frameShape(), QFrame::Panel);
    EXPECT_EQ(label->frameShadow(), QFrame::Raised);
}

}  // namespace
}  // namespace vendrisk
