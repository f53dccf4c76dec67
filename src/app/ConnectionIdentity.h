#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

// What the client log asks of the connection to the default server: where it is connected and
// who logged on. Records are made on any thread, so an implementation answers from any thread.
class ConnectionIdentity {
public:
    virtual ~ConnectionIdentity() = default;

    // The stored server text, the host of the current connection and its port.
    virtual bool GetServerAddress(std::string& server, std::string& host, int32_t& port) const = 0;
    virtual std::string GetLogonUserName() const = 0;

    // The default server's connection, or null while there is none. The one who installs it keeps
    // it alive until it installs null.
    static const ConnectionIdentity* GetDefault();
    static void SetDefault(const ConnectionIdentity* connection);
};

} // namespace TheTovrik
