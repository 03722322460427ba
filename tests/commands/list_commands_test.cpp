// "&Delete From List", "&Copy to Clipboard" and "C&lear" on the real window.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gui/clipboard.h"
#include "tests/window/main_window_fixture.h"

namespace vendrisk {
namespace {

using Strings = std::vector<std::string>;

// Eight distinct entries, so runs at the start, middle and end can be chosen by index.
const Strings kEntries{"http://a.example/1", "http://b.example/2", "http://c.example/3",
                       "http://d.example/4", "http://e.example/5", "http://f.example/6",
                       "http://g.example/7", "http://h.example/8"};

class ListCommandsTest : public MainWindowTest {};

// One case for both commands: the list, the indices selected, what Delete must leave and what Copy
// must place, with what as the case's printed label.
struct SelectionCase {
    const char* what;
    Strings items;
    std::vector<int> selected;
    Strings remaining;   // after "&Delete From List"
    std::string copied;  // what "&Copy to Clipboard" puts there
};

void PrintTo(const SelectionCase& c, std::ostream* out) {
    *out << c.what;
}

class SelectionTest : public ListCommandsTest,
                      public ::testing::WithParamInterface<SelectionCase> {};

// After the click the list must equal remaining and nothing may be left selected.
TEST_P(SelectionTest, DeleteRemovesExactlyTheSelectedEntries) {
    const SelectionCase& c = GetParam();
    SetList(c.items, c.selected);
    form().MenuItem2->Click();
    EXPECT_EQ(ListItems(), c.remaining);
    EXPECT_TRUE(SelectedIndices().empty());
}

// The clipboard is preset, so when copied is empty (nothing selected) it must still hold "held
// before". Copy must change neither the list nor its selection.
TEST_P(SelectionTest, CopyPutsTheSelectedEntriesEachEndedByALineFeed) {
    const SelectionCase& c = GetParam();
    Clipboard()->SetAsText("held before");
    SetList(c.items, c.selected);
    form().MenuItem3->Click();
    EXPECT_EQ(Clipboard()->AsText(), c.copied.empty() ? "held before" : c.copied);
    EXPECT_EQ(ListItems(), c.items);
    EXPECT_EQ(SelectedIndices(), c.selected);
}

// A short alias that keeps the case table below readable.
const Strings& E = kEntries;
// The last case checks that a multi-byte entry is deleted and copied byte for byte unchanged.
INSTANTIATE_TEST_SUITE_P(
    Selections, SelectionTest,
    ::testing::Values(
        SelectionCase{"B and D of A to D", {"A", "B", "C", "D"}, {1, 3}, {"A", "C"}, "B\nD\n"},
        SelectionCase{"a run at the start",
                      E,
                      {0, 1, 2},
                      {E[3], E[4], E[5], E[6], E[7]},
                      E[0] + "\n" + E[1] + "\n" + E[2] + "\n"},
        SelectionCase{"a run in the middle",
                      E,
                      {3, 4},
                      {E[0], E[1], E[2], E[5], E[6], E[7]},
                      E[3] + "\n" + E[4] + "\n"},
        SelectionCase{"a run at the end",
                      E,
                      {5, 6, 7},
                      {E[0], E[1], E[2], E[3], E[4]},
                      E[5] + "\n" + E[6] + "\n" + E[7] + "\n"},
        SelectionCase{
            "runs at start, middle and end",
            E,
            {0, 1, 3, 4, 6, 7},
            {E[2], E[5]},
            E[0] + "\n" + E[1] + "\n" + E[3] + "\n" + E[4] + "\n" + E[6] + "\n" + E[7] + "\n"},
        SelectionCase{"all", {"A", "B", "C"}, {0, 1, 2}, {}, "A\nB\nC\n"},
        SelectionCase{"none", {"A", "B", "C"}, {}, {"A", "B", "C"}, ""},
        SelectionCase{"an empty list", {}, {}, {}, ""},
        SelectionCase{"one entry, not ASCII",
                      {"http://x.example/caf\xC3\xA9", "http://x.example/b"},
                      {0},
                      {"http://x.example/b"},
                      "http://x.example/caf\xC3\xA9\n"}));

// The second copy replaces the first: after copying A and B, copying only C leaves "C\n" and
// nothing before it.
TEST_F(ListCommandsTest, TwoCopiesInARowLeaveTheSecondTextAlone) {
    SetList({"A", "B", "C"}, {0, 1});
    form().MenuItem3->Click();
    form().ListBox1->SetSelected(0, false);
    form().ListBox1->SetSelected(1, false);
    form().ListBox1->SetSelected(2, true);
    form().MenuItem3->Click();
    EXPECT_EQ(Clipboard()->AsText(), "C\n");
}

// Clear may empty only the list. The progress bar, both edits and the clipboard keep their values,
// and a second Clear on an empty list is harmless.
TEST_F(ListCommandsTest, ClearEmptiesTheListAndNothingElse) {
    SetList({"A", "B", "C"}, {1});
    form().ProgressBar1->SetMax(500);
    form().ProgressBar1->SetPosition(123);
    form().Edit1->SetText("http://page.example");
    form().Edit2->SetText("zip,pdf");
    Clipboard()->SetAsText("held before");
    form().MenuItem4->Click();
    EXPECT_EQ(form().ListBox1->Count(), 0);
    EXPECT_EQ(form().ProgressBar1->Max(), 500);
    EXPECT_EQ(form().ProgressBar1->Position(), 123);
    EXPECT_EQ(form().Edit1->Text(), "http://page.example");
    EXPECT_EQ(form().Edit2->Text(), "zip,pdf");
    EXPECT_EQ(Clipboard()->AsText(), "held before");
    form().MenuItem4->Click();  // on an empty list too
    EXPECT_EQ(form().ListBox1->Count(), 0);
}

// Selecting every even index of 200000 entries and deleting must leave the 100000 odd ones (1, 3,
// 5 and so on) in their original order.
TEST_F(ListCommandsTest, DeleteKeepsAHugeListsOrderWhenEverySecondEntryGoes) {
    Strings items;
    Strings expected;
    for (int i = 0; i < 200'000; ++i) {
        items.push_back("http://x.example/" + std::to_string(i));
        if (i % 2 == 1) {
            expected.push_back(items.back());
        }
    }
    form().ListBox1->AssignItems(items);
    for (int i = 0; i < 200'000; i += 2) {
        form().ListBox1->SetSelected(i, true);
    }
    form().MenuItem2->Click();
    EXPECT_EQ(ListItems(), expected);
}

}  // namespace
}  // namespace vendrisk
