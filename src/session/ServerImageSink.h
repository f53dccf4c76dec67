#pragma once

#include "net/ConnectionId.h"

namespace TheTovrik {

class MessageObject;
struct ImageCreateRecord;

// The images of one server as its session feeds them: the image host's side of the session.
// Called on the window thread.
class ServerImageSink {
public:
    virtual ~ServerImageSink() = default;

    // Updates and status notices go to the views of their image.
    virtual void OnImageUpdate(MessageObject& message) = 0;
    virtual void OnImageStatus(MessageObject& message) = 0;
    // The server asks for a new image to be shown.
    virtual void OnImageCreateRequest(const ImageCreateRecord& record) = 0;
    // The connection was lost: the views that are opening or open are told.
    virtual void OnConnectionLost() = 0;
    // The connection on which the session logs on.
    virtual void SetConnectionId(ConnectionId id) = 0;
};

} // namespace TheTovrik
