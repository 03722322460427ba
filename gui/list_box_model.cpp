#include "gui/list_box_model.h"

#include <algorithm>

#include "gui/qt_text.h"

namespace vendrisk {

namespace {

bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The start of an entry, cut before a character rather than inside it.
QString ShownText(const std::string& entry) {
    if (entry.size() <= ListBoxModel::kShownBytes) {
        return ToQString(entry);
    }
    std::size_t end = ListBoxModel::kShownBytes;
    // A UTF-8 character is at most four bytes; a longer run of continuation bytes is not text.
    for (int back = 0; back < 3 && end > 0 && IsUtf8Continuation(entry[end]); ++back) {
        --end;
    }
    return ToQString(std::string_view(entry).substr(0, end)) + QChar(0x2026);
}

}  // namespace

int ListBoxModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Count()) {
        return {};
    }
    return ShownText(Entry(index.row()));
}

void ListBoxModel::SelectRange(int from, int to, bool keepOthers) {
    if (!keepOthers) {
        ClearSelection();
    }
    const auto [low, high] = std::minmax(from, to);
    std::fill(selected_.begin() + low, selected_.begin() + high + 1, 1);
}

void ListBoxModel::SelectAll() {
    std::fill(selected_.begin(), selected_.end(), 1);
}

void ListBoxModel::ClearSelection() {
    std::fill(selected_.begin(), selected_.end(), 0);
}

void ListBoxModel::Assign(std::vector<std::string> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    selected_.assign(entries_.size(), 0);
    selected_.shrink_to_fit();
    endResetModel();
}

void ListBoxModel::Delete(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    entries_.erase(entries_.begin() + row);
    selected_.erase(selected_.begin() + row);
    endRemoveRows();
}

bool ListBoxModel::DeleteSelected() {
    const auto firstSelected = std::find(selected_.begin(), selected_.end(), 1);
    if (firstSelected == selected_.end()) {
        return false;
    }
    beginResetModel();
    std::size_t kept = static_cast<std::size_t>(firstSelected - selected_.begin());
    for (std::size_t i = kept + 1; i < entries_.size(); ++i) {
        if (selected_[i] == 0) {
            entries_[kept++] = std::move(entries_[i]);
        }
    }
    entries_.resize(kept);
    if (kept < entries_.capacity() / 2) {
        entries_.shrink_to_fit();
    }
    selected_.assign(kept, 0);
    selected_.shrink_to_fit();
    endResetModel();
    return true;
}

}  // namespace vendrisk
