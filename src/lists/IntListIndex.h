/*
 * Ties the generic index to integer cells, reacting to integer cell changes and leaving row events
 * to the base class.
 */
#pragma once

#include "lists/ListIndex.h"

#include <cstdint>

namespace TheTovrik {

// Index over an integer column.
class IntListIndex : public ListIndex<int32_t> {
public:
    IntListIndex(const ListDataProvider* table, int column);

    void OnIntCellChanged(int row, int storageIndex) override;
    void GetKey(int32_t& key, int row) const override;
};

// The member bodies live in ListIndex.cpp, which instantiates them for this type.
extern template class ListIndex<int32_t>;

} // namespace TheTovrik
