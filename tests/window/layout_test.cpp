// The window as the stored layout builds it: settings, components, bindings, tab order, resizing.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <regex>

#include "tests/window/main_window_fixture.h"

namespace vendrisk {
namespace {

using enum TAnchorKind;

// Position and size of a control relative to its parent; the defaulted == lets gtest compare a
// whole row at once.
struct Bounds {
    int left, top, width, height;
    bool operator==(const Bounds&) const = default;
};

// gtest finds this overload by argument-dependent lookup and uses it to print Bounds in failure
// messages instead of raw bytes.
void PrintTo(const Bounds& b, std::ostream* os) {
    *os << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

Bounds BoundsOf(const TControl& control) {
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}

// One row per visual component, with its expected bounds at three client sizes. Panel1 has no
// vertical anchor, so its centre scales: 168 + 20 = 188 at height 357 becomes 188 x 457 / 357 ≈
// 240.7 at 457, hence top 221. At 123 the centre is ≈ 64.8, hence top 45.
struct Placed {
    std::string name;
    std::string parent;
    Bounds stored;
    TAnchors anchors;
    Bounds wider;    // client area 669 x 357
    Bounds taller;   // client area 569 x 457
    Bounds shorter;  // client area 569 x 123
};

// The visual components in the window's child order (parents before children).
const std::vector<Placed>& PlacedComponents() {
    // clang-format off
    static const std::vector<Placed> table = {
        {"GroupBox1", "Form1", {0, 0, 569, 48}, {akTop, akLeft, akRight},
         {0, 0, 669, 48}, {0, 0, 569, 48}, {0, 0, 569, 48}},
        {"Edit1", "GroupBox1", {6, 0, 552, 23}, {akTop, akLeft, akRight},
         {6, 0, 652, 23}, {6, 0, 552, 23}, {6, 0, 552, 23}},
        {"ProgressBar1", "Form1", {0, 345, 569, 12}, {akLeft, akRight, akBottom},
         {0, 345, 669, 12}, {0, 445, 569, 12}, {0, 111, 569, 12}},
        {"GroupBox2", "Form1", {0, 40, 569, 72}, {akTop, akLeft, akRight},
         {0, 40, 669, 72}, {0, 40, 569, 72}, {0, 40, 569, 72}},
        {"Edit2", "GroupBox2", {6, 0, 552, 23}, {akTop, akLeft, akRight},
         {6, 0, 652, 23}, {6, 0, 552, 23}, {6, 0, 552, 23}},
        {"Button1", "GroupBox2", {478, 24, 75, 25}, {akTop, akRight},
         {578, 24, 75, 25}, {478, 24, 75, 25}, {478, 24, 75, 25}},
        {"ListBox1", "Form1", {0, 112, 569, 234}, {akTop, akLeft, akRight, akBottom},
         {0, 112, 669, 234}, {0, 112, 569, 334}, {0, 112, 569, 0}},
        // Anchored to neither side vertically: the centre keeps 188/357 of the client height.
        {"Panel1", "Form1", {56, 168, 456, 40}, {akLeft, akRight},
         {56, 168, 556, 40}, {56, 221, 456, 40}, {56, 45, 456, 40}},
    };
    // clang-format on
    return table;
}

// Throws with the name rather than returning null, so a wrong name fails the test readably instead
// of crashing. Any component that is not a TControl also throws.
TControl& Control(TForm1& form, const std::string& name) {
    auto* control = dynamic_cast<TControl*>(form.FindComponent(name));
    if (control == nullptr) {
        throw std::runtime_error("no control " + name);
    }
    return *control;
}

TEST_F(MainWindowTest, WindowSettingsComeFromTheStoredLayout) {
    EXPECT_EQ(form().Name(), "Form1");
    EXPECT_EQ(form().Caption(), "Vendrisk");
    // The window's outer corner at its stored screen position, not centred.
    EXPECT_EQ(form().Widget()->frameGeometry().topLeft(), QPoint(345, 230));
    // Width and Height equal the client size here, so the resize tests can set client sizes and
    // compare against the stored 569 x 357.
    EXPECT_EQ(form().Width(), 569);
    EXPECT_EQ(form().Height(), 357);
    EXPECT_EQ(form().ClientWidth(), 569);
    EXPECT_EQ(form().ClientHeight(), 357);
    EXPECT_EQ(form().Menu(), form().MainMenu1);
    EXPECT_TRUE(form().Visible());
}

TEST_F(MainWindowTest, ComponentsStandInTheStoredOrderWithTheirBoundsAndAnchors) {
    std::vector<std::string> created;
    // Creation order from the stored layout, non-visual components included.
    for (int i = 0; i < form().ComponentCount(); ++i) {
        created.push_back(form().Component(i)->Name());
    }
    EXPECT_EQ(created, (std::vector<std::string>{
                           "GroupBox1", "Edit1", "ProgressBar1", "GroupBox2", "Edit2", "Button1",
                           "ListBox1", "Panel1", "MainMenu1", "PopupMenu1", "MenuItem1",
                           "MenuItem2", "MenuItem3", "MenuItem4", "IdHTTP1"}));
    for (const Placed& row : PlacedComponents()) {
        SCOPED_TRACE(row.name);
        TControl& control = Control(form(), row.name);
        EXPECT_EQ(BoundsOf(control), row.stored);
        EXPECT_EQ(control.Anchors(), row.anchors);
        // Form1 is not in the component list, so the form itself stands for it; other parents are
        // looked up by name.
        EXPECT_EQ(control.Parent(), row.parent == "Form1"
                                        ? static_cast<TWinControl*>(&form())
                                        : dynamic_cast<TWinControl*>(&Control(form(), row.parent)));
        // Panel1 is the only hidden control in the table.
        EXPECT_EQ(control.Visible(), row.name != "Panel1");
        EXPECT_TRUE(control.Widget()->isEnabled());
    }
}

// Later siblings lie in front of earlier ones where they overlap.
TEST_F(MainWindowTest, SiblingWidgetsStackInChildOrder) {
    // A QWidget's children list runs back to front in stacking order, so a widget's index in it is
    // its stacking position. Separate windows are skipped.
    auto stacked = [](QWidget* parent) {
        std::vector<QWidget*> widgets;
        for (QObject* child : parent->children()) {
            if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) {
                widgets.push_back(widget);
            }
        }
        return widgets;
    };
    auto widgetOf = [this](const char* name) { return Control(form(), name).Widget(); };
    auto position = [](const std::vector<QWidget*>& list, QWidget* w) {
        return std::find(list.begin(), list.end(), w) - list.begin();
    };
    const auto top = stacked(form().ClientWidget());
    // Only direct children of the client area; Edit1 is checked inside GroupBox1 by its parent
    // test, and Edit2 and Button1 are checked below.
    const char* order[] = {"GroupBox1", "ProgressBar1", "GroupBox2", "ListBox1", "Panel1"};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        EXPECT_LT(position(top, widgetOf(order[i - 1])), position(top, widgetOf(order[i])))
            << order[i - 1] << " before " << order[i];
    }
    const auto inner = stacked(form().GroupBox2->ClientWidget());
    EXPECT_LT(position(inner, widgetOf("Edit2")), position(inner, widgetOf("Button1")));
}

// Where two controls overlap, the later one hides the earlier: the picture of the overlap is
// the same whether the earlier one is there or not.
TEST_F(MainWindowTest, LaterControlsHideWhatTheyCover) {
    struct Overlap {
        const char* below;
        const char* above;
        int clientHeight;
    };
    // The two frames at the stored size; the bar behind the keyword frame in a short window;
    // the bar's first row behind the list's last; the list behind the shown panel.
    const Overlap overlaps[] = {{"GroupBox1", "GroupBox2", 357},
                                {"ProgressBar1", "GroupBox2", 100},
                                {"ProgressBar1", "ListBox1", 357},
                                {"ListBox1", "Panel1", 357}};
    // A full bar, highlighted rows and the shown panel make each control's pixels distinct, so any
    // of them showing through would change the picture.
    form().ProgressBar1->SetPosition(100);  // a full bar stands out
    SetList({"http://a/0", "http://a/1", "http://a/2", "http://a/3", "http://a/4"}, {1, 2, 3});
    form().Panel1->SetVisible(true);
    QWidget* window = form().ClientWidget();
    for (const Overlap& o : overlaps) {
        SCOPED_TRACE(std::string(o.below) + " below " + o.above + " at client height " +
                     std::to_string(o.clientHeight));
        // Each case sets its own height: at 100 the bar's top is 100 - 12 = 88, inside GroupBox2's
        // 40 to 112, while at 357 they do not meet.
        form().SetClientSize(569, o.clientHeight);
        QWidget* below = Control(form(), o.below).Widget();
        QWidget* above = Control(form(), o.above).Widget();
        // Both widgets share the client area as parent, so their geometries are in the same
        // coordinates.
        const QRect shared = below->geometry().intersected(above->geometry());
        // An empty overlap would compare two empty images and pass without testing anything.
        ASSERT_FALSE(shared.isEmpty());
        const QImage withBelow = window->grab(shared).toImage();
        below->hide();
        const QImage withoutBelow = window->grab(shared).toImage();
        below->show();
        // If the lower control showed through, hiding it would change the grabbed pixels.
        EXPECT_TRUE(withBelow == withoutBelow);
    }
}

TEST_F(MainWindowTest, TextsCaptionsAndSettingsOfTheComponents) {
    EXPECT_EQ(form().GroupBox1->Caption(), "URL to Scan");
    EXPECT_EQ(form().GroupBox2->Caption(), "Keywords (seperate with , (commas)");
    // The client areas are 4 narrower than the frames (569 - 4 = 565) and 18 shorter (48 - 18 =
    // 30, 72 - 18 = 54).
    EXPECT_EQ(form().GroupBox1->ClientWidth(), 565);
    EXPECT_EQ(form().GroupBox1->ClientHeight(), 30);
    EXPECT_EQ(form().GroupBox2->ClientWidth(), 565);
    EXPECT_EQ(form().GroupBox2->ClientHeight(), 54);
    // A news site's home page: the scheme and a host name, nothing after it.
    EXPECT_TRUE(
        std::regex_match(form().Edit1->Text(), std::regex(R"(http://[a-z0-9-]+(\.[a-z0-9-]+)+)")))
        << form().Edit1->Text();
    EXPECT_EQ(form().Edit2->Text(), "");
    EXPECT_EQ(form().Button1->Caption(), "Go!");
    EXPECT_EQ(form().ListBox1->Count(), 0);
    EXPECT_EQ(form().ListBox1->PopupMenu(), form().PopupMenu1);
    EXPECT_EQ(form().ProgressBar1->Min(), 0);
    EXPECT_EQ(form().ProgressBar1->Max(), 100);
    EXPECT_EQ(form().ProgressBar1->Position(), 0);
    EXPECT_EQ(form().Panel1->Caption(), "Downloading");
    EXPECT_FALSE(form().Panel1->Visible());
}

// Neither field stops its text at a length: pasted, typed after or set, all of it stays.
TEST_F(MainWindowTest, FieldsTakeTextOfAnyLength) {
    std::string pasted;
    // Comma-separated numbers, appended until the text reaches at least 40,000 characters.
    for (int i = 0; pasted.size() < 40'000; ++i) {
        pasted += std::to_string(i) + ",";
    }
    const std::string set = std::string(100'000, 'x') + "end";
    for (TEdit* field : {form().Edit1, form().Edit2}) {
        SCOPED_TRACE(field->Name());
        auto* line = qobject_cast<QLineEdit*>(field->Widget());
        ASSERT_NE(line, nullptr);
        // Cleared first, so the pasted text is the field's whole content.
        field->SetText("");
        QGuiApplication::clipboard()->setText(QString::fromStdString(pasted));
        line->setFocus();
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClicks(line, "ab");
        EXPECT_EQ(field->Text().size(), pasted.size() + 2);
        // The size check reports lengths on failure; this one uses EXPECT_TRUE so a failure does
        // not print two strings of 40,000 characters.
        EXPECT_TRUE(field->Text() == pasted + "ab");
        field->SetText(set);
        EXPECT_EQ(field->Text().size(), set.size());
        EXPECT_TRUE(field->Text() == set);
    }
    EXPECT_TRUE(messages.empty());
}

// Several entries selectable at once, in the extended manner: click, Shift+click, Ctrl+click.
TEST_F(MainWindowTest, ListSelectsSeveralEntriesTheExtendedWay) {
    TListBox& list = *form().ListBox1;
    list.AssignItems({"http://a/0", "http://a/1", "http://a/2", "http://a/3"});
    auto* view = qobject_cast<QAbstractItemView*>(list.Widget());
    ASSERT_NE(view, nullptr);
    auto click = [view](int row, Qt::KeyboardModifiers modifiers) {
        // Clicks the centre of the row's cell, in viewport coordinates where the view takes mouse
        // input.
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
    };
    auto selected = [&list] {
        std::vector<int> rows;
        for (int i = 0; i < list.Count(); ++i) {
            if (list.Selected(i)) {
                rows.push_back(i);
            }
        }
        return rows;
    };
    // Trace: a plain click selects 0; Shift+click extends from 0 to 2; Ctrl+click toggles 1 off; a
    // plain click replaces everything with 3.
    click(0, Qt::NoModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0}));
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    click(1, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
    click(3, Qt::NoModifier);
    EXPECT_EQ(selected(), (std::vector<int>{3}));
}

TEST_F(MainWindowTest, PopupMenuHoldsFourPlainItemsBoundToTheirHandlers) {
    ASSERT_EQ(form().PopupMenu1->Count(), 4);
    const TMenuItem* items[] = {form().MenuItem1, form().MenuItem2, form().MenuItem3,
                                form().MenuItem4};
    // The & marks each item's accelerator letter and is part of the stored caption.
    const char* captions[] = {"D&ownload", "&Delete From List", "&Copy to Clipboard", "C&lear"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(form().PopupMenu1->Item(i), items[i]);
        EXPECT_EQ(items[i]->Caption(), captions[i]);
        EXPECT_TRUE(items[i]->OnClick);
        QAction* action = items[i]->Action();
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->isVisible());
        EXPECT_FALSE(action->isCheckable());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_TRUE(form().PopupMenu1->OnPopup);
}

// A right-click on the list opens its menu with all four items enabled, whatever the list holds.
TEST_F(MainWindowTest, RightClickOnTheListOpensTheFullMenu) {
    auto* view = qobject_cast<QAbstractItemView*>(form().ListBox1->Widget());
    ASSERT_NE(view, nullptr);
    QMenu* menu = form().PopupMenu1->Menu();
    // First with the list empty, then with two entries and none selected.
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "entries, none selected" : "empty list");
        if (filled) {
            form().ListBox1->AssignItems({"http://a/0", "http://a/1"});
        }
        const QPoint at(20, 20);
        // Sent straight to the viewport with a matching global position, so the menu opens where a
        // right-click at that point would open it.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at,
                                     view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &rightClick);
        EXPECT_TRUE(menu->isVisible());
        ASSERT_EQ(menu->actions().size(), 4);
        for (QAction* action : menu->actions()) {
            EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
            EXPECT_TRUE(action->isVisible()) << action->text().toStdString();
        }
        // Closed before the next round, so the visibility check there sees a fresh opening.
        menu->close();
    }
    EXPECT_TRUE(messages.empty());
}

