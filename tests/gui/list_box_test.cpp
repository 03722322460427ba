/*
 * Tests TListBox, a list of byte-string entries drawn through a Qt list view. It covers assigning,
 * reading, deleting and selecting entries, cutting long entries for display, and EListError for
 * indexes out of range. ListBoxTest gives each test a fresh six-entry multi-select list. The
 * Entries and SelectedRows helpers read that list back only through Count, Item and Selected.
 * ListBoxInputTest instead puts a ten-entry extended-select list on a shown TTestForm. It drives
 * the list with mouse, key and context-menu events, then checks the selection and the attached
 * TPopupMenu.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "classes/exception.h"
#include "gui/list_box.h"
#include "gui/menus.h"
#include "tests/gui/test_form.h"

namespace vendrisk {
namespace {

using testing::TTestForm;

// Copies every entry in row order, so a whole list can be compared with EXPECT_EQ in one step.
std::vector<std::string> Entries(const TListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) {
        out.emplace_back(list.Item(i));
    }
    return out;
}

// Returns the selected row indexes in ascending order; an empty vector means nothing is selected.
std::vector<int> SelectedRows(const TListBox& list) {
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Selected(i)) {
            out.push_back(i);
        }
    }
    return out;
}

// Rows 0 to 5 hold A to F, so 6 is the first index past the end.
class ListBoxTest : public ::testing::Test {
protected:
    ListBoxTest() {
        list = new TListBox(&owner);
        list->SetMultiSelect(true);
        list->AssignItems({"A", "B", "C", "D", "E", "F"});
    }
    // Passed as the owner of the list, which the fixture never deletes itself.
    TComponent owner{nullptr};
    TListBox* list;
};

TEST_F(ListBoxTest, AssignKeepsOrderAndBytesAndShowsUtf8) {
    // A plain entry, an empty entry and entries with high bytes; Item must hand back the same
    // bytes in the same order.
    list->AssignItems({"http://b/\xe9", "caf\xc3\xa9", "", "a"});
    EXPECT_EQ(Entries(*list), (std::vector<std::string>{"http://b/\xe9", "caf\xc3\xa9", "", "a"}));
    // The model holds what is drawn: row 1 must come out decoded as UTF-8, while Item keeps
    // returning raw bytes.
    QAbstractItemModel* model = static_cast<QListView*>(list->Widget())->model();
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->index(1, 0).data().toString(), QString::fromUtf8("café"));
    // Assigning entries leaves no row selected.
    EXPECT_EQ(SelectedRows(*list), std::vector<int>{});
}

// Appends whole copies of piece to a 9-byte prefix until the size reaches bytes, so a multi-byte
// piece is never split and the result may overshoot. For example, Repeated("abcdefghij",
// 5'000'000) gives 9 + 500,000 × 10 = 5,000,009 bytes.
std::string Repeated(std::string_view piece, std::size_t bytes) {
    std::string out = "http://x/";
    while (out.size() < bytes) {
        out += piece;
    }
    return out;
}

// Every entry stays whole for the commands; what is drawn of a long one is its start, cut before
// a character, never inside one, and nothing measures the whole text.
TEST_F(ListBoxTest, LongEntriesStayWholeAndShowTheirStart) {
    // All cases go into one list, so row r holds case r and its label names the trace.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"short link", "http://example.com/a"},
        {"a few hundred bytes", Repeated("a", 600)},
        {"ten kilobytes", Repeated("a", 10'000)},
        {"two-byte characters", Repeated("\xc3\xa9", 10'000)},
        {"three-byte characters", Repeated("\xe2\x82\xac", 10'000)},
        {"four-byte characters", Repeated("\xf0\x9f\x98\x80", 10'000)},
        {"bytes that are not UTF-8", Repeated("\x80\xe9", 10'000)},
        {"five megabytes", Repeated("abcdefghij", 5'000'000)},
    };
    std::vector<std::string> entries;
    for (const auto& c : cases) {
        entries.push_back(c.second);
    }
    list->AssignItems(entries);
    auto* view = static_cast<QListView*>(list->Widget());
    for (int row = 0; row < static_cast<int>(cases.size()); ++row) {
        const auto& [what, entry] = cases[static_cast<std::size_t>(row)];
        SCOPED_TRACE(what);
        // EXPECT_TRUE on == reports only the expression when it fails, not entries that run to
        // megabytes.
        EXPECT_TRUE(list->Item(row) == entry);
        const QModelIndex index = view->model()->index(row, 0);
        const QString shown = index.data().toString();
        // Only the first 20,000 bytes are decoded. The shown text is at most 5,000 UTF-16 units,
        // so a character split at byte 20,000 falls far past it.
        const QString start = QString::fromUtf8(entry.substr(0, 20'000));
        // Only the short link and the 600-byte case are shown whole; every other case takes the
        // cut branch.
        if (entry.size() <= 1'000) {
            EXPECT_EQ(shown, start);
        } else {
            // A cut entry keeps between 500 and 5,000 UTF-16 units and ends in an ellipsis; the
            // check after it drops that ellipsis before comparing.
            EXPECT_LE(shown.size(), 5'000);
            EXPECT_GE(shown.size(), 500);
            ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
            EXPECT_TRUE(start.startsWith(shown.chopped(1)));  // no character cut in two
        }
        // The hint must stay positive and under 100,000 pixels, even for the 5,000,009-byte entry.
        const QSize hint = view->sizeHintForIndex(index);
        EXPECT_GT(hint.width(), 0);
        EXPECT_LT(hint.width(), 100'000);
    }
}

TEST_F(ListBoxTest, AssignReplacesEntriesAndSelection) {
    // All six rows are selected first, so the check shows that the selection goes with the old
    // entries.
    list->SelectAll();
    list->AssignItems({"x"});
    EXPECT_EQ(Entries(*list), std::vector<std::string>{"x"});
    EXPECT_FALSE(list->Selected(0));
}

TEST_F(ListBoxTest, IndexOutsideTheListRaisesListError) {
    // Each call that takes an index is tried at -1, at 6 and at 1000. Each must raise EListError
    // whose message quotes the index, e.g. "List index (6) out of bounds".
    const std::vector<std::pair<const char*, std::function<void(int)>>> operations = {
        {"Item", [&](int i) { (void)list->Item(i); }},
        {"Selected", [&](int i) { (void)list->Selected(i); }},
        {"SetSelected", [&](int i) { list->SetSelected(i, true); }},
        {"Delete", [&](int i) { list->Delete(i); }},
    };
    for (const auto& [name, operation] : operations) {
        for (int index : {-1, 6, 1000}) {
            try {
                operation(index);
                // Reached only if the call returned normally.
                ADD_FAILURE() << name << "(" << index << ") did not raise";
            } catch (const EListError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "List index (" + std::to_string(index) + ") out of bounds")
                    << name;
            }
        }
    }
    // After Clear even row 0 is out of bounds, and all six entries are gone.
    list->Clear();
    EXPECT_THROW((void)list->Item(0), EListError);
    EXPECT_EQ(list->Count(), 6 - 6);
}

TEST_F(ListBoxTest, DeleteMovesLaterEntriesDownAndKeepsSelections) {
    // B and E are selected. Deleting row 2 (C) moves E to row 3, and the selection moves with it.
    // Deleting B then leaves only E, now at row 2.
    list->SetSelected(1, true);
    list->SetSelected(4, true);
    list->Delete(2);
    EXPECT_EQ(Entries(*list), (std::vector<std::string>{"A", "B", "D", "E", "F"}));
    EXPECT_EQ(SelectedRows(*list), (std::vector<int>{1, 3}));
    list->Delete(1);
    EXPECT_EQ(SelectedRows(*list), (std::vector<int>{2}));
}

// Rows to select in the A to F fixture, and the entries expected to remain after DeleteSelected.
struct DeleteSelectedCase {
    const char* what;
    std::vector<int> selected;
    std::vector<std::string> left;
};

// Test names show what the case is about.
void PrintTo(const DeleteSelectedCase& c, std::ostream* out) {
    *out << c.what;
}

// Reuses the six-entry fixture, so each case's rows index into A to F.
class DeleteSelectedTest : public ListBoxTest,
                           public ::testing::WithParamInterface<DeleteSelectedCase> {};

TEST_P(DeleteSelectedTest, RemovesExactlyTheSelectedEntries) {
    for (int row : GetParam().selected) {
        list->SetSelected(row, true);
    }
    // The survivors were never selected, so none may come out selected after the deletes.
    list->DeleteSelected();
    EXPECT_EQ(Entries(*list), GetParam().left) << GetParam().what;
    EXPECT_EQ(SelectedRows(*list), std::vector<int>{}) << GetParam().what;
}

// Covers no selection, single rows apart, and runs at the start, the middle, the end and over the
// whole list.
INSTANTIATE_TEST_SUITE_P(
    Runs, DeleteSelectedTest,
    ::testing::Values(DeleteSelectedCase{"none", {}, {"A", "B", "C", "D", "E", "F"}},
                      DeleteSelectedCase{"second and fourth", {1, 3}, {"A", "C", "E", "F"}},
                      DeleteSelectedCase{"run at the start", {0, 1, 2}, {"D", "E", "F"}},
                      DeleteSelectedCase{"run in the middle", {2, 3}, {"A", "B", "E", "F"}},
                      DeleteSelectedCase{"run at the end", {4, 5}, {"A", "B", "C", "D"}},
                      DeleteSelectedCase{"all", {0, 1, 2, 3, 4, 5}, {}}));

TEST_F(ListBoxTest, DeleteSelectedWithManyRuns) {
    std::vector<std::string> items, odd;
    // Entries "0" to "40". Selecting every even index makes 21 one-row runs with a kept row
    // between each pair, so the 20 odd entries remain.
    for (int i = 0; i < 41; ++i) {
        items.push_back(std::to_string(i));
        if (i % 2 == 1) {
            odd.push_back(items.back());
        }
    }
    list->AssignItems(items);
    for (int i = 0; i < 41; i += 2) {
        list->SetSelected(i, true);
    }
    list->DeleteSelected();
    EXPECT_EQ(Entries(*list), odd);
    EXPECT_EQ(SelectedRows(*list), std::vector<int>{});
}

// Entries of different lengths, empty ones among them, handed over as one text: each delete
// leaves the others whole, as the same steps on a list of strings do.
TEST_F(ListBoxTest, EntriesGivenAsOneTextStayWholeThroughDeletes) {
    // Ten entries, three of them empty, the first among them.
    std::vector<std::string> expected = {"",   "http://a/", "b",  "",   "http://c/\xe9/long",
                                         "dd", "",          "e/", "ff", "http://g/"};
    // The entries are joined with no separator. ends holds the end offset of each entry in text,
    // so entry i runs from the previous end (0 for the first) to ends[i]. Empty entries repeat an
    // offset: ends begins 0, 9, 10, 10.
    std::string text;
    std::vector<std::size_t> ends;
    for (const std::string& entry : expected) {
        text += entry;
        ends.push_back(text.size());
    }
    list->AssignItems(text, ends);
    ASSERT_EQ(Entries(*list), expected);

    // Applies one delete to both the list and expected, so after each step the two must agree.
    const auto deleteRow = [&](int row) {
        list->Delete(row);
        expected.erase(expected.begin() + row);
    };
    // Goes from the highest row down, so each erase from expected leaves the indexes still to come
    // unshifted; the list then deletes all marked rows at once.
    const auto deleteSelected = [&](const std::vector<int>& rows) {
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            list->SetSelected(*row, true);
            expected.erase(expected.begin() + *row);
        }
        list->DeleteSelected();
    };
    // Indexes refer to the list as the step before left it: 10 entries become 9, 8, 7, then 4,
    // then 2.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"delete the first", [&] { deleteRow(0); }},
        {"delete the last", [&] { deleteRow(8); }},
        {"delete one in the middle", [&] { deleteRow(3); }},
        {"delete selected, kept ones between",
         [&] {
             deleteSelected({1, 2, 4});
         }},
        {"delete selected at both ends",
         [&] {
             deleteSelected({0, 3});
         }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        EXPECT_EQ(Entries(*list), expected);
        EXPECT_EQ(SelectedRows(*list), std::vector<int>{});
    }
    // An empty text with no ends gives an empty list.
    list->AssignItems(std::string(), {});
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(ListBoxTest, SingleSelectionKeepsOneEntry) {
    // With multi-select off, each selection drops the last one, SelectAll leaves the one selected
    // row as it is, and deselecting it leaves none.
    list->SetMultiSelect(false);
    list->SetSelected(1, true);
    list->SetSelected(3, true);
    EXPECT_EQ(SelectedRows(*list), std::vector<int>{3});
    list->SelectAll();
    EXPECT_EQ(SelectedRows(*list), std::vector<int>{3});
    list->SetSelected(3, false);
    EXPECT_EQ(SelectedRows(*list), std::vector<int>{});
}

// Selection by real mouse and key events on the shown list.
class ListBoxInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is owned by and placed on the form before its entries are assigned; the form is
        // then shown and the view focused.
        list = new TListBox(&form);
        list->SetParent(&form);
        list->SetBounds(0, 0, 300, 300);
        list->SetMultiSelect(true);
        // Extended selection gives the modifiers the meanings tested below: Shift selects a range
        // from the anchor, and Ctrl toggles one row.
        list->SetExtendedSelect(true);
        std::vector<std::string> items;
        for (int i = 0; i < 10; ++i) {
            items.push_back("http://example.com/" + std::to_string(i));
        }
        list->AssignItems(items);
        form.Show();
        view()->setFocus();
    }
    // Closes the form after each test.
    void TearDown() override { form.Close(); }

    QListView* view() { return static_cast<QListView*>(list->Widget()); }
    // Clicks the centre of the row's rectangle on the viewport, which receives the view's mouse
    // events.
    void Click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        const QRect rect = view()->visualRect(view()->model()->index(row, 0));
        QTest::mouseClick(view()->viewport(), button, mods, rect.center());
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(view(), key, mods);
    }

    // A bare 300 by 300 layout read like a real form; it declares no components, so SetUp adds the
    // list.
    TTestForm form{"object F: TTestForm\n Width = 300\n Height = 300\nend\n"};
    TListBox* list = nullptr;
};

TEST_F(ListBoxInputTest, ClickShiftClickAndCtrlClick) {
    Click(2);
    EXPECT_EQ(SelectedRows(*list), std::vector<int>{2});
    Click(5, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(*list), (std::vector<int>{2, 3, 4, 5}));
    Click(0, Qt::ShiftModifier);  // the range starts again at the anchor
    EXPECT_EQ(SelectedRows(*list), (std::vector<int>{0, 1, 2}));
    // Ctrl adds row 7, then takes row 1 out again.
    Click(7, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(*list), (std::vector<int>{0, 1, 2, 7}));
    Click(1, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(*list), (std::vector<int>{0, 2, 7}));
    Click(3, Qt::ShiftModifier | Qt::ControlModifier);  // adds the range from the anchor (1)
    EXPECT_EQ(SelectedRows(*list), (std::vector<int>{0, 1, 2, 3, 7}));
    // A plain click replaces the whole selection.
    Click(9);
    EXPECT_EQ(SelectedRows(*list), std::vector<int>{9});
}

TEST_F(ListBoxInputTest, KeysMoveAndExtendTheSelection) {
    Click(4);
    // Down moves the single selection from 4 to 5; two Shift+Down presses extend it to 7.
    Key(Qt::Key_Down);
    EXPECT_EQ(SelectedRows(*list), std::vector<int>{5});
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(*list), (std::vector<int>{5, 6, 7}));
    Key(Qt::Key_Up, Qt::ControlModifier);  // moves the focus only
    Key(Qt::Key_Up, Qt::ControlModifier);
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(*list), (std::vector<int>{5, 6, 7}));
    // Ctrl+Space toggles the focused row, which the three Ctrl+Up presses moved from 7 to 4.
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(*list), (std::vector<int>{4, 5, 6, 7}));
    // Ctrl+A selects all ten; Home then selects row 0 alone, and Shift+End extends from there
    // through row 9.
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(*list).size(), 10U);
    Key(Qt::Key_Home);
    EXPECT_EQ(SelectedRows(*list), std::vector<int>{0});
    Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(*list).size(), 10U);
}

TEST_F(ListBoxInputTest, RightClickOpensThePopupMenuAfterOnPopupAndKeepsTheSelection) {
    auto* menu = new TPopupMenu(&form);
    auto* item = new TMenuItem(&form);
    item->SetCaption("&Copy to Clipboard");
    // Parenting the item to the menu gives its QMenu one action, with the caption's ampersand kept
    // in the text.
    item->SetParentComponent(menu);
    std::vector<std::string> events;
    menu->OnPopup = [&](TObject* sender) {
        EXPECT_EQ(sender, menu);
        EXPECT_FALSE(menu->Menu()->isVisible());  // runs before the menu shows
        events.push_back("popup");
    };
    list->SetPopupMenu(menu);
    Click(1);
    Click(3, Qt::ControlModifier);

    // The event goes straight to the viewport over row 5, which is not selected; the selection of
    // rows 1 and 3 must survive it.
    const QRect rect = view()->visualRect(view()->model()->index(5, 0));
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                            view()->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(view()->viewport(), &event);

    EXPECT_EQ(events, std::vector<std::string>{"popup"});
    EXPECT_TRUE(menu->Menu()->isVisible());
    EXPECT_EQ(menu->Menu()->actions().size(), 1);
    EXPECT_EQ(menu->Menu()->actions()[0]->text(), "&Copy to Clipboard");
    EXPECT_EQ(SelectedRows(*list), (std::vector<int>{1, 3}));
    menu->Menu()->close();
}

TEST_F(ListBoxInputTest, RealRightClickOpensThePopupMenu) {
    auto* menu = new TPopupMenu(&form);
    int popups = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };
    list->SetPopupMenu(menu);
    Click(2);
    // Through the window, as the window system delivers it: Qt makes the context menu event.
    const QRect rect = view()->visualRect(view()->model()->index(6, 0));
    // In window coordinates, since this click goes to the form's window handle, not to the
    // viewport.
    const QPoint at = view()->viewport()->mapTo(form.Widget(), rect.center());
    QTest::mouseClick(form.Widget()->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(menu->Menu()->isVisible());
    // The right click lands on row 6, yet the selection stays at row 2.
    EXPECT_EQ(SelectedRows(*list), std::vector<int>{2});
    menu->Menu()->close();
}

// Qt takes a right click at the spot of the last one, within the double-click time, for the
// second half of a double click: its press opens the menu and the double-click event follows into
// the new menu. The menu must stay open, as for any other right click.
TEST_F(ListBoxInputTest, QuickSecondRightClickAtTheSameSpotOpensThePopupMenu) {
    auto* menu = new TPopupMenu(&form);
    auto* item = new TMenuItem(&form);
    item->SetCaption("&Copy to Clipboard");
    item->SetParentComponent(menu);
    int popups = 0;
    int clicks = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };
    item->OnClick = [&](TObject*) { ++clicks; };
    list->SetPopupMenu(menu);

    QWindow* window = form.Widget()->windowHandle();
    const QRect rect = view()->visualRect(view()->model()->index(3, 0));
    const QPoint at = view()->viewport()->mapTo(form.Widget(), rect.center());
    const QPoint global = form.Widget()->mapToGlobal(at);
    // Our own clock for the window system's events: the gaps decide what is a double click.
    int time = QTest::lastMouseTimestamp + 10'000;
    // Sends one raw right-button event at the fixed spot. The button is held only on press, and
    // gap moves the clock forward first.
    auto rightButton = [&](QEvent::Type type, int gap) {
        time += gap;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton;
        qt_handleMouseEvent(window, at, global, held, Qt::RightButton, type, Qt::NoModifier, time);
    };

    // First click: press, and release 60 ms later, open the menu once; Escape closes it.
    rightButton(QEvent::MouseButtonPress, 0);
    rightButton(QEvent::MouseButtonRelease, 60);
    ASSERT_EQ(popups, 1);
    ASSERT_TRUE(menu->Menu()->isVisible());
    QTest::keyClick(menu->Menu(), Qt::Key_Escape);
    ASSERT_FALSE(menu->Menu()->isVisible());

    rightButton(QEvent::MouseButtonPress, 120);  // well inside the double-click time
    rightButton(QEvent::MouseButtonRelease, 60);
    // QTest's clock is moved past this one, so later QTest mouse events are not read as part of
    // this sequence.
    QTest::lastMouseTimestamp = time + 1'000;
    EXPECT_EQ(popups, 2);
    EXPECT_TRUE(menu->Menu()->isVisible());
    EXPECT_EQ(clicks, 0);  // opening chooses nothing
    // Nothing was selected before, and neither right click selects a row.
    EXPECT_EQ(SelectedRows(*list), std::vector<int>{});
    menu->Menu()->close();
}

TEST_F(ListBoxInputTest, ChoosingAMenuItemRunsItsOnClick) {
    auto* menu = new TPopupMenu(&form);
    auto* item = new TMenuItem(&form);
    item->SetParentComponent(menu);
    TObject* clicked = nullptr;
    item->OnClick = [&](TObject* sender) { clicked = sender; };
    // Triggering the action, with no menu shown, runs OnClick with the item as sender.
    item->Action()->trigger();
    EXPECT_EQ(clicked, item);
    delete item;  // leaves its menu
    // Deleting the item removes it from the menu's count and its action from the QMenu.
    EXPECT_EQ(menu->Count(), 0);
    EXPECT_TRUE(menu->Menu()->actions().isEmpty());
}

}  // namespace
}  // namespace vendrisk
