#pragma once

namespace TheTovrik {

class ImageHost;
class ServerConnection;
class SessionNoticeListener;
class StatusBarLink;

// What the shell keeps per server: the owner of that server's session. The session tells its
// progress to the listener it was made for.
class ServerHost {
public:
    virtual ~ServerHost() = default;
    // Makes the session for the listener and the server bank; it starts connecting.
    virtual void CreateConnection(SessionNoticeListener& listener, int serverBank) = 0;
    // Disconnects and deletes the session; inside the session's handling of a received message,
    // once that has returned.
    virtual void DestroyConnection() = 0;
    // Null while there is no session.
    virtual ServerConnection* GetServerConnection() = 0;
    // What the status bar measures; null while there is no session.
    virtual StatusBarLink* GetStatusBarLink() = 0;
    // Made, not in the middle of a connection attempt, and its transport reports connected.
    virtual bool IsConnected() = 0;
    // The server's image lists and used-image registry; null for a host without them.
    virtual ImageHost* GetImages() { return nullptr; }
};

} // namespace TheTovrik
