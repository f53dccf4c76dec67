#pragma once

#include "lists/ListDefinition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

class DataStreamUnpack;

// The column schema a server sends ahead of a list's rows: per column its name, its value type
// (kept as sent, so a type the workstation does not know takes no values) and its storage index.
class AdaptorDefinition : public ListDefinition {
public:
    struct Column {
        std::string name;
        int32_t type = 0;
        int32_t storageIndex = -1;
    };

    // Reads the column count, then name (short string), type (short) and storage index (int) of
    // each column. A negative count is StreamException 7.
    AdaptorDefinition(DataStreamUnpack& reader, int32_t listId);

    // Same list id, same column count and, column by column, the same name (exact), type and
    // storage index.
    bool Equals(const ListDefinition* other) const;

    int GetListId() const override { return listId_; }
    int GetColumnCount() const override { return static_cast<int>(columns_.size()); }
    // Out of range: the empty name, type -1, storage index -1.
    const std::string& GetColumnName(int column) const override;
    ListColumnType GetColumnType(int column) const override;
    int GetColumnStorageIndex(int column) const override;

private:
    bool InRange(int column) const { return column >= 0 && column < GetColumnCount(); }

    int32_t listId_;
    std::vector<Column> columns_;
};

} // namespace TheTovrik
