#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/control.h"

namespace vendrisk {

class TPopupMenu;

// A list of 8-bit entries (shown as UTF-8) with extended multi-selection. Backed by a model over
// one text holding them all, so a million entries stay cheap. An index outside 0..Count()-1 raises
// EListError.
//
// Mouse: a click selects one entry, Shift+click a range from the last clicked entry, Ctrl+click
// adds or removes one entry, dragging extends the range. Keys: arrows, Home, End and the page keys
// move the selection (with Shift they extend it, with Ctrl they only move the focus), Ctrl+Space
// toggles the focused entry, Ctrl+A selects all. A right-click opens the pop-up menu at the
// pointer and leaves the selection alone.
class TListBox : public TControl {
public:
    explicit TListBox(TComponent* AOwner);
    std::string_view ClassName() const override { return "TListBox"; }
    ~TListBox() override;

    int Count() const;
    // Valid until the entries change.
    std::string_view Item(int index) const;
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    void SelectAll();
    // Unselects every entry.
    void ClearSelection();

    void Delete(int index);
    // Removes every selected entry in one pass; the rest keep their order, unselected.
    void DeleteSelected();
    void Clear();
    // Replaces all entries in one update, in the given order; nothing selected.
    void AssignItems(const std::vector<std::string>& items);
    // The same from the entries standing one after the other in one text, entry i ending before
    // ends[i]: no block of its own per entry.
    void AssignItems(std::string text, std::vector<std::size_t> ends);

    // Several entries selectable at once (false: one at most); extended: by Shift and Ctrl
    // (false: each click toggles one entry).
    bool MultiSelect() const;
    void SetMultiSelect(bool multi);
    bool ExtendedSelect() const;
    void SetExtendedSelect(bool extended);

    TPopupMenu* PopupMenu() const;
    void SetPopupMenu(TPopupMenu* menu);

    void SetProperty(std::string_view name, const TPropertyValue& value) override;
    void Loaded() override;

private:
    void CheckIndex(int index) const;

    struct Model;
    std::unique_ptr<Model> model_;
};

}  // namespace vendrisk
