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
    void SetBounds(int left, int top, int width, int height);

    const TAnchors& Anchors() const;
    void SetAnchors(TAnchors anchors);

    bool Visible() const;
    void SetVisible(bool visible);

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

private:
    friend class TWinControl;
    struct State;
    std::unique_ptr<State> state_;
};

// A control with a client area that holds child controls.
class TWinControl : public TControl {
public:
    int ClientWidth() const;
    int ClientHeight() const;
    // The widget children are placed in (a group box's inner area, a form's client area).
    QWidget* ClientWidget() const;

    void SetProperty(std::string_view name, const TPropertyValue& value) override;

protected:
    TWinControl(TComponent* AOwner, QWidget* widget, QWidget* clientWidget);
};

}  // namespace vendrisk
