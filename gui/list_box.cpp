/*
 * Implements the list box over a QListView whose model keeps the entries in one text and the
 * selection as one flag per entry. Qt's selection is off: the view's mouse and key handlers set
 * the flags themselves, starting Shift ranges from an anchor row, and the delegate paints from
 * those flags. TListBox checks each index before use and keeps the anchor on its entry across
 * deletes. A pop-up menu named in the layout is resolved in Loaded and opened on a right-click.
 */
#include "gui/list_box.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include "classes/exception.h"
#include "gui/event_guard.h"
#include "gui/list_box_model.h"
#include "gui/menus.h"

namespace vendrisk {

namespace {

// Paints an entry as selected when its flag in the model says so.
class SelectionDelegate : public QStyledItemDelegate {
public:
    explicit SelectionDelegate(const ListBoxModel& model) : model_(model) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // A row the model no longer holds is painted unselected; for the rest, only the model's
        // flag counts, overriding any selected state Qt set.
        if (index.row() < model_.Count() && model_.IsSelected(index.row())) {
            option->state |= QStyle::State_Selected;
        } else {
            option->state &= ~QStyle::State_Selected;
        }
    }

private:
    const ListBoxModel& model_;
};

// The list view. Qt's own selection is off; clicks and keys set the model's flags.
class ListBoxView : public QListView {
public:
    ListBoxModel model;
    bool multiSelect = false;
    bool extendedSelect = true;
    int anchor = -1;  // where Shift ranges start
    std::function<void(QPoint globalPos)> onContextMenu;

    ListBoxView() : delegate_(model) {
        setModel(&model);
        setItemDelegate(&delegate_);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setUniformItemSizes(true);  // a million rows are laid out without asking each one
        // A reset renumbers the rows, so an old anchor would point at some other entry.
        QObject::connect(&model, &QAbstractItemModel::modelReset, this, [this] { anchor = -1; });
    }

    // The model and delegate are members, destroyed before the QListView base, so the view is
    // detached from them first.
    ~ListBoxView() override {
        setModel(nullptr);
        setItemDelegate(nullptr);
    }

    void SelectionChanged() { viewport()->update(); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        QListView::mousePressEvent(event);  // focus and the current entry
        if (event->button() != Qt::LeftButton) {
            return;
        }
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            ClickRow(index.row(), event->modifiers());
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        QListView::mouseMoveEvent(event);
        // Dragging extends a range only in extended multi-select, with the left button held, an
        // anchor set and Ctrl up.
        if ((event->buttons() & Qt::LeftButton) == 0 || !multiSelect || !extendedSelect ||
            anchor < 0 || (event->modifiers() & Qt::ControlModifier) != 0) {
            return;
        }
        const QModelIndex index = indexAt(event->position().toPoint());
        // The anchor check skips an anchor left beyond the current entries; otherwise the
        // selection becomes just anchor..row, so anchor 3 dragged to row 6 selects 3 to 6.
        if (index.isValid() && anchor < model.Count()) {
            model.SelectRange(anchor, index.row(), false);
            setCurrentIndex(index);
            SelectionChanged();
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        // In single select this key goes on to the checks below and ends in QListView's own
        // handling.
        if (event->matches(QKeySequence::SelectAll) && multiSelect) {
            model.SelectAll();
            SelectionChanged();
            return;
        }
        const Qt::KeyboardModifiers mods = event->modifiers();
        if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
            const int row = currentIndex().row();
            // Ctrl+Space toggles the focused entry in multi-select; any other Space makes it the
            // only selected entry. Either way it becomes the anchor.
            if ((mods & Qt::ControlModifier) != 0 && multiSelect) {
                model.SetSelected(row, !model.IsSelected(row));
            } else {
                model.SelectRange(row, row, false);
            }
            anchor = row;
            SelectionChanged();
            return;
        }
        const std::optional<CursorAction> action = NavigationFor(event->key());
        if (!action) {
            QListView::keyPressEvent(event);
            return;
        }
        // moveCursor only works out the target; an invalid index leaves everything as it was.
        const QModelIndex next = moveCursor(*action, mods);
        if (!next.isValid()) {
            return;
        }
        const int row = next.row();
        const bool extended = multiSelect && extendedSelect;
        // Shift in extended mode selects anchor..row, adding to the selection when Ctrl is held
        // too; Ctrl alone only moves the focus; any other move selects just the new row and
        // anchors there. With anchor 2, Shift+Down from row 4 selects 2 to 5.
        if (extended && (mods & Qt::ShiftModifier) != 0) {
            if (anchor < 0 || anchor >= model.Count()) {
                anchor = row;
            }
            model.SelectRange(anchor, row, (mods & Qt::ControlModifier) != 0);
        } else if (!(extended && (mods & Qt::ControlModifier) != 0)) {
            model.SelectRange(row, row, false);
            anchor = row;
        }
        setCurrentIndex(next);
        scrollTo(next);
        SelectionChanged();
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        if (onContextMenu) {
            onContextMenu(event->globalPos());
        }
        event->accept();
    }

private:
    void ClickRow(int row, Qt::KeyboardModifiers mods) {
        const bool shift = (mods & Qt::ShiftModifier) != 0;
        const bool ctrl = (mods & Qt::ControlModifier) != 0;
        // Single select always selects just the clicked entry; non-extended multi-select toggles
        // it whatever the modifiers.
        if (!multiSelect) {
            model.SelectRange(row, row, false);
            anchor = row;
        } else if (!extendedSelect) {
            model.SetSelected(row, !model.IsSelected(row));
            anchor = row;
        } else if (shift) {
            if (anchor < 0 || anchor >= model.Count()) {
                anchor = row;
            }
            // The anchor stays put, so repeated Shift+clicks reshape one range from the same
            // start.
            model.SelectRange(anchor, row, ctrl);
        } else if (ctrl) {
            model.SetSelected(row, !model.IsSelected(row));
            anchor = row;
        } else {
            model.SelectRange(row, row, false);
            anchor = row;
        }
        SelectionChanged();
    }

