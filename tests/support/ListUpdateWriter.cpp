/*
 * Encodes list changes as a sequence of operations, each a 16-bit code followed by its operands in
 * a fixed order, all through one pack on the caller's stream. Schema and Set take their column
 * numbers from the same StorageIndex, so a cell update addresses the column the schema announced.
 * The caller decides the order of the operations; nothing here checks it.
 */
#include "support/ListUpdateWriter.h"

#include "lists/ListTransportSink.h"

namespace TheTovrik::testing {

ListUpdateWriter::ListUpdateWriter(KQStream& stream, std::vector<ListColumn> columns)
    : pack_(&stream), columns_(std::move(columns)) {}

void ListUpdateWriter::Op(int16_t code) {
    pack_.WriteShort(code);
}

void ListUpdateWriter::RequestId(int32_t id) {
    pack_.WriteInt(id);
}

// Counts the earlier columns of the same type: for int, double, int the indexes are 0, 0, 1. The
// column must be within the list, since it is not checked.
int32_t ListUpdateWriter::StorageIndex(size_t column) const {
    int32_t index = 0;
    for (size_t i = 0; i < column; ++i)
        if (columns_[i].type == columns_[column].type)
            ++index;
    return index;
}

void ListUpdateWriter::Schema() {
    Op(static_cast<int16_t>(ListUpdateOp::Schema));
    pack_.WriteInt(static_cast<int32_t>(columns_.size()));
    for (size_t i = 0; i < columns_.size(); ++i) {
        pack_.WriteString(columns_[i].name);
        pack_.WriteShort(columns_[i].type);
        pack_.WriteInt(StorageIndex(i));
    }
}

// Writes the bare value with no type tag, so a cell of another type than its column would shift
// everything read after it.
void ListUpdateWriter::Cell(const ListCell& value) {
    if (const auto* number = std::get_if<int32_t>(&value))
        pack_.WriteInt(*number);
    else if (const auto* real = std::get_if<double>(&value))
        pack_.WriteDouble(*real);
    else
        pack_.WriteLongString(std::get<std::string>(value));
}

// No cell count is written either: a row needs exactly one cell per column, in schema order.
void ListUpdateWriter::Row(const ListRow& row) {
    for (const ListCell& cell : row)
        Cell(cell);
}

void ListUpdateWriter::Reload(const std::vector<ListRow>& rows) {
    Op(static_cast<int16_t>(ListUpdateOp::Reload));
    pack_.WriteInt(static_cast<int32_t>(rows.size()));
    for (const ListRow& row : rows)
        Row(row);
}

void ListUpdateWriter::Clear() {
    Op(static_cast<int16_t>(ListUpdateOp::Clear));
}

void ListUpdateWriter::Insert(int32_t position, const std::vector<ListRow>& rows) {
    Op(static_cast<int16_t>(ListUpdateOp::Insert));
    pack_.WriteInt(position);
    pack_.WriteInt(static_cast<int32_t>(rows.size()));
    for (const ListRow& row : rows)
        Row(row);
    // An insert leaves its rows open; each is closed so that list listeners see it filled.
    for (size_t i = 0; i < rows.size(); ++i) {
        Op(static_cast<int16_t>(ListUpdateOp::EndInsertRow));
        // Two rows inserted at 5 are closed as rows 5 and 6.
        pack_.WriteInt(position + static_cast<int32_t>(i));
    }
}

void ListUpdateWriter::Delete(int32_t first, int32_t count) {
    Op(static_cast<int16_t>(ListUpdateOp::Delete));
    pack_.WriteInt(first);
    pack_.WriteInt(count);
}

// The operation follows the column's type, while Cell follows the value's own type, so the two
// must agree. A type that is neither int nor double is sent as a string.
void ListUpdateWriter::Set(int32_t row, size_t column, const ListCell& value) {
    const int16_t type = columns_[column].type;
    Op(static_cast<int16_t>(type == ListColumnType::kInt      ? ListUpdateOp::SetInt
                            : type == ListColumnType::kDouble ? ListUpdateOp::SetDouble
                                                              : ListUpdateOp::SetString));
    pack_.WriteInt(row);
    pack_.WriteInt(StorageIndex(column));
    Cell(value);
}

void ListUpdateWriter::End() {
    Op(static_cast<int16_t>(ListUpdateOp::End));
}

} // namespace TheTovrik::testing
