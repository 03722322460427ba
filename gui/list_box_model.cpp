#include "gui/list_box_model.h"

#include <algorithm>
#include <string>

#include "gui/qt_text.h"

namespace vendrisk {

namespace {

bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The start of an entry, cut before a character rather than inside it.
QString ShownText(std::string_view entry) {
    if (entry.size() <= ListBoxModel::kShownBytes) {
        return ToQString(entry);
    }
    std::size_t end = ListBoxModel::kShownBytes;
    // A UTF-8 character is at most four bytes; a longer run of continuation bytes is not text.
    for (int back = 0; back < 3 && end > 0 && IsUtf8Continuation(entry[end]); ++back) {
        --end;
    }
    return ToQString(entry.substr(0, end)) + QChar(0x2026);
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

void ListBoxModel::Assign(const std::vector<std::string>& entries) {
    std::string text;
    std::vector<std::size_t> ends;
    std::size_t size = 0;
    for (const std::string& entry : entries) {
        size += entry.size();
    }
    text.reserve(size);
    ends.reserve(entries.size());
    for (const std::string& entry : entries) {
        text += entry;
        ends.push_back(text.size());
    }
    Assign(std::move(text), std::move(ends));
}

void ListBoxModel::Assign(std::string text, std::vector<std::size_t> ends) {
    beginResetModel();
    // Swapped, so that the old text goes back with the argument: a short string moved in would
    // keep the old block.
    text_.swap(text);
    ends_.swap(ends);
    selected_.assign(ends_.size(), 0);
    selected_.shrink_to_fit();
    endResetModel();
}

void ListBoxModel::Delete(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    const auto at = static_cast<std::size_t>(row);
    const std::size_t start = at == 0 ? 0 : ends_[at - 1];
    const std::size_t length = ends_[at] - start;
    text_.erase(start, length);
    ends_.erase(ends_.begin() + row);
    for (std::size_t i = at; i < ends_.size(); ++i) {
        ends_[i] -= length;
    }
    selected_.erase(selected_.begin() + row);
    endRemoveRows();
}

bool ListBoxModel::DeleteSelected() {
    const auto firstSelected = std::find(selected_.begin(), selected_.end(), 1);
    if (firstSelected == selected_.end()) {
        return false;
    }
    beginResetModel();
    // The kept entries move to the front of the text in one pass, in their order.
    std::size_t kept = static_cast<std::size_t>(firstSelected - selected_.begin());
    std::size_t keptEnd = kept == 0 ? 0 : ends_[kept - 1];
    for (std::size_t i = kept + 1; i < ends_.size(); ++i) {
        if (selected_[i] == 0) {
            const std::size_t start = ends_[i - 1];
            const std::size_t length = ends_[i] - start;
            std::char_traits<char>::move(text_.data() + keptEnd, text_.data() + start, length);
            keptEnd += length;
            ends_[kept++] = keptEnd;
        }
    }
    text_.resize(keptEnd);
    ends_.resize(kept);
    if (keptEnd < text_.capacity() / 2) {
        text_.shrink_to_fit();
    }
    if (kept < ends_.capacity() / 2) {
        ends_.shrink_to_fit();
    }
    selected_.assign(kept, 0);
    selected_.shrink_to_fit();
    endResetModel();
    return true;
}

}  // namespace vendrisk
