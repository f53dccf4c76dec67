/*
 * Builds requests for the scripted server and runs the logon exchange until both image lists have
 * arrived. LogOn answers the prompt with a LogonRequest that carries the prompt's GUID, then takes
 * the replies out of the client's queue, so later Take calls don't meet them.
 */
#include "ServerSession.h"

#include "net/MessageTypes.h"
#include "support/ScriptedServer.h"
#include "util/PasswordDigest.h"

namespace TheTovrik::testing {

std::unique_ptr<LogonMessage> LogonRequest(const std::string& user, std::string password, const GuidString& guid) {
    auto request = std::make_unique<LogonMessage>(3);
    request->SetText1(request->EncodeUserText(user));
    PasswordDigest digest(password, 0);
    request->SetPasswordData(digest.GetDigest(), digest.GetLength());
    request->SetGuid(guid);
    return request;
}

GuidString LogOn(TestClient& client, std::unique_ptr<MessageObject>* stockList,
                 std::unique_ptr<MessageObject>* activeList) {
    auto prompt = client.TakeAs<LogonMessage>(MessageType::kLogon, 2);
    if (!prompt)
        return GuidString(0);
    auto request = LogonRequest("trader", "secret", prompt->GetGuid());
    // A logon reply with a command other than 0 doesn't match, so Take waits out kWait and the
    // caller gets the zero GUID.
    if (!client.Send(*request) || !client.Take(MessageType::kLogon, 0))
        return GuidString(0);
    // Take searches the whole queue, so the two lists may arrive in either order.
    std::unique_ptr<MessageObject> stock = client.Take(MessageType::kListTransport, kStockImagesListId);
    std::unique_ptr<MessageObject> active = client.Take(MessageType::kListTransport, kActiveImagesListId);
    if (!stock || !active)
        return GuidString(0);
    if (stockList)
        *stockList = std::move(stock);
    if (activeList)
        *activeList = std::move(active);
    return prompt->GetGuid();
}

std::unique_ptr<ImageClientRequestMessage> CreateRequest(int32_t screenId, int32_t version, const std::string& name,
                                                         bool withInterface) {
    auto request = std::make_unique<ImageClientRequestMessage>(ImageRequestCode::CreateImage, GuidString());
    request->SetFlags(withInterface ? 0x10008 : 0);
    ImageRecord record;
    // The record's fields are unsigned: a screenId of -1 goes out as 4294967295.
    record.value1 = static_cast<uint32_t>(screenId);
    record.value2 = static_cast<uint32_t>(version);
    record.text = name;
    record.imageGuid = GuidString();
    request->WriteImageRecord(record);
    return request;
}

} // namespace TheTovrik::testing
