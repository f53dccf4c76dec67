/*
 * Requests a list by its number, which travels in the message's GUID field; the command has no
 * owner view, and Execute hands back the result of Send.
 */
#include "session/ListRequestCommand.h"

namespace TheTovrik {

ListRequestCommand::ListRequestCommand(int32_t listId, const ServerKey& key)
    : AsyncCommandType(nullptr), listId_(listId) {
    SetServerKey(key);
}

bool ListRequestCommand::Execute() {
    ImageClientRequestMessage request(ImageRequestCode::ListRequest, GuidString(listId_), 0, 0);
    AddressToServer(request);
    return Send(request);
}

} // namespace TheTovrik
