#pragma once

#include "lists/ListIndex.h"

#include <string>

namespace TheTovrik {

// Index over a string column; keys compare byte for byte.
class StringListIndex : public ListIndex<std::string> {
public:
    StringListIndex(const ListDataProvider* table, int column);

    void OnStringCellChanged(int row, int storageIndex) override;
    void GetKey(std::string& key, int row) const override;
};

extern template class ListIndex<std::string>;

} // namespace TheTovrik
