#pragma once

#include "TestClient.h"

#include "net/GuidString.h"
#include "net/ImageClientRequestMessage.h"
#include "net/LogonMessage.h"

#include <memory>
#include <string>

namespace TheTovrik::testing {

// A logon request as the workstation sends it: the user name through the message's text
// transform, the password's digest and the session GUID of the prompt.
std::unique_ptr<LogonMessage> LogonRequest(const std::string& user, std::string password, const GuidString& guid);

// Takes the prompt, logs on as trader/secret and takes the accepted reply and both image lists,
// which it hands over when asked to. The prompt's GUID, or the zero GUID when a step failed.
GuidString LogOn(TestClient& client, std::unique_ptr<MessageObject>* stockList = nullptr,
                 std::unique_ptr<MessageObject>* activeList = nullptr);

// A "Create Image" request for the screen, asking for its interface file.
std::unique_ptr<ImageClientRequestMessage> CreateRequest(int32_t screenId, int32_t version, const std::string& name,
                                                         bool withInterface);

} // namespace TheTovrik::testing
