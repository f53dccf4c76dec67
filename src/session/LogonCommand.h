#pragma once

#include "net/GuidString.h"
#include "net/LogonMessage.h"
#include "session/AsyncCommandType.h"
#include "util/PasswordDigest.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// Sends the logon request with the user name, the password digest and the session GUID; fails as
// timed out when no answer comes within the request time-out.
class LogonCommand final : public AsyncCommandType<LogonMessage> {
public:
    static constexpr int32_t kLogon = 3;

    LogonCommand(std::string userName, const PasswordDigest& password, const GuidString& sessionGuid,
                 int32_t code, const ServerKey& key);

    bool Execute() override;
    // "Logon", or "Unknown Command <code>".
    std::string GetName() override;

private:
    std::string userName_;
    PasswordDigest password_;
    int32_t code_;
    GuidString sessionGuid_;
};

// The name of a command code no command of its class knows.
std::string UnknownCommandName(int32_t code);

} // namespace TheTovrik
