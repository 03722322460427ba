#pragma once

#include <QAbstractListModel>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vendrisk {

// The entries of a TListBox and their selected flags, as a Qt model. The flags live here rather
// than in a QItemSelectionModel, whose range bookkeeping makes selecting every second entry of a
// long list quadratic; every selection query is O(1).
//
// An entry is kept whole (the commands use all of it), but what is drawn of it is its start: a
// link of megabytes would otherwise be converted, measured and elided whole on every paint. The
// entries stand one after the other in one text, each known by where it ends: a block of its own
// per entry would cost more than the bytes of a short link.
class ListBoxModel : public QAbstractListModel {
public:
    // The most bytes of an entry that are shown; a longer one shows its start and "…".
    static constexpr std::size_t kShownBytes = 2048;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int Count() const { return static_cast<int>(ends_.size()); }
    // Valid until the entries change.
    std::string_view Entry(int row) const {
        const auto at = static_cast<std::size_t>(row);
        const std::size_t start = at == 0 ? 0 : ends_[at - 1];
        return std::string_view(text_).substr(start, ends_[at] - start);
    }
    bool IsSelected(int row) const { return selected_[static_cast<std::size_t>(row)] != 0; }

    // Row arguments are valid rows; the TListBox checks them.
    void SetSelected(int row, bool selected) {
        selected_[static_cast<std::size_t>(row)] = selected;
    }
    void SelectRange(int from, int to, bool keepOthers);
    void SelectAll();
    void ClearSelection();

    void Assign(const std::vector<std::string>& entries);
    // The entries in one text, entry i ending before ends[i] (ascending, the last one the
    // text's size).
    void Assign(std::string text, std::vector<std::size_t> ends);
    void Delete(int row);
    // Returns whether anything was removed.
    bool DeleteSelected();

private:
    std::string text_;
    std::vector<std::size_t> ends_;
    std::vector<unsigned char> selected_;  // one flag a row
};

}  // namespace vendrisk
