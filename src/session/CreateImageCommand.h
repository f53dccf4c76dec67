#pragma once

#include "net/GuidString.h"
#include "net/ImageClientRequestMessage.h"
#include "session/AsyncCommandType.h"
#include "session/SimpleImageCommand.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// What an image is created or restored from: the screen, its version, the two image parameters
// the server interprets, the name text and the values text.
struct ImageParameters {
    int32_t screenId = 0;
    int32_t firstParameter = 0;
    int32_t version = 0;
    int32_t secondParameter = 0;
    std::string name;
    std::string values;
};

// Creates a new image on the server ("Create Image"), or restores one after a reconnection
// ("Restore Image") with the field values the view holds.
class CreateImageCommand final : public AsyncCommandType<ImageClientRequestMessage> {
public:
    static constexpr const char* kName = "Create Application";
    static constexpr const char* kScreenIdConflict = "KQ_SID_CONFLICT";
    static constexpr const char* kCreateInsteadFormat =
        "The image %s cannot be restored.\n Would you like to create it?";
    static constexpr const char* kCreateNewScreenText = "Invalid Request Data. Create New Screen";
    static constexpr intptr_t kQuestionStyle = 7;
    static constexpr intptr_t kAnswerYes = 6;

    // Create: the owner takes the command's new image GUID at once. Restore (restoreGuid given):
    // the record names that image and carries the values the owner writes.
    CreateImageCommand(ImageUI* owner, const ImageParameters& parameters, const ServerKey& key,
                       const GuidString* restoreGuid = nullptr);

    bool Execute() override;
    std::string GetName() override { return kName; }
    void OnSucceeded(MessageObject* reply) override;
    void OnResponse(MessageObject* reply) override;

    bool IsRestore() const { return restore_; }
    bool IsCreateInstead() const { return createInstead_; }
    const GuidString& GetImageGuid() const { return imageGuid_; }
    ImageClientRequestMessage& GetRequest() { return *request_; }

private:
    // The server refused a restore for a screen id conflict: the user may create a new image.
    void AskToCreateInstead();

    bool createInstead_ = false;
    bool restore_;
    std::unique_ptr<ImageClientRequestMessage> request_;
    GuidString imageGuid_;
    ImageParameters parameters_;
};

} // namespace TheTovrik
