#pragma once

#include "lists/AdaptorDefinition.h"
#include "lists/ListSubscriberAdaptor.h"

#include <cstdint>
#include <map>
#include <memory>

namespace TheTovrik {

class DataStreamUnpack;
class ListDataSubscriber;
class ListDefinition;
class MessageObject;

// Operation codes of a list update stream.
enum class ListUpdateOp : int16_t {
    Schema = 0,
    Reload = 1,
    Clear = 2,
    Insert = 3,
    Delete = 4,
    SetInt = 5,
    SetDouble = 6,
    SetString = 7,
    EndInsertRow = 8,
    End = 100,
};

// One local list fed by the server. While a server schema that differs from the local one is in
// force, the receiver is an adaptor and the definition the server's, both owned here.
struct ListTransportEntry {
    ListDataSubscriber* localList = nullptr;
    ListDefinition* localDefinition = nullptr;
    ListDataSubscriber* receiver = nullptr;
    ListDefinition* definition = nullptr;
    int32_t requestId = 0;
    bool schemaReceived = false;
    std::unique_ptr<ListSubscriberAdaptor> adaptor;
    std::unique_ptr<AdaptorDefinition> adaptorDefinition;
};

// Applies the server's list update streams (list messages whose command is the list id, and list
// request notices that carry a request id first) to local lists. Runs on the GUI thread; no lock.
class ListTransportSink {
public:
    ListTransportSink() = default;
    // Files the list under its definition's list id.
    ListTransportSink(ListDataSubscriber* list, ListDefinition* definition);
    ListTransportSink(const ListTransportSink&) = delete;
    ListTransportSink& operator=(const ListTransportSink&) = delete;
    // The local lists are not touched.
    virtual ~ListTransportSink() = default;

    // False when the list id is already filed.
    bool AddList(ListDataSubscriber* list, ListDefinition* definition);
    bool RemoveList(int listId);
    // Clears every list, adapted or not.
    void ResetLists();
    // Null when the id is not filed.
    const ListTransportEntry* FindEntry(int listId) const;

    // Applies one update stream to the list named by the message's command; always false. With
    // requireSchema, data before the first schema is not applied. Every exit, normal or by
    // exception, has ended the update and closed the rows it opened. An unknown operation or a
    // malformed value is StreamException 7 (one that ends early, StreamException 1).
    virtual bool ReadUpdate(MessageObject* message, bool requireSchema);
    // Reads a schema and installs an adaptor when it differs from the local list's.
    virtual void Attach(DataStreamUnpack& reader, ListTransportEntry& entry);

private:
    static void Detach(ListTransportEntry& entry);

    std::map<int32_t, ListTransportEntry> entries_;
};

} // namespace TheTovrik
