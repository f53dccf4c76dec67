#pragma once

#include "lists/ColumnInfoListBase.h"
#include "util/Locks.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace TheTovrik {

// The rows of a persistent-object query (the stored workspaces): one thread's table with the
// columns "ID" (GUID text), "TYPE", "TIMESTAMP", "VERSION", "NAME" and "USERID".
class QueryResultList : public ColumnInfoListBase<KQNull_Lock> {
public:
    static constexpr int kListId = 100;

    QueryResultList();
    QueryResultList(const QueryResultList& other);
    QueryResultList& operator=(const QueryResultList& other);

    // Inserts one row at the index (appends beyond the end) and returns its row.
    int InsertRow(int index, std::string_view id, std::string_view name, int32_t userId);

    std::string GetId(int row) const { return GetString(row, id_); }
    std::string GetName(int row) const { return GetString(row, name_); }
    int32_t GetUserId(int row) const { return GetInt(row, userId_); }
    void SetName(int row, std::string_view name) { UpdateString(name, row, name_); }

    int IdColumn() const { return id_; }
    int NameColumn() const { return name_; }
    int UserIdColumn() const { return userId_; }

private:
    int id_;
    int name_;
    int userId_;
};

} // namespace TheTovrik
