/*
 * Runs the GUI wrappers against a live QApplication. Failures thrown from click, key, pop-up and
 * menu handlers must reach the message box, and event handling must go on after them. The message
 * box and the directory dialog are checked both through hooks and as real Qt dialogs answered from
 * a timer. The application object is checked for CreateForm, its icon, form closing and Run.
 * MessageLog replaces the message box for the lifetime of a test, and AnswerModal answers a
 * blocking dialog from inside that dialog's own event loop.
 */
#include <gtest/gtest.h>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

#include "classes/exception.h"
#include "classes/resource_list.h"
#include "gui/application.h"
#include "gui/clipboard.h"
#include "gui/controls.h"
#include "gui/dialogs.h"
#include "gui/list_box.h"
#include "gui/menus.h"
#include "gui/qt_text.h"
#include "resources/ico_image.h"
#include "resources/main_icon.h"
#include "tests/gui/test_form.h"

namespace vendrisk {
namespace {

using testing::TTestForm;

// Records the message boxes instead of showing them.
class MessageLog {
public:
    MessageLog() {
        // The hook replaces the real box for as long as the log lives; the destructor clears it,
        // so later tests show real boxes again.
        SetMessageBoxHook([this](const std::string& text) { messages.push_back(text); });
    }
    ~MessageLog() { SetMessageBoxHook(nullptr); }
    std::vector<std::string> messages;
};

// The dialog that is open: Qt's modal one, or a message box (which keeps the other windows
// disabled instead of being modal in Qt's sense).
QWidget* OpenDialog() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QMessageBox*>(window) != nullptr) {
            return window;
        }
    }
    return nullptr;
}

// Runs `answer` on the open dialog once there is one; gives up after a few seconds so a test
// never hangs on a box.
void AnswerModal(std::function<void(QWidget*)> answer) {
    // The timer has no parent and removes itself with deleteLater once it has answered or given
    // up. The counter sits in a shared_ptr so that it can rise inside a lambda that is not
    // mutable.
    auto* timer = new QTimer;
    auto deadline = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, answer] {
        if (QWidget* modal = OpenDialog()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        } else if (++*deadline > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal widget appeared";
        }
    });
    // AnswerModal must be called before the blocking call, since only that call's own event loop
    // lets the timer fire.
    timer->start(10);
}

class FailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        button = new TButton(&form);
        button->SetParent(&form);
        edit = new TEdit(&form);
        edit->SetParent(&form);
        edit->SetBounds(0, 40, 100, 23);
        form.Show();
    }
    void TearDown() override { form.Close(); }

    // log is declared after form, so it is destroyed first and clears the hook while the form
    // still exists.
    TTestForm form{"object F: TTestForm\n Width = 300\n Height = 100\nend\n"};
    TButton* button = nullptr;
    TEdit* edit = nullptr;
    MessageLog log;
};

TEST_F(FailureTest, FailureEscapingAClickGoesToTheMessageBoxAndTheLoopGoesOn) {
    int runs = 0;
    // The first run throws an Exception and the second an int; the third completes, so runs
    // reaching 3 shows that handling went on after both failures.
    button->OnClick = [&](TObject*) {
        ++runs;
        if (runs == 1) {
            throw Exception("Socket Error # 10061\nConnection refused.");
        }
        if (runs == 2) {
            throw 42;  // not even an exception class
        }
    };
    auto* push = static_cast<QPushButton*>(button->Widget());
    // Three queued clicks: each reaches the handler although the ones before it failed.
    for (int i = 0; i < 3; ++i) {
        // Queued, the clicks wait for ProcessMessages to dispatch them instead of running the
        // handler from this test's own frame.
        QMetaObject::invokeMethod(push, &QPushButton::click, Qt::QueuedConnection);
    }
    Application()->ProcessMessages();
    EXPECT_EQ(runs, 3);
    // An Exception shows its own message; anything else, such as the int, shows a fixed text.
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Socket Error # 10061\nConnection refused.",
                                                      "An unexpected error occurred."}));
}

TEST_F(FailureTest, FailureInAKeyHandlerIsShownAndSwallowsTheKey) {
    // The failing x is swallowed, so typing a, x, b leaves ab.
    edit->OnKeyPress = [](TObject*, char& key) {
        if (key == 'x') {
            throw EListError("List index (3) out of bounds");
        }
    };
    QTest::keyClicks(edit->Widget(), "axb");
    EXPECT_EQ(edit->Text(), "ab");
    EXPECT_EQ(log.messages, std::vector<std::string>{"List index (3) out of bounds"});
}

