#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

// The value-type codes of interface properties; list columns use only these three.
enum class ListColumnType : int32_t {
    Integer = 0,
    Double = 1,
    String = 4,
};

// The schema of a table, so that a feeder can map its own columns onto it.
class ListDefinition {
public:
    virtual ~ListDefinition() = default;

    virtual int GetListId() const = 0;
    virtual int GetColumnCount() const = 0;
    // Column positions run from 0 to GetColumnCount() - 1 in the order the columns were added.
    virtual const std::string& GetColumnName(int column) const = 0;
    virtual ListColumnType GetColumnType(int column) const = 0;
    virtual int GetColumnStorageIndex(int column) const = 0;
};

} // namespace TheTovrik
