/*
 * Sends one request with the encoded user name and two blocks of password data, and wipes its own
 * copies of those blocks when the command is destroyed.
 */
#include "session/ChangePasswordCommand.h"

#include "session/LogonCommand.h"

#include <cstring>

namespace TheTovrik {

// The vectors are moved into the members, so a caller that moves its buffers in leaves no second
// copy.
ChangePasswordCommand::ChangePasswordCommand(ImageUI* owner, std::string userName,
                                             std::vector<uint8_t> password1, std::vector<uint8_t> password2,
                                             int32_t code, const ServerKey& key)
    : AsyncCommandType(owner), userName_(std::move(userName)), password1_(std::move(password1)),
      password2_(std::move(password2)), code_(code) {
    SetServerKey(key);
}

namespace {

void Wipe(std::vector<uint8_t>& bytes) {
    // explicit_bzero is not optimised away, as a memset just before the memory is freed could be.
    if (!bytes.empty())
        explicit_bzero(bytes.data(), bytes.size());
}

} // namespace

ChangePasswordCommand::~ChangePasswordCommand() {
    Wipe(password1_);
    Wipe(password2_);
}

bool ChangePasswordCommand::Execute() {
    ChangePasswordMessage request(code_);
    request.SetText1(request.EncodeUserText(userName_));
    request.SetPasswordData1(password1_.data(), password1_.size());
    request.SetPasswordData2(password2_.data(), password2_.size());
    AddressToServer(request);
    return Send(request);
}

std::string ChangePasswordCommand::GetName() {
    return code_ == kChangePassword ? "ChangePassword" : UnknownCommandName(code_);
}

} // namespace TheTovrik
