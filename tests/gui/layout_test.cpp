/*
 * Loads a whole window from the form text kWindowLayout through TTestForm and checks where each
 * control lands, both in its own bounds and in its Qt geometry, for several client sizes. Anchors
 * decide the moves: controls anchored on both sides stretch by the change, those anchored only at
 * the far side shift, and unanchored ones keep their centre's share; sizes never go below zero.
 * Further tests cover the stored client areas, child and Tab order, visibility, pop-up menu
 * lookup, layouts that must fail with EReadError, and SetBounds resetting the base that anchors
 * measure from.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QGroupBox>
#include <QWidget>

#include <memory>

#include "classes/exception.h"
#include "gui/controls.h"
#include "gui/list_box.h"
#include "gui/menus.h"
#include "tests/gui/test_form.h"

namespace vendrisk {
namespace {

using testing::kWindowLayout;
using testing::TTestForm;

struct Bounds {
    int left, top, width, height;
    bool operator==(const Bounds&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bounds& b) {
    return out << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

// The bounds the control reports, compared with WidgetBounds to check that the two agree.
Bounds BoundsOf(const TControl& c) {
    return {c.Left(), c.Top(), c.Width(), c.Height()};
}

// Where the widget really lies in its parent widget.
Bounds WidgetBounds(const TControl& c) {
    const QRect g = c.Widget()->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

struct Placement {
    const char* name;
    Bounds bounds;
};

struct ResizeCase {
    const char* what;
    int clientWidth;
    int clientHeight;
    std::vector<Placement> expected;
};

// Test names show what the case is about.
void PrintTo(const ResizeCase& c, std::ostream* out) {
    *out << c.what;
}

class WindowResizeTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(WindowResizeTest, ComponentsFollowByTheirAnchors) {
    const ResizeCase& c = GetParam();
    TTestForm form(kWindowLayout);
    // Setting the client size lays out every child; each listed control is then checked both as it
    // reports itself and as its widget lies.
    form.SetClientSize(c.clientWidth, c.clientHeight);
    for (const Placement& p : c.expected) {
        auto* control = form.Find<TControl>(p.name);
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(BoundsOf(*control), p.bounds) << c.what << ": " << p.name;
        EXPECT_EQ(WidgetBounds(*control), p.bounds) << c.what << ": widget of " << p.name;
    }
}

// Children of a group box follow its client area, which is 4 narrower and 18 shorter than the box.
// At 100 wider, Edit1 becomes 552 + 100 = 652 wide and Button1 moves from 478 to 578. At height
// 123, ListBox1 gets 234 - 234 = 0, ProgressBar1 moves to 345 - 234 = 111, and Panel1's centre 188
// × 123/357 is about 64.8, which less 20 rounds to 45. In the tiny window GroupBox1's client area
// is 36 wide, so Edit1 becomes 552 + 36 - 565 = 23 wide.
INSTANTIATE_TEST_SUITE_P(Window, WindowResizeTest,
                         ::testing::Values(ResizeCase{"as stored",
                                                      569,
                                                      357,
                                                      {{"GroupBox1", {0, 0, 569, 48}},
                                                       {"Edit1", {6, 0, 552, 23}},
                                                       {"ProgressBar1", {0, 345, 569, 12}},
                                                       {"GroupBox2", {0, 40, 569, 72}},
                                                       {"Edit2", {6, 0, 552, 23}},
                                                       {"Button1", {478, 24, 75, 25}},
                                                       {"ListBox1", {0, 112, 569, 234}},
                                                       {"Panel1", {56, 168, 456, 40}}}},
                                           ResizeCase{"100 wider",
                                                      669,
                                                      357,
                                                      {{"GroupBox1", {0, 0, 669, 48}},
                                                       {"Edit1", {6, 0, 652, 23}},
                                                       {"ProgressBar1", {0, 345, 669, 12}},
                                                       {"GroupBox2", {0, 40, 669, 72}},
                                                       {"Edit2", {6, 0, 652, 23}},
                                                       {"Button1", {578, 24, 75, 25}},
                                                       {"ListBox1", {0, 112, 669, 234}},
                                                       {"Panel1", {56, 168, 556, 40}}}},
                                           ResizeCase{"100 taller",
                                                      569,
                                                      457,
                                                      {{"GroupBox1", {0, 0, 569, 48}},
                                                       {"Edit1", {6, 0, 552, 23}},
                                                       {"ProgressBar1", {0, 445, 569, 12}},
                                                       {"GroupBox2", {0, 40, 569, 72}},
                                                       {"Button1", {478, 24, 75, 25}},
                                                       {"ListBox1", {0, 112, 569, 334}},
                                                       {"Panel1", {56, 221, 456, 40}}}},
                                           ResizeCase{"list just gone",
                                                      569,
                                                      123,
                                                      {{"ListBox1", {0, 112, 569, 0}},
                                                       {"ProgressBar1", {0, 111, 569, 12}},
                                                       {"Panel1", {56, 45, 456, 40}}}},
                                           ResizeCase{"tiny window",
                                                      40,
                                                      10,
                                                      {{"GroupBox1", {0, 0, 40, 48}},
                                                       {"Edit1", {6, 0, 23, 23}},
                                                       {"Button1", {-51, 24, 75, 25}},
                                                       {"ListBox1", {0, 112, 40, 0}},
                                                       {"ProgressBar1", {0, -2, 40, 12}},
                                                       {"Panel1", {56, -15, 0, 40}}}}));

TEST(WindowLayout, WindowAndGroupBoxesHaveTheStoredClientAreas) {
    TTestForm form(kWindowLayout);
    EXPECT_EQ(form.Caption(), "Vendrisk");
    EXPECT_EQ(form.Left(), 345);
    EXPECT_EQ(form.Top(), 230);
    EXPECT_EQ(form.ClientWidth(), 569);
    EXPECT_EQ(form.ClientHeight(), 357);
    EXPECT_EQ(form.Widget()->size(), QSize(569, 357));
    ASSERT_NE(form.Menu(), nullptr);
    EXPECT_EQ(form.Menu()->Name(), "MainMenu1");

    auto* box1 = form.Find<TGroupBox>("GroupBox1");
    auto* box2 = form.Find<TGroupBox>("GroupBox2");
    EXPECT_EQ(box1->Caption(), "URL to Scan");
    EXPECT_EQ(box1->ClientWidth(), 565);
    EXPECT_EQ(box1->ClientHeight(), 30);
    EXPECT_EQ(box2->ClientWidth(), 565);
    EXPECT_EQ(box2->ClientHeight(), 54);
    // The inner area: 2 pixels in from the frame, below a 16-pixel caption band.
    EXPECT_EQ(box1->ClientWidget()->geometry(), QRect(2, 16, 565, 30));
    EXPECT_EQ(box2->ClientWidget()->geometry(), QRect(2, 16, 565, 54));
    auto* edit1 = form.Find<TEdit>("Edit1");
    // Edit1 at (6, 0) in a client area at (2, 16) lies at (8, 16) in the window. Button1 at (478,
    // 24) inside GroupBox2, which sits at (0, 40), lies at (480, 80).
    EXPECT_EQ(edit1->Widget()->mapTo(form.Widget(), QPoint(0, 0)), QPoint(8, 16));
    auto* button = form.Find<TButton>("Button1");
    EXPECT_EQ(button->Widget()->mapTo(form.Widget(), QPoint(0, 0)), QPoint(480, 40 + 16 + 24));

    // The client area follows the box: 669 - 4 = 665 wide, while its height stays 54 because
    // GroupBox2 keeps its own height.
    form.SetClientSize(669, 457);
    EXPECT_EQ(box2->ClientWidget()->geometry(), QRect(2, 16, 665, 54));
}

TEST(WindowLayout, ChildOrderStackingAndVisibility) {
    TTestForm form(kWindowLayout);
    // Controls lists only the window's direct children; Edit1, Edit2 and Button1 are not among
    // them, as they sit inside the group boxes.
    const std::vector<std::string> expected = {"GroupBox1", "ProgressBar1", "GroupBox2", "ListBox1",
                                               "Panel1"};
    ASSERT_EQ(form.ControlCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < form.ControlCount(); ++i) {
        EXPECT_EQ(form.Controls(i)->Name(), expected[static_cast<std::size_t>(i)]);
    }
    // Later children lie in front: Qt paints its child list in order.
    const QObjectList& widgets = form.Widget()->children();
    auto at = [&](const char* name) {
        return widgets.indexOf(form.Find<TControl>(name)->Widget());
    };
    EXPECT_LT(at("GroupBox1"), at("GroupBox2"));
    EXPECT_LT(at("ProgressBar1"), at("ListBox1"));
    EXPECT_LT(at("ListBox1"), at("Panel1"));

    auto* panel = form.Find<TPanel>("Panel1");
    // Panel1 is stored hidden, so its widget stays hidden after Show until SetVisible(true).
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(panel->Caption(), "Downloading");
    form.Show();
    EXPECT_TRUE(form.Find<TListBox>("ListBox1")->Widget()->isVisible());
    EXPECT_FALSE(panel->Widget()->isVisible());
    panel->SetVisible(true);
    EXPECT_TRUE(panel->Widget()->isVisible());
    form.Close();
}

TEST(WindowLayout, TabMovesThroughFieldsButtonAndList) {
    TTestForm form(kWindowLayout);
    form.Show();
    QWidget* edit1 = form.Find<TControl>("Edit1")->Widget();
    QWidget* edit2 = form.Find<TControl>("Edit2")->Widget();
    QWidget* button = form.Find<TControl>("Button1")->Widget();
    QWidget* list = form.Find<TControl>("ListBox1")->Widget();
    // The next widget the Tab key stops at, as Qt's focus chain walk finds it.
    auto nextStop = [](QWidget* w) {
        do {
            w = w->nextInFocusChain();
        } while ((w->focusPolicy() & Qt::TabFocus) == 0 || !w->isVisible());
        return w;
    };
    EXPECT_EQ(nextStop(edit1), edit2);
    EXPECT_EQ(nextStop(edit2), button);
    EXPECT_EQ(nextStop(button), list);
    EXPECT_EQ(nextStop(list), edit1);
    EXPECT_EQ(form.Widget()->focusWidget(), edit1);  // the first field has the focus at start
    // The group boxes, the progress bar and the hidden panel never take Tab focus.
    for (const char* name : {"GroupBox1", "GroupBox2", "ProgressBar1", "Panel1"}) {
        EXPECT_EQ(form.Find<TControl>(name)->Widget()->focusPolicy() & Qt::TabFocus, 0) << name;
    }
    form.Close();
}

TEST(WindowLayout, PopupMenuIsResolvedByName) {
    TTestForm form(kWindowLayout);
    auto* list = form.Find<TListBox>("ListBox1");
    auto* menu = form.Find<TPopupMenu>("PopupMenu1");
    // The PopupMenu property, given as a name in the text, is resolved to the TPopupMenu object of
    // that name.
    EXPECT_EQ(list->PopupMenu(), menu);
    ASSERT_EQ(menu->Count(), 2);
    EXPECT_EQ(menu->Item(0)->Caption(), "D&ownload");
    EXPECT_EQ(menu->Item(1)->Name(), "MenuItem2");
    // Item indexes run from 0 to Count - 1, so index 2 of 2 items throws EListError.
    EXPECT_THROW(menu->Item(2), EListError);
}

struct BadLayoutCase {
    const char* what;
    const char* layout;
};

// Test names show what the case is about.
void PrintTo(const BadLayoutCase& c, std::ostream* out) {
    *out << c.what;
}

class BadLayoutTest : public ::testing::TestWithParam<BadLayoutCase> {};

TEST_P(BadLayoutTest, RaisesReadError) {
    // Each layout breaks one rule of loading: an unknown name or value, a reference to a missing
    // object or to one of the wrong class, a component in a place it cannot live, or a sorted
    // list. All of them must raise EReadError from the constructor.
    EXPECT_THROW(TTestForm form(GetParam().layout), EReadError) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BadLayoutTest,
    ::testing::Values(
        BadLayoutCase{"unknown property",
                      "object F: TTestForm\n object E: TEdit\n  Txet = 'a'\n end\nend\n"},
        BadLayoutCase{"unknown anchor",
                      "object F: TTestForm\n object E: TEdit\n  Anchors = [akMiddle]\n end\nend\n"},
        BadLayoutCase{"wrong kind", "object F: TTestForm\n Caption = 5\nend\n"},
        BadLayoutCase{"missing pop-up menu",
                      "object F: TTestForm\n object L: TListBox\n  PopupMenu = P\n end\nend\n"},
        BadLayoutCase{"pop-up menu of another class",
                      "object F: TTestForm\n object P: TEdit\n end\n object L: TListBox\n"
                      "  PopupMenu = P\n end\nend\n"},
        BadLayoutCase{"missing main menu", "object F: TTestForm\n Menu = M\nend\n"},
        BadLayoutCase{"menu item outside a menu",
                      "object F: TTestForm\n object I: TMenuItem\n end\nend\n"},
        BadLayoutCase{"control inside a non-control",
                      "object F: TTestForm\n object P: TPopupMenu\n  object E: TEdit\n  end\n"
                      " end\nend\n"},
        BadLayoutCase{"sorted list",
                      "object F: TTestForm\n object L: TListBox\n  Sorted = True\n end\nend\n"},
        BadLayoutCase{"unknown event",
                      "object F: TTestForm\n object E: TEdit\n  OnChange = X\n end\nend\n"}));

TEST(ControlBounds, SizesNeverGoBelowZeroAndAnchorsMeasureFromTheLastSetBounds) {
    TTestForm form("object F: TTestForm\n Width = 200\n Height = 100\nend\n");
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    // A negative width and height are clamped to 0.
    edit->SetBounds(10, 10, -5, -1);
    EXPECT_EQ(BoundsOf(*edit), (Bounds{10, 10, 0, 0}));

    edit->SetAnchors({TAnchorKind::akLeft, TAnchorKind::akRight, TAnchorKind::akTop});
    // This SetBounds is made at client width 200, so the anchors measure from 200; widening to 300
    // gives 100 + 100 = 200.
    edit->SetBounds(10, 10, 100, 20);
    form.SetClientSize(300, 100);
    EXPECT_EQ(BoundsOf(*edit), (Bounds{10, 10, 200, 20}));
    // Setting bounds again measures from the new size of the window.
    edit->SetBounds(10, 10, 50, 20);
    form.SetClientSize(200, 100);
    // The new base is a width of 50 at client width 300. Shrinking to 200 gives 50 - 100, clamped
    // to 0, and widening to 260 gives 50 - 40 = 10, which shows that the clamped 0 did not become
    // the base.
    EXPECT_EQ(BoundsOf(*edit), (Bounds{10, 10, 0, 20}));
    form.SetClientSize(260, 100);
    EXPECT_EQ(BoundsOf(*edit), (Bounds{10, 10, 10, 20}));
}

TEST(ControlBounds, ResizingTheShownWindowLaysOutTheChildren) {
    TTestForm form(kWindowLayout);
    form.Show();
    // A resize from outside, once its event is processed, lays out the children as SetClientSize
    // does: Button1 at 578 and Panel1 556 wide with its top at 221.
    form.Widget()->resize(669, 457);  // as the window system would
    QApplication::processEvents();
    EXPECT_EQ(form.ClientWidth(), 669);
    EXPECT_EQ(BoundsOf(*form.Find<TControl>("Button1")), (Bounds{578, 24, 75, 25}));
    EXPECT_EQ(BoundsOf(*form.Find<TControl>("Panel1")), (Bounds{56, 221, 556, 40}));
    form.Close();
}

}  // namespace
}  // namespace vendrisk
