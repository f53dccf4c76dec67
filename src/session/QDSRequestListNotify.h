#pragma once

#include "fields/RequestListNotify.h"
#include "lists/ListTransportSink.h"
#include "net/ServerKey.h"

namespace TheTovrik {

class AsyncCommand;

// The session's list provider: files each requested list in its own sink, asks the server for
// it, and reads the server's list request notices into it.
class QDSRequestListNotify final : public RequestListNotify {
public:
    explicit QDSRequestListNotify(const ServerKey& key) : key_(key) {}

    bool RequestList(ListDataSubscriber* target, ListDefinition* definition) override;
    // A failed request forgets its list, so that a later request files it again.
    void OnListRequestDone(AsyncCommand* command);

    ListTransportSink& GetSink() { return sink_; }

private:
    ServerKey key_;
    ListTransportSink sink_;
};

} // namespace TheTovrik
