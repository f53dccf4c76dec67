/*
 * Maintains a multimap from key to row number together with a vector that holds, for each row, the
 * iterator of its entry. The two must change together: a row is dropped through its iterator, and
 * a shift of the vector is followed by renumbering the entries. Storing iterators works because a
 * multimap keeps them valid while other entries come and go.
 */
#include "lists/ListIndex.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace TheTovrik {

template <class T> void ListIndex<T>::Clear() {
    entries_.clear();
    rows_.clear();
}

template <class T> void ListIndex<T>::Rebuild() {
    Clear();
    int count = table_->GetRowCount();
    rows_.reserve(static_cast<size_t>(std::max(count, 0)));
    // Rows arrive in order, so none ever needs shifting.
    for (int row = 0; row < count; ++row)
        AddRow(row, false);
}

template <class T> void ListIndex<T>::AddRow(int row, bool shifting) {
    if (row < 0)
        return;
    T key;
    GetKey(key, row);
    auto slot = static_cast<size_t>(row);
    if (shifting && slot < rows_.size() && row != table_->GetRowCount() - 1) {
        // Opens an empty slot first. Inserting at row 1 of three rows moves old rows 1 and 2 to
        // slots 2 and 3, and RenumberFrom(2) writes those numbers into their entries.
        rows_.insert(rows_.begin() + row, entries_.end());
        RenumberFrom(slot + 1);
    }
    if (slot >= rows_.size())
        rows_.resize(slot + 1, entries_.end());
    // One entry per row: a row entered again replaces its old entry.
    if (rows_[slot] != entries_.end())
        entries_.erase(rows_[slot]);
    rows_[slot] = entries_.emplace(std::move(key), row);
}

template <class T> void ListIndex<T>::RemoveRows(int firstRow, int count, bool shifting) {
    if (firstRow < 0 || count <= 0 || static_cast<size_t>(firstRow) >= rows_.size())
        return;
    auto first = static_cast<size_t>(firstRow);
    // Clamps the range to known rows: with 4 slots, first 2 and count 5 give end 4.
    size_t end = std::min(rows_.size(), first + static_cast<size_t>(count));
    for (size_t row = first; row < end; ++row) {
        if (rows_[row] != entries_.end())
            entries_.erase(rows_[row]);
        rows_[row] = entries_.end();
    }
    if (!shifting)
        return;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first),
                rows_.begin() + static_cast<std::ptrdiff_t>(end));
    RenumberFrom(first);
}

template <class T> void ListIndex<T>::RenumberFrom(size_t row) {
    for (; row < rows_.size(); ++row)
        if (rows_[row] != entries_.end())
            rows_[row]->second = static_cast<int>(row);
}

template <class T> void ListIndex<T>::RekeyRow(int row) {
    // The old entry is found by its iterator, not its key, since the table may already hold the
    // new value.
    RemoveRows(row, 1, false);
    AddRow(row, false);
}

template <class T> int ListIndex<T>::FindNextRow(const T& key, int startRow) const {
    auto [it, end] = entries_.equal_range(key);
    int found = -1;
    // Equal keys stand in order of entry, not of row, so the whole range is scanned for the
    // smallest match.
    for (; it != end; ++it)
        if (it->second > startRow && (found < 0 || it->second < found))
            found = it->second;
    return found;
}

template class ListIndex<int32_t>;
template class ListIndex<std::string>;

} // namespace TheTovrik