TEST_F(FailureTest, FailureInOnPopupIsShownAndTheMenuStaysClosed) {
    auto* list = new TListBox(&form);
    list->SetParent(&form);
    auto* menu = new TPopupMenu(&form);
    list->SetPopupMenu(menu);
    menu->OnPopup = [](TObject*) { throw Exception("no menu today"); };
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    // The event is sent to the list's viewport, where Qt delivers context menu events for a scroll
    // area.
    QApplication::sendEvent(static_cast<QAbstractScrollArea*>(list->Widget())->viewport(), &event);
    EXPECT_EQ(log.messages, std::vector<std::string>{"no menu today"});
    EXPECT_FALSE(menu->Menu()->isVisible());
}

TEST_F(FailureTest, FailureInAMenuItemIsShown) {
    auto* item = new TMenuItem(&form);
    item->OnClick = [](TObject*) { throw std::runtime_error("disk full"); };
    // Triggering the menu action goes through the failure handling and shows the message, whereas
    // calling Click directly lets the exception out.
    item->Action()->trigger();
    EXPECT_EQ(log.messages, std::vector<std::string>{"disk full"});
    EXPECT_THROW(item->Click(), std::runtime_error);  // a direct call leaves it to the caller
}

TEST(MessageBox, RealBoxHasTheProgramNameAsTitleOnePlainOkButton) {
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    int buttons = 0;
    // The answer runs from the timer while ShowMessage blocks below. The text with markup must
    // come back literally, because the box uses plain text.
    AnswerModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    ShowMessage("Finished <b>now</b>");
    EXPECT_EQ(title, "Vendrisk");
    EXPECT_EQ(text, "Finished <b>now</b>");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(buttons, 1);
}

// While the box shows, the other windows take no input; afterwards they do again.
TEST(MessageBox, OtherWindowsAreDisabledWhileItShows) {
    QWidget window;
    window.show();
    bool enabledDuringBox = true;
    AnswerModal([&](QWidget* modal) {
        enabledDuringBox = window.isEnabled();
        static_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    ShowMessage("Finished");
    EXPECT_FALSE(enabledDuringBox);
    EXPECT_TRUE(window.isEnabled());
}

TEST(DirectoryDialog, HookAnswersWithTheTitleAndInitialDirectory) {
    std::string seenTitle, seenDir;
    std::optional<std::string> answer = "/tmp/links";
    // The hook stands in for the real dialog: it receives the title and the initial directory, and
    // returns the chosen path, or nothing for a cancel. No initial directory was set here, so it
    // receives an empty one.
    SetDirectoryDialogHook([&](const std::string& title, const std::string& dir) {
        seenTitle = title;
        seenDir = dir;
        return answer;
    });
    TComponent owner(nullptr);
    auto* dialog = new TSelectDirectoryDialog(&owner);
    dialog->Title = "Select a directory";
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, "/tmp/links");
    EXPECT_EQ(seenTitle, "Select a directory");
    EXPECT_EQ(seenDir, "");
    // With no answer, Execute reports false and FileName is emptied rather than keeping the
    // previous choice.
    answer.reset();
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, "");
    SetDirectoryDialogHook(nullptr);
}

TEST(DirectoryDialog, RealDialogTakesATypedPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString title;
    AnswerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        // The dialog's line edit is found by its object name. The window is activated, and the
        // test waits for it, so that the typed keys reach the field.
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        field->setFocus();
        QTest::keyClicks(field, dir.path());
        QTest::keyClick(field, Qt::Key_Return);
    });
    TComponent owner(nullptr);
    auto* dialog = new TSelectDirectoryDialog(&owner);
    dialog->Title = "Select a directory";
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, FromQString(dir.path()));
    EXPECT_EQ(title, "Select a directory");

    // Rejecting the dialog counts as a cancel, which again clears FileName.
    AnswerModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, "");
}

TEST(Clipboard, TextRoundTripReplacesTheContent) {
    Clipboard()->SetAsText("first\n");
    // The second SetAsText replaces the first content rather than adding to it. The é is two UTF-8
    // bytes and must come back the same, and the last check shows that Clipboard() returns one
    // object each time.
    Clipboard()->SetAsText("http://a/1\nhttp://a/\xc3\xa9\n");
    EXPECT_EQ(Clipboard()->AsText(), "http://a/1\nhttp://a/\xc3\xa9\n");
    EXPECT_EQ(Clipboard(), Clipboard());
}

