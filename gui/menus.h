#pragma once

#include <string>
#include <vector>

#include "classes/component.h"

class QMenu;
class QAction;

namespace vendrisk {

// A menu entry. The caption marks its access key with "&".
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TNotifyEvent OnClick;
    void Click();
    QAction* Action() const;
    void SetProperty(std::string_view name, const TPropertyValue& value) override;
    void SetEvent(std::string_view name, const std::any& handler) override;
    void SetParentComponent(TComponent* parent) override;

private:
    QAction* action_;
};

// A context menu; OnPopup runs each time it opens, before it shows.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;
    int Count() const;
    TMenuItem* Item(int index) const;
    void Add(TMenuItem* item);
    TNotifyEvent OnPopup;
    // Opens the menu at a global screen position (does not wait for a choice).
    void Popup(int x, int y);
    QMenu* Menu() const;
    void SetEvent(std::string_view name, const std::any& handler) override;

private:
    QMenu* menu_;
    std::vector<TMenuItem*> items_;
};

// The window's main menu bar (this program's has no items).
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* AOwner);
};

}  // namespace vendrisk
