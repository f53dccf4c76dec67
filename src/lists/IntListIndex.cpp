/*
 * Reads the indexed cell through the table's GetInt and re-enters a row only when that very column
 * reports a change.
 */
#include "lists/IntListIndex.h"

namespace TheTovrik {

IntListIndex::IntListIndex(const ListDataProvider* table, int column) : ListIndex(table, column) {
    Rebuild();
}

void IntListIndex::OnIntCellChanged(int row, int storageIndex) {
    if (storageIndex == GetColumn())
        RekeyRow(row);
}

void IntListIndex::GetKey(int32_t& key, int row) const {
    key = GetTable()->GetInt(row, GetColumn());
}

} // namespace TheTovrik
