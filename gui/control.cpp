/*
 * TControl keeps its bounds, anchors, flags and Qt widget in a State record, and TWinControl adds
 * a client widget and an ordered child list to the same record. Every placement goes through
 * PlaceWidget, which sets the widget geometry; for a TWinControl it then lays out the client
 * widget and makes each child follow its anchors. SetBounds, SetAnchors, SetParent and Loaded
 * record an anchor base: the control's span and the parent's client size at that moment.
 * FollowParent recomputes the span from that base with FollowAxis, so repeated resizes do not pile
 * up rounding. SetProperty maps stored layout names to these setters and passes unknown names to
 * the base class.
 */
#include "gui/control.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "classes/exception.h"
#include "gui/anchor_rules.h"
#include "gui/form.h"

namespace vendrisk {

struct TControl::State {
    QWidget* widget = nullptr;
    QPointer<QWidget> widgetAlive;  // cleared if Qt deleted the widget with a parent widget
    QWidget* client = nullptr;      // TWinControl only
    TWinControl* parent = nullptr;
    std::vector<TControl*> children;  // TWinControl only
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Left and top anchors make FollowAxis change nothing, so by default a control keeps its
    // position and size when the parent resizes.
    TAnchors anchors{TAnchorKind::akLeft, TAnchorKind::akTop};
    bool visible = true;
    bool enabled = true;
    int tabOrder = -1;
    bool tabStop = true;
    Qt::FocusPolicy focusPolicy = Qt::NoFocus;  // what a tab stop gets back
    // What the anchors measure from: the bounds last set and the parent's client size then.
    TAxisSpan baseX, baseY;
    // These stay 0 until a base is taken with a parent; a base extent of 0 leaves an axis anchored
    // to neither side at its stored span.
    int baseClientWidth = 0;
    int baseClientHeight = 0;
};

TControl::TControl(TComponent* AOwner, QWidget* widget)
    : TComponent(AOwner), state_(std::make_unique<State>()) {
    state_->widget = widget;
    state_->widgetAlive = widget;
    // The widget's own focus policy is kept so that SetTabStop can restore it later.
    state_->focusPolicy = widget->focusPolicy();
    // The size comes from the widget so that Width and Height match it before any SetBounds; left
    // and top start at 0.
    state_->width = widget->width();
    state_->height = widget->height();
}

TControl::~TControl() {
    if (state_->parent != nullptr) {
        // Leaving the parent's list means LayOutClientArea never reaches a destroyed child.
        std::erase(state_->parent->state_->children, this);
    }
    // If Qt already deleted the widget along with a parent widget, data() is null and the delete
    // does nothing.
    delete state_->widgetAlive.data();
}

int TControl::Left() const {
    return state_->left;
}
int TControl::Top() const {
    return state_->top;
}
int TControl::Width() const {
    return state_->width;
}
int TControl::Height() const {
    return state_->height;
}

// Unlike AcceptPlatformBounds and FollowParent, this moves the anchor base, so later parent
// resizes measure from these bounds.
void TControl::SetBounds(int left, int top, int width, int height) {
    PlaceWidget(left, top, width, height);
    RememberAnchorBase();
}

// Stores bounds the platform already applied, leaving the widget and the anchor base alone. Only a
// size change lays out the client area again; a move alone does not.
void TControl::AcceptPlatformBounds(int left, int top, int width, int height) {
    // The comparison uses the unclamped values, so a reported width of -5 against a stored 0 still
    // counts as a resize.
    const bool resized = width != state_->width || height != state_->height;
    state_->left = left;
    state_->top = top;
    state_->width = std::max(width, 0);
    state_->height = std::max(height, 0);
    if (resized) {
        if (auto* self = dynamic_cast<TWinControl*>(this)) {
            self->LayOutClientArea();
        }
    }
}

void TControl::PlaceWidget(int left, int top, int width, int height) {
    state_->left = left;
    state_->top = top;
    state_->width = std::max(width, 0);
    state_->height = std::max(height, 0);
    QWidget* w = state_->widget;
    // For a window, Qt's move places the frame while setGeometry would place the inner area, so
    // windows get resize and move separately.
    if (w->isWindow()) {
        w->resize(state_->width, state_->height);
        w->move(left, top);
    } else {
        w->setGeometry(left, top, state_->width, state_->height);
    }
    // The dynamic_cast picks container behaviour at run time; laying out after the own geometry
    // lets children follow the new client size at once.
    if (auto* self = dynamic_cast<TWinControl*>(this)) {
        self->LayOutClientArea();
    }
}

void TControl::RememberAnchorBase() {
    state_->baseX = {state_->left, state_->width};
    state_->baseY = {state_->top, state_->height};
    // Without a parent only the span is taken; the client size keeps its earlier base until a
    // parent exists.
    if (state_->parent != nullptr) {
        state_->baseClientWidth = state_->parent->ClientWidth();
        state_->baseClientHeight = state_->parent->ClientHeight();
    }
}

// Works from the remembered base, not the current bounds, and places through PlaceWidget, so the
// base stays. Example: base left 10, width 50, client 200 grows to 300. With akLeft and akRight
// the width becomes 150 at left 10. With neither anchor the centre 35 becomes round(10500 / 200) =
// 53, so left = 53 - 25 = 28.
void TControl::FollowParent() {
    if (state_->parent == nullptr) {
        return;
    }
    const TAnchors& a = state_->anchors;
    const TAxisSpan x =
        FollowAxis(state_->baseX, state_->baseClientWidth, state_->parent->ClientWidth(),
                   a.contains(TAnchorKind::akLeft), a.contains(TAnchorKind::akRight));
    const TAxisSpan y =
        FollowAxis(state_->baseY, state_->baseClientHeight, state_->parent->ClientHeight(),
                   a.contains(TAnchorKind::akTop), a.contains(TAnchorKind::akBottom));
    PlaceWidget(x.Position, y.Position, x.Size, y.Size);
}

const TAnchors& TControl::Anchors() const {
    return state_->anchors;
}

// The current bounds become the new base, so the changed anchors measure from where the control is
// now.
void TControl::SetAnchors(TAnchors anchors) {
    state_->anchors = std::move(anchors);
    RememberAnchorBase();
}

bool TControl::Visible() const {
    return state_->visible;
}

void TControl::SetVisible(bool visible) {
    // The flag is stored even while the widget stays hidden; SetParent applies it once a parent is
    // set.
    state_->visible = visible;
    // A control without a parent stays hidden: its widget would open as a window of its own.
    if (state_->parent != nullptr || dynamic_cast<TForm*>(this) != nullptr) {
        state_->widget->setVisible(visible);
    }
}

bool TControl::Enabled() const {
    return state_->enabled;
}

void TControl::SetEnabled(bool enabled) {
    state_->enabled = enabled;
    state_->widget->setEnabled(enabled);
}

int TControl::TabOrder() const {
    return state_->tabOrder;
}
void TControl::SetTabOrder(int order) {
    // Only stores the number; the widget is not touched.
    state_->tabOrder = order;
}
bool TControl::TabStop() const {
    return state_->tabStop;
}

void TControl::SetTabStop(bool stop) {
    state_->tabStop = stop;
    // Starts from the widget's original policy each time, so turning TabStop back on restores it.
    // Turning it off removes only the Tab part: StrongFocus keeps ClickFocus.
    Qt::FocusPolicy policy = state_->focusPolicy;
    if (!stop && (policy & Qt::TabFocus) != 0) {
        policy = static_cast<Qt::FocusPolicy>(policy & ~Qt::TabFocus);
    }
    state_->widget->setFocusPolicy(policy);
}

TWinControl* TControl::Parent() const {
    return state_->parent;
}

void TControl::SetParent(TWinControl* parent) {
    // Setting the same parent again does nothing, so the stacking order and the anchor base stay.
    if (parent == state_->parent) {
        return;
    }
    if (parent == this) {
        throw EReadError("A control cannot be its own parent");
    }
    if (state_->parent != nullptr) {
        std::erase(state_->parent->state_->children, this);
    }
    state_->parent = parent;
    QWidget* w = state_->widget;
    // Detaching hides the widget and makes it parentless; the anchor base keeps its last value.
    if (parent == nullptr) {
        w->hide();
        w->setParent(nullptr);
        return;
    }
    parent->state_->children.push_back(this);
    w->setParent(parent->ClientWidget());
    w->setGeometry(state_->left, state_->top, state_->width, state_->height);
    w->raise();  // later children lie in front
    // Qt hides a widget whose parent changes, so the stored visibility is applied again.
    w->setVisible(state_->visible);
    // The base is taken after joining, so it holds the new parent's client size.
    RememberAnchorBase();
}

QWidget* TControl::Widget() const {
    return state_->widget;
}

// Stored layouts name their parent as a component; only a TWinControl can hold controls, and
// anything else is a read error.
void TControl::SetParentComponent(TComponent* parent) {
    auto* control = dynamic_cast<TWinControl*>(parent);
    if (control == nullptr) {
        throw EReadError(Name() + " can only be placed inside a control");
    }
    SetParent(control);
}

void TControl::Loaded() {
    // Retakes the base when loading ends, so it holds the parent's client size as loaded, not as
    // it was when the child's bounds were read.
    RememberAnchorBase();
}

namespace {

// Turns a stored set such as [akLeft, akRight] into anchors. An empty set gives no anchors, so
// both axes keep their centre's share. An unknown name is a read error.
TAnchors ParseAnchors(std::string_view name, const std::vector<std::string>& members) {
    TAnchors anchors;
    for (const std::string& m : members) {
        if (m == "akLeft") {
            anchors.insert(TAnchorKind::akLeft);
        } else if (m == "akTop") {
            anchors.insert(TAnchorKind::akTop);
        } else if (m == "akRight") {
            anchors.insert(TAnchorKind::akRight);
        } else if (m == "akBottom") {
            anchors.insert(TAnchorKind::akBottom);
        } else {
            throw EReadError("Unknown value " + m + " in " + std::string(name));
        }
    }
    return anchors;
}

int AsInt(std::int64_t value, std::string_view name) {
    // Bounding stored integers to plus or minus 1e9 keeps the sum of two of them, such as a left
    // and a width, within int.
    if (value < -1'000'000'000 || value > 1'000'000'000) {
        throw EReadError("Value out of range for " + std::string(name));
    }
    return static_cast<int>(value);
}

}  // namespace

void TControl::SetProperty(std::string_view name, const TPropertyValue& value) {
    State& s = *state_;
    if (name == "Left") {
        // Each bound goes through SetBounds with the other three kept, so setting any single bound
        // also resets the anchor base.
        SetBounds(AsInt(AsInteger(name, value), name), s.top, s.width, s.height);
    } else if (name == "Top") {
        SetBounds(s.left, AsInt(AsInteger(name, value), name), s.width, s.height);
    } else if (name == "Width") {
        SetBounds(s.left, s.top, AsInt(AsInteger(name, value), name), s.height);
    } else if (name == "Height") {
        SetBounds(s.left, s.top, s.width, AsInt(AsInteger(name, value), name));
    } else if (name == "Anchors") {
        SetAnchors(ParseAnchors(name, AsSet(name, value)));
    } else if (name == "Visible") {
        SetVisible(AsBoolean(name, value));
    } else if (name == "Enabled") {
        SetEnabled(AsBoolean(name, value));
    } else if (name == "TabOrder") {
        SetTabOrder(AsInt(AsInteger(name, value), name));
    } else if (name == "TabStop") {
        SetTabStop(AsBoolean(name, value));
    } else {
        TComponent::SetProperty(name, value);
    }
}

// --- TWinControl ---

TWinControl::TWinControl(TComponent* AOwner, QWidget* widget, QWidget* clientWidget)
    : TControl(AOwner, widget) {
    // Without a separate client widget, the widget itself is the client area, and LayOutClientArea
    // then places no inner widget.
    state_->client = clientWidget != nullptr ? clientWidget : widget;
}

TWinControl::~TWinControl() {
    // Children outlive us only as detached controls; their widgets must not go with ours.
    for (TControl* child : std::vector<TControl*>(state_->children)) {
        child->SetParent(nullptr);
    }
}

int TWinControl::ClientWidth() const {
    // Example: a group box 100 wide with frames 2 and 2 gives 96; a control narrower than its
    // frame gives 0, not a negative size.
    const TFrameWidths f = ClientFrame();
    return std::max(state_->width - f.Left - f.Right, 0);
}

int TWinControl::ClientHeight() const {
    const TFrameWidths f = ClientFrame();
    return std::max(state_->height - f.Top - f.Bottom, 0);
}

void TWinControl::SetClientWidth(int width) {
    // Adds the frame back, so a client width of 96 in a group box asks for 100; SetBounds then
    // moves the anchor base.
    const TFrameWidths f = ClientFrame();
    SetBounds(state_->left, state_->top, width + f.Left + f.Right, state_->height);
}

void TWinControl::SetClientHeight(int height) {
    const TFrameWidths f = ClientFrame();
    SetBounds(state_->left, state_->top, state_->width, height + f.Top + f.Bottom);
}

QWidget* TWinControl::ClientWidget() const {
    return state_->client;
}

int TWinControl::ControlCount() const {
    return static_cast<int>(state_->children.size());
}

TControl* TWinControl::Controls(int index) const {
    // at() throws std::out_of_range for an index outside 0 to ControlCount() - 1; a negative index
    // converts to a huge size and throws too.
    return state_->children.at(static_cast<std::size_t>(index));
}

void TWinControl::LayOutClientArea() {
    QWidget* client = state_->client;
    if (client != state_->widget) {
        const TFrameWidths f = ClientFrame();
        client->setGeometry(f.Left, f.Top, ClientWidth(), ClientHeight());
    }
    // Children follow in stacking order, each from its own anchor base.
    for (TControl* child : state_->children) {
        child->FollowParent();
    }
}

void TWinControl::SetProperty(std::string_view name, const TPropertyValue& value) {
    // These take the size of the inner area and resize the whole control through the frame.
    if (name == "ClientWidth") {
        SetClientWidth(AsInt(AsInteger(name, value), name));
    } else if (name == "ClientHeight") {
        SetClientHeight(AsInt(AsInteger(name, value), name));
    } else {
        TControl::SetProperty(name, value);
    }
}

}  // namespace vendrisk
