#pragma once

#include "util/MemberwisePack.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace TheTovrik {
class KQStream;
}

namespace TheTovrik::testing {

// Column value types of a list update stream.
namespace ListColumnType {
inline constexpr int16_t kInt = 0;
inline constexpr int16_t kDouble = 1;
inline constexpr int16_t kString = 4;
} // namespace ListColumnType

struct ListColumn {
    std::string name;
    int16_t type = ListColumnType::kInt;
};

using ListCell = std::variant<int32_t, double, std::string>;
using ListRow = std::vector<ListCell>;

// The server side of the list transport: writes a list update stream at the stream's cursor.
// Cells must match their column's type.
class ListUpdateWriter {
public:
    ListUpdateWriter(KQStream& stream, std::vector<ListColumn> columns);

    // A list request notice starts with its request id.
    void RequestId(int32_t id);
    void Schema();
    void Reload(const std::vector<ListRow>& rows);
    void Clear();
    void Insert(int32_t position, const std::vector<ListRow>& rows);
    void Delete(int32_t first, int32_t count);
    // By column index; the storage index is the column's place among those of its type.
    void Set(int32_t row, size_t column, const ListCell& value);
    void End();

    int32_t StorageIndex(size_t column) const;

private:
    void Op(int16_t code);
    void Row(const ListRow& row);
    void Cell(const ListCell& value);

    MemberwisePack pack_;
    std::vector<ListColumn> columns_;
};

} // namespace TheTovrik::testing
