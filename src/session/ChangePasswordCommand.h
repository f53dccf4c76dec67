#pragma once

#include "net/ChangePasswordMessage.h"
#include "session/AsyncCommandType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

// Sends the user's old and new password data, as the caller prepared them.
class ChangePasswordCommand final : public AsyncCommandType<ChangePasswordMessage> {
public:
    static constexpr int32_t kChangePassword = 0;

    ChangePasswordCommand(ImageUI* owner, std::string userName, std::vector<uint8_t> password1,
                          std::vector<uint8_t> password2, int32_t code, const ServerKey& key);
    // The password data are wiped.
    ~ChangePasswordCommand() override;

    bool Execute() override;
    // "ChangePassword", or "Unknown Command <code>".
    std::string GetName() override;

private:
    std::string userName_;
    std::vector<uint8_t> password1_;
    std::vector<uint8_t> password2_;
    int32_t code_;
};

} // namespace TheTovrik
