#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace vendrisk {

// The entries of a TListBox and their selected flags, as a Qt model. The flags live here rather
// than in a QItemSelectionModel, whose range bookkeeping makes selecting every second entry of a
// long list quadratic; every selection query is O(1).
//
// An entry is kept whole (the commands use all of it), but what is drawn of it is its start: a
// link of megabytes would otherwise be converted, measured and elided whole on every paint.
class ListBoxModel : public QAbstractListModel {
public:
    // The most bytes of an entry that are shown; a longer one shows its start and "…".
    static constexpr std::size_t kShownBytes = 2048;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int Count() const { return static_cast<int>(entries_.size()); }
    const std::string& Entry(int row) const { return entries_[static_cast<std::size_t>(row)]; }
    bool IsSelected(int row) const { return selected_[static_cast<std::size_t>(row)] != 0; }

    // Row arguments are valid rows; the TListBox checks them.
    void SetSelected(int row, bool selected) {
        selected_[static_cast<std::size_t>(row)] = selected;
    }
    void SelectRange(int from, int to, bool keepOthers);
    void SelectAll();
    void ClearSelection();

    void Assign(std::vector<std::string> entries);
    void Delete(int row);
    // Returns whether anything was removed.
    bool DeleteSelected();

private:
    std::vector<std::string> entries_;
    std::vector<unsigned char> selected_;  // one flag a row
};

}  // namespace vendrisk
