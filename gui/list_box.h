#pragma once

#include <string>
#include <vector>

#include "gui/control.h"

namespace vendrisk {

class TPopupMenu;

// A list of 8-bit entries (shown as UTF-8) with extended multi-selection. Backed by a model over
// the strings, so a million entries stay cheap. An index outside 0..Count()-1 raises EListError.
class TListBox : public TControl {
public:
    explicit TListBox(TComponent* AOwner);
    ~TListBox() override;

    int Count() const;
    const std::string& Item(int index) const;
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    void SelectAll();

    void Delete(int index);
    // Removes every selected entry in one pass; the rest keep their order, unselected.
    void DeleteSelected();
    void Clear();
    // Replaces all entries in one update, in the given order; nothing selected.
    void AssignItems(std::vector<std::string> items);

    TPopupMenu* PopupMenu() const;
    void SetPopupMenu(TPopupMenu* menu);

    void SetProperty(std::string_view name, const TPropertyValue& value) override;
    void Loaded() override;

private:
    struct Model;
    std::unique_ptr<Model> model_;
};

}  // namespace vendrisk
