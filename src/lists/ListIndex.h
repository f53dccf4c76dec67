#pragma once

#include "lists/ListDataProvider.h"
#include "lists/ListUpdateNotification.h"

#include <map>
#include <vector>

namespace TheTovrik {

// Finds the rows of a table whose cell in one column equals a key, without scanning. It listens
// to the table it indexes and follows its changes; the table creates, owns and consults it, and
// all of its work runs under the table's list lock.
template <class T> class ListIndex : public ListUpdateNotification {
public:
    ListIndex(const ListIndex&) = delete;
    ListIndex& operator=(const ListIndex&) = delete;

    void OnBeginUpdate() override {}
    void OnEndUpdate() override {}
    void OnListCleared() override { Clear(); }
    void OnListReloaded() override { Rebuild(); }
    void OnRowsInserted(int, int) override {}
    void OnRowInserted(int row) override { AddRow(row, true); }
    void OnRowsDeleting(int, int) override {}
    void OnRowsDeleted(int firstRow, int count) override { RemoveRows(firstRow, count, true); }
    void OnIntCellChanged(int, int) override {}
    void OnDoubleCellChanged(int, int) override {}
    void OnStringCellChanged(int, int) override {}

    virtual void GetKey(T& key, int row) const = 0;

    void Clear();
    void Rebuild();
    // Enters the row with its current key; with shifting, the rows at and after it move down by
    // one first, except when it is the table's last row (appending needs no renumbering).
    void AddRow(int row, bool shifting);
    // Drops the entries of the rows; with shifting, later rows move up by count.
    void RemoveRows(int firstRow, int count, bool shifting);
    // The smallest row after startRow whose key equals the key (-1 finds the first); -1 if none.
    int FindNextRow(const T& key, int startRow) const;

    int GetColumn() const { return column_; }

protected:
    // Derived indexes run Rebuild once their GetKey is in place.
    ListIndex(const ListDataProvider* table, int column) : column_(column), table_(table) {}

    void RekeyRow(int row);
    const ListDataProvider* GetTable() const { return table_; }

private:
    using Entries = std::multimap<T, int>;

    void RenumberFrom(size_t row);

    int column_;
    const ListDataProvider* table_;
    Entries entries_;
    // The entry of each row (end() for none), so a row is found without walking the entries.
    std::vector<typename Entries::iterator> rows_;
};

} // namespace TheTovrik
