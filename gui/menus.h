#pragma once

#include <string>
#include <vector>

#include "classes/component.h"

class QMenu;
class QAction;

namespace vendrisk {

class TPopupMenu;

// A menu entry. The caption marks its access key with "&".
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    std::string_view ClassName() const override { return "TMenuItem"; }
    ~TMenuItem() override;
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TNotifyEvent OnClick;
    // Runs OnClick with the item as Sender (what choosing the item does). A failure of the
    // handler leaves Click to the caller.
    void Click();
    QAction* Action() const;
    void SetProperty(std::string_view name, const TPropertyValue& value) override;
    void SetEvent(std::string_view name, const std::any& handler) override;
    // Joins the enclosing TPopupMenu as its last item.
    void SetParentComponent(TComponent* parent) override;

private:
    friend class TPopupMenu;
    QAction* action_;
    TPopupMenu* menu_ = nullptr;
};

// A context menu; OnPopup runs each time it opens, before it shows.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);
    std::string_view ClassName() const override { return "TPopupMenu"; }
    ~TPopupMenu() override;
    int Count() const;
    TMenuItem* Item(int index) const;
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);
    TNotifyEvent OnPopup;
    // Runs OnPopup, then opens the menu at a global screen position (does not wait for a
    // choice). A failure of OnPopup leaves Popup to the caller, with the menu closed.
    void Popup(int x, int y);
    QMenu* Menu() const;
    void SetProperty(std::string_view name, const TPropertyValue& value) override;
    void SetEvent(std::string_view name, const std::any& handler) override;

private:
    QMenu* menu_;
    std::vector<TMenuItem*> items_;
};

// The window's main menu bar (this program's has no items, and the layer shows no bar for it).
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* AOwner);
    std::string_view ClassName() const override { return "TMainMenu"; }
    void SetProperty(std::string_view name, const TPropertyValue& value) override;
};

}  // namespace vendrisk