// A link of 50 MB: the list draws its start only, its menu opens, and a command gets the whole
// entry.
TEST_F(MainWindowTest, HugeEntryIsDrawnByItsStartAndItsMenuWorks) {
    // 50 << 20 is 52,428,800 bytes of 'a' after the prefix.
    const std::string huge = "http://x.example/" + std::string(50 << 20, 'a');
    SetList({"http://a.example/short", huge, "http://z.example/last"}, {1});
    auto* view = qobject_cast<QAbstractItemView*>(form().ListBox1->Widget());
    ASSERT_NE(view, nullptr);
    const QModelIndex index = view->model()->index(1, 0);
    // The model's display text stays under 10,000 characters, so only the start of the entry is
    // laid out and drawn.
    EXPECT_LT(index.data().toString().size(), 10'000);
    EXPECT_LT(view->sizeHintForIndex(index).width(), 100'000);
    (void)form().Widget()->grab();  // the window painted with the entry in sight

    QMenu* menu = form().PopupMenu1->Menu();
    const QPoint at = view->visualRect(index).center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &rightClick);
    ASSERT_TRUE(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_C);  // "&Copy to Clipboard"
    EXPECT_FALSE(menu->isVisible());
    // The whole entry plus a newline reaches the clipboard; EXPECT_TRUE avoids printing 50 MB on
    // failure.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().toStdString() == huge + "\n");
    // Copying leaves the entry in the list unchanged.
    EXPECT_TRUE(form().ListBox1->Item(1) == huge);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, EventsAreBoundToTheHandlersOfTheirNames) {
    EXPECT_TRUE(form().Button1->OnClick);
    EXPECT_TRUE(form().Edit1->OnKeyPress);
    EXPECT_TRUE(form().Edit2->OnKeyPress);
    EXPECT_TRUE(form().IdHTTP1->OnWork);
    EXPECT_TRUE(form().IdHTTP1->OnWorkBegin);
}

TEST_F(MainWindowTest, HttpClientCarriesTheStoredRequestSettings) {
    const TIdHTTP& http = *form().IdHTTP1;
    EXPECT_EQ(http.Request.Accept, "text/html, */*");
    EXPECT_EQ(http.Request.UserAgent, "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(http.Request.ContentLength, -1);
    EXPECT_TRUE(http.AllowCookies);
    EXPECT_FALSE(http.HandleRedirects);
    EXPECT_EQ(http.ProtocolVersion, TIdHTTPProtocolVersion::pv1_1);
    EXPECT_EQ(http.RedirectMaximum, 15);
    // The set must hold exactly this one option.
    EXPECT_EQ(http.HTTPOptions, std::set<TIdHTTPOption>{TIdHTTPOption::hoForceEncodeParams});
}

// Tab moves through the two fields, the button and the list, and back to the first field.
TEST_F(MainWindowTest, TabOrderRunsThroughTheFocusableControls) {
    std::vector<QWidget*> chain;
    QWidget* start = form().Edit1->Widget();
    QWidget* widget = start;
    do {
        // Keeps only widgets that take Tab focus and are visible in the window, so hidden ones
        // such as Panel1 drop out.
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isVisibleTo(form().Widget())) {
            chain.push_back(widget);
        }
        widget = widget->nextInFocusChain();
    } while (widget != start && chain.size() < 50);
    EXPECT_EQ(chain, (std::vector<QWidget*>{form().Edit1->Widget(), form().Edit2->Widget(),
                                            form().Button1->Widget(), form().ListBox1->Widget()}));
}

TEST_F(MainWindowTest, ComponentsFollowTheWindowsSize) {
    struct Case {
        int width, height;
        // A pointer to one of Placed's columns selects which expected bounds a case compares
        // against.
        Bounds Placed::*expected;
    };
    for (const Case& c : {Case{669, 357, &Placed::wider}, Case{569, 457, &Placed::taller},
                          Case{569, 123, &Placed::shorter}}) {
        // For example, ListBox1, anchored top and bottom, grows by the extra 100 rows (234 to 334
        // at 457) and shrinks by 234 to reach 0 at 123; Button1, anchored right only, moves from
        // 478 to 578 at width 669.
        form().SetClientSize(c.width, c.height);
        for (const Placed& row : PlacedComponents()) {
            SCOPED_TRACE(row.name + " at " + std::to_string(c.width) + "x" +
                         std::to_string(c.height));
            EXPECT_EQ(BoundsOf(Control(form(), row.name)), row.*c.expected);
        }
        // Going back to the stored size must restore every control's stored bounds exactly, so no
        // rounding drifts across resizes and each case starts from the same state.
        form().SetClientSize(569, 357);
        for (const Placed& row : PlacedComponents()) {
            EXPECT_EQ(BoundsOf(Control(form(), row.name)), row.stored) << row.name;
        }
    }
}

TEST_F(MainWindowTest, NoComponentTakesANegativeSizeInATinyWindow) {
    for (int height : {123, 100, 50, 0}) {
        // Width 40 and heights down to 0, far below the stored 569 x 357.
        form().SetClientSize(40, height);
        for (const Placed& row : PlacedComponents()) {
            const TControl& control = Control(form(), row.name);
            EXPECT_GE(control.Width(), 0) << row.name << " at height " << height;
            EXPECT_GE(control.Height(), 0) << row.name << " at height " << height;
        }
        // ListBox1's height is 234 + (height - 357): exactly 0 at 123 and -23 at 100, so from 100
        // down it must be held at 0.
        EXPECT_EQ(form().ListBox1->Height(), 0);
    }
}

}  // namespace
}  // namespace vendrisk
