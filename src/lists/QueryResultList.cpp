/*
 * Builds a query result table in the constructor and keeps the storage indexes of ID, NAME and
 * USERID, through which InsertRow and the getters reach the cells.
 */
#include "lists/QueryResultList.h"

namespace TheTovrik {

QueryResultList::QueryResultList() {
    id_ = AddStringColumn(kSharedColumnKey, "", "ID");
    AddIntColumn(kSharedColumnKey, 0, "TYPE");
    AddIntColumn(kSharedColumnKey, 0, "TIMESTAMP");
    AddIntColumn(kSharedColumnKey, 0, "VERSION");
    name_ = AddStringColumn(kSharedColumnKey, "", "NAME");
    userId_ = AddIntColumn(kSharedColumnKey, 0, "USERID");
    SetListId(kListId);
}

QueryResultList::QueryResultList(const QueryResultList& other)
    : ColumnInfoListBase(other), id_(other.id_), name_(other.name_), userId_(other.userId_) {}

QueryResultList& QueryResultList::operator=(const QueryResultList& other) {
    if (this != &other)
        CopyContents(other);
    return *this;
}

int QueryResultList::InsertRow(int index, std::string_view id, std::string_view name, int32_t userId) {
    // A negative index appends as well: with 3 rows, both -1 and 7 give position 3.
    const int position = index < 0 || index > GetRowCount() ? GetRowCount() : index;
    const int row = InsertRows(position, 1);
    if (row < 0)
        return -1;
    UpdateString(id, row, id_);
    UpdateString(name, row, name_);
    UpdateInt(userId, row, userId_);
    // Closed only once the cells are set; TYPE, TIMESTAMP and VERSION are not written here.
    EndInsertRow(row);
    return row;
}

} // namespace TheTovrik
