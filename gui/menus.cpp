#include "gui/menus.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QShowEvent>
#include <algorithm>

#include "classes/exception.h"
#include "gui/event_guard.h"
#include "gui/qt_text.h"

namespace vendrisk {

namespace {

// Non-visual components carry the place of their icon on the design surface; nothing uses it.
bool IsDesignPosition(std::string_view name) {
    return name == "Left" || name == "Top";
}

// The pop-up's widget. A right click at the spot of the last one, within the double-click time,
// is the second half of a double click to Qt: its press opens the menu, and the double-click
// event that follows lands in the new menu at its corner, which Qt reads as a click elsewhere
// and closes the menu. A double click whose first press the menu never saw is that click's
// second half and is dropped.
class PopupMenuWidget : public QMenu {
protected:
    void showEvent(QShowEvent* event) override {
        pressedSinceShown_ = false;
        QMenu::showEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressedSinceShown_ = true;
        QMenu::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (!pressedSinceShown_) {
            event->accept();
            return;
        }
        QMenu::mouseDoubleClickEvent(event);
    }

private:
    bool pressedSinceShown_ = false;
};

}  // namespace

// --- TMenuItem ---

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(new QAction) {
    QObject::connect(action_, &QAction::triggered, action_,
                     [this] { RunEventHandler([this] { Click(); }); });
}

TMenuItem::~TMenuItem() {
    if (menu_ != nullptr) {
        menu_->Remove(this);
    }
    delete action_;
}

std::string TMenuItem::Caption() const {
    return FromQString(action_->text());
}

void TMenuItem::SetCaption(const std::string& caption) {
    action_->setText(ToQString(caption));
}

void TMenuItem::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

QAction* TMenuItem::Action() const {
    return action_;
}

void TMenuItem::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "Caption") {
        SetCaption(AsString(name, value));
    } else if (name == "Visible") {
        action_->setVisible(AsBoolean(name, value));
    } else if (name == "Enabled") {
        action_->setEnabled(AsBoolean(name, value));
    } else {
        TComponent::SetProperty(name, value);
    }
}

void TMenuItem::SetEvent(std::string_view name, const std::any& handler) {
    if (name == "OnClick") {
        OnClick = AsEvent<TNotifyEvent>(name, handler);
    } else {
        TComponent::SetEvent(name, handler);
    }
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    auto* menu = dynamic_cast<TPopupMenu*>(parent);
    if (menu == nullptr) {
        throw EReadError("Menu item " + Name() + " can only be placed in a pop-up menu");
    }
    menu->Add(this);
}

// --- TPopupMenu ---

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), menu_(new PopupMenuWidget) {}

TPopupMenu::~TPopupMenu() {
    for (TMenuItem* item : items_) {
        item->menu_ = nullptr;
    }
    delete menu_;
}

int TPopupMenu::Count() const {
    return static_cast<int>(items_.size());
}

TMenuItem* TPopupMenu::Item(int index) const {
    if (index < 0 || index >= Count()) {
        throw EListError("List index (" + std::to_string(index) + ") out of bounds");
    }
    return items_[static_cast<std::size_t>(index)];
}

void TPopupMenu::Add(TMenuItem* item) {
    if (item->menu_ != nullptr) {
        item->menu_->Remove(item);
    }
    items_.push_back(item);
    item->menu_ = this;
    menu_->addAction(item->Action());
}

void TPopupMenu::Remove(TMenuItem* item) {
    if (std::erase(items_, item) > 0) {
        item->menu_ = nullptr;
        menu_->removeAction(item->Action());
    }
}

void TPopupMenu::Popup(int x, int y) {
    if (OnPopup) {
        OnPopup(this);
    }
    menu_->popup(QPoint(x, y));
}

QMenu* TPopupMenu::Menu() const {
    return menu_;
}

void TPopupMenu::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (IsDesignPosition(name)) {
        (void)AsInteger(name, value);
    } else {
        TComponent::SetProperty(name, value);
    }
}

void TPopupMenu::SetEvent(std::string_view name, const std::any& handler) {
    if (name == "OnPopup") {
        OnPopup = AsEvent<TNotifyEvent>(name, handler);
    } else {
        TComponent::SetEvent(name, handler);
    }
}

// --- TMainMenu ---

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner) {}

void TMainMenu::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (IsDesignPosition(name)) {
        (void)AsInteger(name, value);
    } else {
        TComponent::SetProperty(name, value);
    }
}

}  // namespace vendrisk
