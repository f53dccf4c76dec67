#pragma once

#include "net/GuidString.h"
#include "net/ImageClientRequestMessage.h"
#include "session/AsyncCommandType.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// A request about one server image whose body is the image GUID, the flags and at most the
// screen id and version: open, close, delete, save, full update, ownership, interface file.
class SimpleImageCommand final : public AsyncCommandType<ImageClientRequestMessage> {
public:
    static constexpr const char* kNoErrorDetailsText = "No Error Details";
    static constexpr const char* kNoInterfaceText = "Response did not contain the Interface File ";

    SimpleImageCommand(ImageUI* owner, int32_t requestCode, const GuidString& imageGuid, int32_t screenId,
                       int32_t version, std::unique_ptr<CommandNotification> notification,
                       const ServerKey& key);

    bool Execute() override;
    // "Delete Application", "Open Application", "Close Application" or "Unknown Command <code>".
    std::string GetName() override;
    void OnSucceeded(MessageObject* reply) override;
    void OnFailed(MessageObject* reply) override;
    void OnResponse(MessageObject* reply) override;

    int32_t GetRequestCode() const { return requestCode_; }
    const GuidString& GetImageGuid() const { return imageGuid_; }

private:
    int32_t requestCode_;
    GuidString imageGuid_;
    int32_t version_;
    int32_t screenId_;
};

// Whether the owner of an image command was given up while its image was opening: such a
// command completes without touching it.
bool IsReleasedOwner(const AsyncCommand& command);

// The reply carries the screen's interface: the owner's load display ends, the interface goes
// into the cache and to the owner, and the command completes; a reply without one fails it.
void TakeInterfaceFile(AsyncCommand& command, MessageObject* reply, int32_t screenId, int32_t version);

// The text a "Result Pending" reply carries, empty when it has none.
std::string PendingText(MessageObject& reply);

// A refusal's text, "No Error Details" when the server gave none.
std::string RefusalText(MessageObject& reply);

// "Result Pending": the transaction is filed once more at its next lapse, and a live owner shows
// the reply's text.
void TakeResultPending(AsyncCommand& command, MessageObject& reply, bool released);

// When the owner asked for the screen's interface file with its request, the reply carries it:
// taken as above, and true. False leaves the completion to the caller.
bool TakeAskedInterfaceFile(AsyncCommand& command, MessageObject* reply, int32_t screenId, int32_t version);

} // namespace TheTovrik
