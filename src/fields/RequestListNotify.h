#pragma once

namespace TheTovrik {

class ListDataSubscriber;
class ListDefinition;

// Supplies the lists that dynamic list fields ask the server for. One provider serves the
// process; the session installs its own.
class RequestListNotify {
public:
    RequestListNotify() = default;
    virtual ~RequestListNotify() = default;
    RequestListNotify(const RequestListNotify&) = delete;
    RequestListNotify& operator=(const RequestListNotify&) = delete;

    // Files target as the receiver of the list the definition names and asks for its rows.
    virtual bool RequestList(ListDataSubscriber* target, ListDefinition* definition) = 0;

    // Null while no provider is installed. Window thread only.
    static RequestListNotify* GetListProvider();
    // The caller keeps the provider alive while installed; null uninstalls.
    static void SetListProvider(RequestListNotify* provider);
};

} // namespace TheTovrik
