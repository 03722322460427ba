#pragma once

#include <memory>
#include <set>
#include <string>

#include "classes/component.h"

class QWidget;

namespace vendrisk {

enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = std::set<TAnchorKind>;

class TWinControl;

// A visual component: a Qt widget placed at pixel bounds in its parent's client area. It follows
// the parent's resizing by its anchors, measured from the bounds and parent size it was loaded
// with.
class TControl : public TComponent {
public:
    ~TControl() override;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    // Sizes below 0 become 0. Anchors are measured from these bounds from now on.
    void SetBounds(int left, int top, int width, int height);

    const TAnchors& Anchors() const;
    void SetAnchors(TAnchors anchors);

    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // Position among the siblings in the Tab key's order; -1 (the start) puts the control after
    // the numbered ones, in the order the controls joined their parent.
    int TabOrder() const;
    void SetTabOrder(int order);
    // False keeps the Tab key from stopping at the control (it still takes the focus on a click).
    bool TabStop() const;
    void SetTabStop(bool stop);

    TWinControl* Parent() const;
    void SetParent(TWinControl* parent);

    // The widget behind the control (tests find and drive it; the layer places it).
    QWidget* Widget() const;

    void SetProperty(std::string_view name, const TPropertyValue& value) override;
    void SetParentComponent(TComponent* parent) override;
    void Loaded() override;

protected:
    // Takes ownership of `widget` (unless Qt deletes it first with its parent widget).
    TControl(TComponent* AOwner, QWidget* widget);

    // Takes bounds that the platform gave the widget (a window moved or resized by the user);
    // the anchors keep measuring from the stored bounds.
    void AcceptPlatformBounds(int left, int top, int width, int height);

private:
    friend class TWinControl;
    struct State;
    std::unique_ptr<State> state_;

    void PlaceWidget(int left, int top, int width, int height);
    void RememberAnchorBase();
    void FollowParent();
};

// A control with a client area that holds child controls.
class TWinControl : public TControl {
public:
    ~TWinControl() override;

    int ClientWidth() const;
    int ClientHeight() const;
    // Resizes the control so that its client area gets the given size.
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    // The widget children are placed in (a group box's inner area, a form's client area).
    QWidget* ClientWidget() const;

    // The child controls, in the order they joined this parent (the stacking order: later ones
    // lie in front).
    int ControlCount() const;
    TControl* Controls(int index) const;

    void SetProperty(std::string_view name, const TPropertyValue& value) override;

protected:
    // `clientWidget` lies inside `widget` (nullptr: the client area is the widget itself).
    TWinControl(TComponent* AOwner, QWidget* widget, QWidget* clientWidget);

    // The frame around the client area, in pixels; none by default.
    struct TFrameWidths {
        int Left = 0;
        int Top = 0;
        int Right = 0;
        int Bottom = 0;
    };
    virtual TFrameWidths ClientFrame() const { return {}; }
    // Puts the client widget inside the frame and lets the children follow the new client size.
    void LayOutClientArea();

private:
    friend class TControl;
};

}  // namespace vendrisk
