#include "lists/ListTransportSink.h"

#include "lists/ListDataSubscriber.h"
#include "lists/ListDefinition.h"
#include "net/MessageObject.h"
#include "net/MessageTypes.h"
#include "util/KQException.h"
#include "util/MemberwiseUnpack.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <exception>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// Where a row's values go: the columns that carry one, in column order.
struct ColumnSlot {
    ListColumnType type;
    int storageIndex;
};

std::vector<ColumnSlot> ValueColumnsOf(const ListDefinition& definition) {
    std::vector<ColumnSlot> slots;
    for (int column = 0; column < definition.GetColumnCount(); ++column) {
        const ListColumnType type = definition.GetColumnType(column);
        if (type == ListColumnType::Integer || type == ListColumnType::Double ||
            type == ListColumnType::String)
            slots.push_back(ColumnSlot{type, definition.GetColumnStorageIndex(column)});
    }
    return slots;
}

// Every row value costs at least one byte, so a row count the rest of the stream cannot hold is
// refused before anything is cleared or inserted. Rows without values are counted a byte each, which
// also keeps a forged count from inserting rows for free.
void RequireRowBytes(const MessageObject& message, int32_t rows, size_t valuesPerRow) {
    if (rows < 0)
        KQ_THROW_STREAM(kStreamBadFormat);
    const int64_t left = message.Remaining();
    if (left >= 0 && int64_t{rows} * static_cast<int64_t>(std::max<size_t>(valuesPerRow, 1)) > left)
        KQ_THROW_STREAM(kStreamBadFormat);
}

// One update stream applied to one entry: whether the update was begun and which inserted rows are
// still open, so that every exit ends the one and closes the others.
class UpdateRun {
public:
    explicit UpdateRun(ListTransportEntry& entry) : entry_(entry) {}

    bool Began() const { return began_; }

    void Begin() {
        entry_.receiver->BeginUpdate();
        began_ = true;
    }

    // The row the list opened; -1 when it refused the position.
    int OpenRow(int64_t position) {
        const int row =
            entry_.receiver->InsertRows(static_cast<int>(std::min<int64_t>(position, INT_MAX)), 1);
        if (row >= 0)
            openRows_.push_back(row);
        return row;
    }

    // Closes the named open row, or the oldest one when the server names a row it did not open;
    // with nothing open there is nothing of ours to close.
    void CloseRow(int row) {
        if (openRows_.empty())
            return;
        auto it = std::find(openRows_.begin(), openRows_.end(), row);
        if (it == openRows_.end())
            it = openRows_.begin();
        const int opened = *it;
        openRows_.erase(it);
        entry_.receiver->EndInsertRow(opened);
    }

