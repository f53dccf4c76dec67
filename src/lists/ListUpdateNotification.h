#pragma once

namespace TheTovrik {

// A listener of a table. Cells are named by row and storage index (the column's position among
// the columns of its type).
class ListUpdateNotification {
public:
    virtual ~ListUpdateNotification() = default;

    virtual void OnBeginUpdate() = 0;
    virtual void OnEndUpdate() = 0;
    virtual void OnListCleared() = 0;
    virtual void OnListReloaded() = 0;
    virtual void OnRowsInserted(int firstRow, int count) = 0;
    // The row has its final cells.
    virtual void OnRowInserted(int row) = 0;
    virtual void OnRowsDeleting(int firstRow, int count) = 0;
    virtual void OnRowsDeleted(int firstRow, int count) = 0;
    virtual void OnIntCellChanged(int row, int storageIndex) = 0;
    virtual void OnDoubleCellChanged(int row, int storageIndex) = 0;
    virtual void OnStringCellChanged(int row, int storageIndex) = 0;
};

} // namespace TheTovrik