    static std::optional<CursorAction> NavigationFor(int key) {
        switch (key) {
            case Qt::Key_Up:
                return MoveUp;
            case Qt::Key_Down:
                return MoveDown;
            case Qt::Key_Home:
                return MoveHome;
            case Qt::Key_End:
                return MoveEnd;
            case Qt::Key_PageUp:
                return MovePageUp;
            case Qt::Key_PageDown:
                return MovePageDown;
            default:
                return std::nullopt;
        }
    }

    // Declared after model, so it is constructed from a model that already exists.
    SelectionDelegate delegate_;
};

}  // namespace

struct TListBox::Model {
    ListBoxView* view;
    TPopupMenu* popupMenu = nullptr;
    std::string popupMenuName;  // stored name, resolved once the whole layout is read
    ListBoxModel& Items() const { return view->model; }
};

TListBox::TListBox(TComponent* AOwner)
    : TControl(AOwner, new ListBoxView), model_(std::make_unique<Model>()) {
    model_->view = static_cast<ListBoxView*>(Widget());
    model_->view->onContextMenu = [this](QPoint at) {
        if (TPopupMenu* menu = model_->popupMenu) {
            RunEventHandler([menu, at] { menu->Popup(at.x(), at.y()); });
        }
    };
    SetBounds(0, 0, 100, 80);
}

TListBox::~TListBox() = default;

void TListBox::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw EListError("List index (" + std::to_string(index) + ") out of bounds");
    }
}

int TListBox::Count() const {
    return model_->Items().Count();
}

std::string_view TListBox::Item(int index) const {
    CheckIndex(index);
    return model_->Items().Entry(index);
}

bool TListBox::Selected(int index) const {
    CheckIndex(index);
    return model_->Items().IsSelected(index);
}

void TListBox::SetSelected(int index, bool selected) {
    CheckIndex(index);
    ListBoxModel& items = model_->Items();
    // In single select, selecting an entry first clears the others; unselecting leaves the rest
    // alone.
    if (selected && !model_->view->multiSelect) {
        items.ClearSelection();
    }
    items.SetSelected(index, selected);
    model_->view->SelectionChanged();
}

void TListBox::SelectAll() {
    if (model_->view->multiSelect) {
        model_->Items().SelectAll();
        model_->view->SelectionChanged();
    }
}

void TListBox::ClearSelection() {
    model_->Items().ClearSelection();
    model_->view->SelectionChanged();
}

void TListBox::Delete(int index) {
    CheckIndex(index);
    ListBoxView& view = *model_->view;
    view.model.Delete(index);
    // The anchor follows its entry: deleting it clears the anchor, and deleting one above moves it
    // up, so anchor 5 after Delete(2) becomes 4.
    if (view.anchor == index) {
        view.anchor = -1;
    } else if (view.anchor > index) {
        --view.anchor;
    }
}

void TListBox::DeleteSelected() {
    // No anchor fix is needed here: when anything is removed the model resets, and the reset
    // handler clears the anchor.
    model_->Items().DeleteSelected();
}

void TListBox::Clear() {
    model_->Items().Assign({}, {});
}

void TListBox::AssignItems(const std::vector<std::string>& items) {
    model_->Items().Assign(items);
}

void TListBox::AssignItems(std::string text, std::vector<std::size_t> ends) {
    model_->Items().Assign(std::move(text), std::move(ends));
}

bool TListBox::MultiSelect() const {
    return model_->view->multiSelect;
}

void TListBox::SetMultiSelect(bool multi) {
    model_->view->multiSelect = multi;
    // Turning multi-select off clears the whole selection rather than keeping one entry.
    if (!multi) {
        model_->Items().ClearSelection();
        model_->view->SelectionChanged();
    }
}

bool TListBox::ExtendedSelect() const {
    return model_->view->extendedSelect;
}
void TListBox::SetExtendedSelect(bool extended) {
    model_->view->extendedSelect = extended;
}

TPopupMenu* TListBox::PopupMenu() const {
    return model_->popupMenu;
}

void TListBox::SetPopupMenu(TPopupMenu* menu) {
    model_->popupMenu = menu;
    // Clearing the stored name keeps a later Loaded from replacing a menu set in code.
    model_->popupMenuName.clear();
}

void TListBox::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "MultiSelect") {
        SetMultiSelect(AsBoolean(name, value));
    } else if (name == "ExtendedSelect") {
        SetExtendedSelect(AsBoolean(name, value));
    } else if (name == "Sorted") {
        if (AsBoolean(name, value)) {
            throw EReadError("A sorted list box is not supported");
        }
    } else if (name == "PopupMenu") {
        model_->popupMenuName = AsIdent(name, value);
    } else {
        TControl::SetProperty(name, value);
    }
}

void TListBox::Loaded() {
    TControl::Loaded();
    if (model_->popupMenuName.empty()) {
        return;
    }
    // Looked up among the owner's components, so without an owner no name can be resolved; a
    // component of another type counts as not found.
    TComponent* found =
        Owner() != nullptr ? Owner()->FindComponent(model_->popupMenuName) : nullptr;
    auto* menu = dynamic_cast<TPopupMenu*>(found);
    if (menu == nullptr) {
        throw EReadError("Pop-up menu " + model_->popupMenuName + " of " + Name() + " not found");
    }
    SetPopupMenu(menu);
}

}  // namespace vendrisk
