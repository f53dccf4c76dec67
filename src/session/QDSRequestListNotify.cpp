/*
 * Files a list in the sink, sends the request for it, and takes the list out again if the request
 * fails.
 */
#include "session/QDSRequestListNotify.h"

#include "lists/ListDefinition.h"
#include "session/CommandNotificationAdaptor.h"
#include "session/ListRequestCommand.h"

#include <memory>

namespace TheTovrik {

bool QDSRequestListNotify::RequestList(ListDataSubscriber* target, ListDefinition* definition) {
    if (!definition)
        return false;
    const int listId = definition->GetListId();
    // Filed before the request goes out, so that the sink knows the list when its rows arrive.
    sink_.AddList(target, definition);
    // Owns itself from here on: deleted when it has succeeded or failed.
    auto* command = new ListRequestCommand(listId, key_);
    // Set before Execute so that no outcome is missed. The adaptor gets a bare pointer to this
    // object, which must therefore outlive the request.
    command->SetNotification(std::make_unique<CommandNotificationAdaptor<QDSRequestListNotify>>(
        this, &QDSRequestListNotify::OnListRequestDone));
    return command->Execute();
}

void QDSRequestListNotify::OnListRequestDone(AsyncCommand* command) {
    // The cast holds because RequestList attaches this handler only to a ListRequestCommand.
    if (command->GetState() == AsyncCommandState::Failed)
        sink_.RemoveList(static_cast<ListRequestCommand*>(command)->GetListId());
}

} // namespace TheTovrik
