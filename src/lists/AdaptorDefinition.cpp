/*
 * Turns a column schema from a stream into a vector and answers by-position questions about it.
 * The constructor alone fills the columns, so a finished object keeps its schema. Equals reads the
 * other side through ListDefinition, so another implementation with the same columns can match.
 */
#include "lists/AdaptorDefinition.h"

#include "util/DataStreamUnpack.h"
#include "util/KQException.h"

namespace TheTovrik {

AdaptorDefinition::AdaptorDefinition(DataStreamUnpack& reader, int32_t listId) : listId_(listId) {
    const int32_t count = reader.ReadInt();
    if (count < 0)
        KQ_THROW_STREAM(kStreamBadFormat);
    // No reservation from the count: every column costs stream bytes, so a forged count ends at
    // the end of the stream instead of in one huge allocation.
    for (int32_t i = 0; i < count; ++i) {
        Column column;
        // The reads follow the wire order of name, type, storage index; swapping two would shift
        // everything after them.
        reader.ReadStringTo(column.name);
        column.type = reader.ReadShort();
        column.storageIndex = reader.ReadInt();
        columns_.push_back(std::move(column));
    }
}

bool AdaptorDefinition::Equals(const ListDefinition* other) const {
    if (!other || other->GetListId() != listId_ || other->GetColumnCount() != GetColumnCount())
        return false;
    for (int i = 0; i < GetColumnCount(); ++i) {
        const Column& column = columns_[static_cast<size_t>(i)];
        // Types are compared as plain integers, so an unknown type still equals itself.
        if (other->GetColumnName(i) != column.name ||
            static_cast<int32_t>(other->GetColumnType(i)) != column.type ||
            other->GetColumnStorageIndex(i) != column.storageIndex)
            return false;
    }
    return true;
}

const std::string& AdaptorDefinition::GetColumnName(int column) const {
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    return InRange(column) ? columns_[static_cast<size_t>(column)].name : empty;
}

ListColumnType AdaptorDefinition::GetColumnType(int column) const {
    return static_cast<ListColumnType>(InRange(column) ? columns_[static_cast<size_t>(column)].type : -1);
}

int AdaptorDefinition::GetColumnStorageIndex(int column) const {
    return InRange(column) ? columns_[static_cast<size_t>(column)].storageIndex : -1;
}

} // namespace TheTovrik
