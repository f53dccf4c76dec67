/*
 * Keeps the row keys in step with one string column, rekeying a row when its cell changes.
 */
#include "lists/StringListIndex.h"

namespace TheTovrik {

StringListIndex::StringListIndex(const ListDataProvider* table, int column) : ListIndex(table, column) {
    Rebuild();
}

void StringListIndex::OnStringCellChanged(int row, int storageIndex) {
    // Changes in other string columns leave the keys alone.
    if (storageIndex == GetColumn())
        RekeyRow(row);
}

void StringListIndex::GetKey(std::string& key, int row) const {
    key = GetTable()->GetString(row, GetColumn());
}

} // namespace TheTovrik