// --- the application object ---

class TRunForm : public TTestForm {
public:
    explicit TRunForm(TComponent* owner)
        : TTestForm("object F: TTestForm\n Caption = 'Run'\n Width = 200\n Height = 100\nend\n", {},
                    owner) {
        // Records whether CreateForm had already stored this object in the reference before the
        // constructor body ran; fail then makes the constructor throw. These statics are shared
        // across tests, so each test sets them before use.
        seenBeforeConstruction = current == this;
        if (fail) {
            throw Exception("cannot build");
        }
    }
    std::string_view ClassName() const override { return "TRunForm"; }
    static inline TRunForm* current = nullptr;
    static inline bool seenBeforeConstruction = false;
    static inline bool fail = false;
};

TEST(Application, CreateFormFillsTheReferenceFirstAndClearsItOnFailure) {
    TRunForm::fail = true;
    TRunForm::current = nullptr;
    // On failure the reference is reset to null and no main form is set, even though it held the
    // form during construction.
    EXPECT_THROW(Application()->CreateForm(TRunForm::current), Exception);
    EXPECT_TRUE(TRunForm::seenBeforeConstruction);
    EXPECT_EQ(TRunForm::current, nullptr);
    EXPECT_EQ(Application()->MainForm(), nullptr);
    // Reset so that the Run test below can build the form.
    TRunForm::fail = false;
}

// The program's own icon: a 16-bit bitmap, which Qt's ICO reader refuses.
TEST(Application, IconComesFromTheResourceList) {
    // The icon's bytes come as fifteen pieces that Add joins. DecodeIco must find one image in
    // them, and that image is the reference for the pixels Qt shows.
    const auto pieces = MainIconPieces();
    Resources().Add(
        "MAINICON", "ICO",
        {pieces[0], pieces[1], pieces[2], pieces[3], pieces[4], pieces[5], pieces[6], pieces[7],
         pieces[8], pieces[9], pieces[10], pieces[11], pieces[12], pieces[13], pieces[14]});
    const TLResource* entry = Resources().Find("MAINICON");
    ASSERT_NE(entry, nullptr);
    const std::vector<IcoImage> decoded = DecodeIco(entry->Value);
    ASSERT_EQ(decoded.size(), 1U);

    // Initialize takes the MAINICON entry of the resource list as the window icon.
    Application()->Initialize();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage shown =
        icon.pixmap(QSize(104, 111)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(104, 111));
    // The decoded image is stored row by row, so pixel (x, y) is at index y * 104 + x. The corners
    // and the centre are sampled at the icon's own size of 104 by 111.
    for (const QPoint at : {QPoint(0, 0), QPoint(52, 55), QPoint(103, 110)}) {
        EXPECT_EQ(shown.pixel(at), decoded[0].argb[static_cast<std::size_t>(at.y() * 104 + at.x())])
            << at.x() << "," << at.y();
    }
}

TEST(Form, ClosingRunsBeforeTheWindowHides) {
    struct TClosingForm : TTestForm {
        TClosingForm() : TTestForm("object F: TTestForm\nend\n") {}
        // Records whether the widget was still visible when Closing ran; a single true entry shows
        // that it ran once and before the hide.
        void Closing() override { visibleWhenClosing.push_back(Widget()->isVisible()); }
        std::vector<bool> visibleWhenClosing;
    } form;
    form.Show();
    form.Close();
    EXPECT_EQ(form.visibleWhenClosing, std::vector<bool>{true});
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(Application()->Terminated());  // not the main form
}

// Last: it ends the application's message loop for good.
TEST(ApplicationRun, ShowsTheMainFormAndReturnsWhenItIsClosed) {
    TRunForm::current = nullptr;
    // CreateForm also makes this form the main form.
    Application()->CreateForm(TRunForm::current);
    ASSERT_NE(TRunForm::current, nullptr);
    EXPECT_EQ(Application()->MainForm(), TRunForm::current);
    bool shownWhileRunning = false;
    // The zero-delay timer fires once Run's loop is going: it checks that the form is shown and
    // then closes it, which ends Run.
    QTimer::singleShot(0, [&] {
        shownWhileRunning = TRunForm::current->Widget()->isVisible();
        TRunForm::current->Close();
    });
    Application()->Run();
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_TRUE(Application()->Terminated());
    // Deleting the main form clears MainForm.
    delete TRunForm::current;
    EXPECT_EQ(Application()->MainForm(), nullptr);
}

}  // namespace
}  // namespace vendrisk
