// Enter in either field runs the scan once; no other key does, and the key reaches the field.
#include <QKeyEvent>
#include <QTest>

#include "tests/support/loopback_server.h"
#include "tests/window/main_window_fixture.h"

namespace vendrisk {
namespace {

using loopback::LoopbackServer;
using loopback::Response;

class KeyPressTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        server.Route("/page",
                     Response::Ok(R"(<a href="http://example.com/a">a</a> trailing text)"));
        form().Edit1->SetText(server.Url("/page"));
    }

    int Requests() const { return static_cast<int>(server.Requests().size()); }

    LoopbackServer server;
};

TEST_F(KeyPressTest, EnterInEitherFieldRunsOneScanOfTheAddressField) {
    for (TEdit* field : {form().Edit1, form().Edit2}) {
        SCOPED_TRACE(field->Name());
        messages.clear();
        const int before = Requests();
        const std::string text = field->Text();
        QTest::keyClick(field->Widget(), Qt::Key_Return);
        EXPECT_EQ(messages, std::vector<std::string>{"Finished"});
        ASSERT_EQ(Requests(), before + 1);
        EXPECT_EQ(server.Requests().back().target, "/page");
        EXPECT_EQ(ListItems(), std::vector<std::string>{"http://example.com/a"});
        EXPECT_EQ(field->Text(), text);  // a single-line field takes no line break
    }
    messages.clear();
    QTest::keyClick(form().Edit2->Widget(), Qt::Key_Enter);  // the keypad's Enter
    EXPECT_EQ(messages, std::vector<std::string>{"Finished"});
}

TEST_F(KeyPressTest, OtherKeysStartNothingAndReachTheField) {
    for (TEdit* field : {form().Edit1, form().Edit2}) {
        SCOPED_TRACE(field->Name());
        field->SetText("ab");
        QTest::keyClick(field->Widget(), Qt::Key_End);
        QTest::keyClick(field->Widget(), 'x');
        QTest::keyClick(field->Widget(), Qt::Key_Escape);
        // A line feed typed as Ctrl+J.
        QTest::keyClick(field->Widget(), Qt::Key_J, Qt::ControlModifier);
        QTest::keyClick(field->Widget(), Qt::Key_Backspace);
        EXPECT_EQ(field->Text(), "ab");
        QTest::keyClick(field->Widget(), 'y');
        EXPECT_EQ(field->Text(), "aby");
    }
    EXPECT_EQ(Requests(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(KeyPressTest, HandlersLeaveTheKeyAsTyped) {
    for (char typed : {'\r', '\n', '\x1b', 'q', '\0'}) {
        for (auto handler : {&TForm1::Edit1KeyPress, &TForm1::Edit2KeyPress}) {
            char key = typed;
            (form().*handler)(form().Edit1, key);
            EXPECT_EQ(key, typed);
        }
    }
    // Only the two carriage returns ran a scan.
    EXPECT_EQ(Requests(), 2);
    EXPECT_EQ(messages, (std::vector<std::string>{"Finished", "Finished"}));
}

// The window has no default button: Enter in the list starts nothing.
TEST_F(KeyPressTest, EnterInTheListStartsNothing) {
    form().ListBox1->AssignItems({"http://example.com/x"});
    QTest::keyClick(form().ListBox1->Widget(), Qt::Key_Return);
    EXPECT_EQ(Requests(), 0);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace vendrisk
