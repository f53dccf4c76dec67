/*
 * Copies the user's changed values into a request at construction, so Execute only addresses and
 * sends it, and reports either outcome to the owning view.
 */
#include "session/ManualUpdateCommand.h"

#include "util/NetworkStream.h"
#include "views/ImageUI.h"

namespace TheTovrik {

ManualUpdateCommand::ManualUpdateCommand(ImageUI* owner, NetworkStream& values, const ServerKey& key)
    : AsyncCommandType(owner),
      request_(std::make_unique<ImageClientRequestMessage>(
          ImageRequestCode::ManualUpdate, owner ? owner->GetImageGuid() : GuidString(0), 0, 0)) {
    SetServerKey(key);
    // The values belong in the body, so the position is moved there before writing; an empty
    // stream adds nothing.
    request_->SeekToBody();
    if (values.GetSize() > 0)
        request_->Write(values.GetBuffer(), values.GetSize());
}

bool ManualUpdateCommand::Execute() {
    AddressToServer(*request_);
    return Send(*request_);
}

void ManualUpdateCommand::OnSucceeded(MessageObject* reply) {
    // The view is told before the base call completes the command, as it is handed this command to
    // look at.
    if (GetOwner())
        GetOwner()->OnUpdateRequestDone(this);
    AsyncCommand::OnSucceeded(reply);
}

void ManualUpdateCommand::OnFailed(MessageObject* reply) {
    if (GetOwner())
        GetOwner()->OnUpdateRequestDone(this);
    AsyncCommand::OnFailed(reply);
}

} // namespace TheTovrik
