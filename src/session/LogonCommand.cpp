/*
 * Keeps the logon data from construction and builds the message only in Execute. The code is sent
 * as given; one other than kLogon changes only the displayed name, so 7 reads "Unknown Command 7".
 */
#include "session/LogonCommand.h"

namespace TheTovrik {

std::string UnknownCommandName(int32_t code) {
    return "Unknown Command " + std::to_string(code);
}

LogonCommand::LogonCommand(std::string userName, const PasswordDigest& password,
                           const GuidString& sessionGuid, int32_t code, const ServerKey& key)
    : AsyncCommandType(nullptr), userName_(std::move(userName)), password_(password), code_(code),
      sessionGuid_(sessionGuid) {
    SetServerKey(key);
}

bool LogonCommand::Execute() {
    LogonMessage request(code_);
    // The message itself encodes the name, so it must exist before the text can be set.
    request.SetText1(request.EncodeUserText(userName_));
    request.SetPasswordData(password_.GetDigest(), password_.GetLength());
    request.SetGuid(sessionGuid_);
    AddressToServer(request);
    return Send(request);
}

std::string LogonCommand::GetName() {
    return code_ == kLogon ? "Logon" : UnknownCommandName(code_);
}

} // namespace TheTovrik