    // A failing step does not skip the others; the first failure is rethrown.
    void Finish() {
        std::exception_ptr failure;
        while (!openRows_.empty()) {
            const int row = openRows_.front();
            openRows_.pop_front();
            try {
                entry_.receiver->EndInsertRow(row);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (began_) {
            began_ = false;
            try {
                entry_.receiver->EndUpdate();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    }

    // After a failure the caller hears of that one, not of what closing went wrong.
    void FinishAfterFailure() noexcept {
        try {
            Finish();
        } catch (...) {
        }
    }

private:
    ListTransportEntry& entry_;
    bool began_ = false;
    std::deque<int> openRows_;
};

// Reads one row's values; a row the list refused (-1) is read and dropped.
void ReadRow(DataStreamUnpack& reader, ListDataSubscriber& receiver, int row,
             const std::vector<ColumnSlot>& slots, std::string& text) {
    for (const ColumnSlot& slot : slots) {
        switch (slot.type) {
        case ListColumnType::Integer: {
            const int32_t value = reader.ReadInt();
            if (row >= 0)
                receiver.UpdateInt(value, row, slot.storageIndex);
            break;
        }
        case ListColumnType::Double: {
            const double value = reader.ReadDouble();
            if (row >= 0)
                receiver.UpdateDouble(value, row, slot.storageIndex);
            break;
        }
        case ListColumnType::String:
            reader.ReadLongStringTo(text);
            if (row >= 0)
                receiver.UpdateString(text, row, slot.storageIndex);
            break;
        }
    }
}

void ApplyOperation(ListUpdateOp op, DataStreamUnpack& reader, const MessageObject& message, UpdateRun& run,
                    ListTransportEntry& entry, std::string& text) {
    ListDataSubscriber& receiver = *entry.receiver;
    switch (op) {
    case ListUpdateOp::Reload: {
        const int32_t count = reader.ReadInt();
        const std::vector<ColumnSlot> slots = ValueColumnsOf(*entry.definition);
        RequireRowBytes(message, count, slots.size());
        receiver.ClearRows();
        for (int32_t i = 0; i < count; ++i) {
            const int row = run.OpenRow(i);
            ReadRow(reader, receiver, row, slots, text);
            if (row >= 0)
                run.CloseRow(row);
        }
        break;
    }
    case ListUpdateOp::Clear:
        receiver.ClearRows();
        break;
    case ListUpdateOp::Insert: {
        const int32_t position = reader.ReadInt();
        const int32_t count = reader.ReadInt();
        const std::vector<ColumnSlot> slots = ValueColumnsOf(*entry.definition);
        RequireRowBytes(message, count, slots.size());
        // The rows stay open until the stream's own EndInsertRow, or the end of this update.
        for (int32_t i = 0; i < count; ++i)
            ReadRow(reader, receiver, run.OpenRow(int64_t{position} + i), slots, text);
        break;
    }
    case ListUpdateOp::Delete: {
        const int32_t first = reader.ReadInt();
        const int32_t count = reader.ReadInt();
        receiver.DeleteRows(first, count);
        break;
    }
    case ListUpdateOp::SetInt: {
        const int32_t row = reader.ReadInt();
        const int32_t index = reader.ReadInt();
        receiver.UpdateInt(reader.ReadInt(), row, index);
        break;
    }
    case ListUpdateOp::SetDouble: {
        const int32_t row = reader.ReadInt();
        const int32_t index = reader.ReadInt();
        receiver.UpdateDouble(reader.ReadDouble(), row, index);
        break;
    }
    case ListUpdateOp::SetString: {
        const int32_t row = reader.ReadInt();
        const int32_t index = reader.ReadInt();
        reader.ReadLongStringTo(text);
        receiver.UpdateString(text, row, index);
        break;
    }
    case ListUpdateOp::EndInsertRow:
        run.CloseRow(reader.ReadInt());
        break;
    case ListUpdateOp::Schema:
    case ListUpdateOp::End:
        break;
    }
}

bool IsDataOperation(int16_t code) {
    return code >= static_cast<int16_t>(ListUpdateOp::Reload) &&
           code <= static_cast<int16_t>(ListUpdateOp::EndInsertRow);
}

} // namespace

ListTransportSink::ListTransportSink(ListDataSubscriber* list, ListDefinition* definition) {
    AddList(list, definition);
}

bool ListTransportSink::AddList(ListDataSubscriber* list, ListDefinition* definition) {
    if (!list || !definition)
        return false;
    ListTransportEntry entry;
    entry.localList = entry.receiver = list;
    entry.localDefinition = entry.definition = definition;
    return entries_.emplace(definition->GetListId(), std::move(entry)).second;
}

bool ListTransportSink::RemoveList(int listId) {
    return entries_.erase(listId) > 0;
}

void ListTransportSink::ResetLists() {
    for (auto& [listId, entry] : entries_)
        entry.receiver->ClearRows();
}

const ListTransportEntry* ListTransportSink::FindEntry(int listId) const {
    auto found = entries_.find(listId);
    return found == entries_.end() ? nullptr : &found->second;
}

void ListTransportSink::Detach(ListTransportEntry& entry) {
    entry.receiver = entry.localList;
    entry.definition = entry.localDefinition;
    entry.adaptor.reset();
    entry.adaptorDefinition.reset();
}

void ListTransportSink::Attach(DataStreamUnpack& reader, ListTransportEntry& entry) {
    Detach(entry);
    auto server = std::make_unique<AdaptorDefinition>(reader, entry.localDefinition->GetListId());
    if (server->Equals(entry.localDefinition))
        return;
    auto adaptor = std::make_unique<ListSubscriberAdaptor>(entry.localList, entry.localDefinition);
    adaptor->MapColumns(server.get(), entry.localDefinition);
    entry.receiver = adaptor.get();
    entry.definition = server.get();
    entry.adaptor = std::move(adaptor);
    entry.adaptorDefinition = std::move(server);
}

bool ListTransportSink::ReadUpdate(MessageObject* message, bool requireSchema) {
    if (!message)
        return false;
    auto found = entries_.find(message->GetCmd());
    if (found == entries_.end())
        return false;
    ListTransportEntry& entry = found->second;
    message->SeekToBody();
    MemberwiseUnpack reader(message);
    UpdateRun run(entry);
    try {
        if (entry.schemaReceived || !requireSchema)
            run.Begin();
        const int32_t request = message->GetType() == MessageType::kListRequestNotice ? reader.ReadInt() : 0;
        bool matched = entry.requestId == request;
        std::string text;
        for (;;) {
            const int16_t code = reader.ReadShort();
            if (code == static_cast<int16_t>(ListUpdateOp::End))
                break;
            if (code == static_cast<int16_t>(ListUpdateOp::Schema)) {
                entry.schemaReceived = true;
                try {
                    Attach(reader, entry);
                } catch (...) {
                    // Half a schema is no schema: later rows must not land in unmapped columns.
                    entry.schemaReceived = false;
                    throw;
                }
                if (!run.Began())
                    run.Begin();
                entry.requestId = request;
                matched = true;
                continue;
            }
            if (!IsDataOperation(code))
                KQ_THROW_STREAM(kStreamBadFormat);
            // Data before a required schema, or for another request, ends the reading here.
            if (!run.Began() || !matched)
                break;
            ApplyOperation(static_cast<ListUpdateOp>(code), reader, *message, run, entry, text);
        }
    } catch (...) {
        run.FinishAfterFailure();
        throw;
    }
    run.Finish();
    return false;
}

} // namespace TheTovrik
