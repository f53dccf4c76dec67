#pragma once

#include <cstdint>
#include <string_view>

namespace TheTovrik {

// What a feeder pushes into a table.
class ListDataSubscriber {
public:
    virtual ~ListDataSubscriber() = default;

    virtual void ClearRows() = 0;
    // position -1 appends. Returns the first row inserted; the insertion stays open until
    // EndInsertRow for that row.
    virtual int InsertRows(int position, int count) = 0;
    virtual void EndInsertRow(int row) = 0;
    // Returns the number of rows removed.
    virtual int DeleteRows(int firstRow, int count) = 0;
    virtual void UpdateInt(int32_t value, int row, int storageIndex) = 0;
    virtual void UpdateDouble(double value, int row, int storageIndex) = 0;
    virtual void UpdateString(std::string_view text, int row, int storageIndex) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

} // namespace TheTovrik
