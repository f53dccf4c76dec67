/*
 * Toggles a view's ownership by sending one take or release request, chosen from the requests in
 * flight, the present ownership and the lock.
 */
#include "session/TovrikImageHost.h"

#include "net/ImageClientRequestMessage.h"
#include "session/CommandNotificationAdaptor.h"
#include "session/SimpleImageCommand.h"
#include "views/ImageUI.h"

#include <memory>

namespace TheTovrik {

TovrikImageHost::~TovrikImageHost() = default;

bool TovrikImageHost::ToggleOwnership(ImageUI* view, bool force) {
    if (view->IsLocked() && !force)
        return false;
    const int takes = view->GetOwnershipRequestCount();
    const int releases = view->GetReleaseRequestCount();
    // Requests in flight outweigh the present ownership: with 1 take and 0 releases pending the
    // next toggle releases, with 1 and 1 IsOwned decides. A locked view gets this far only by
    // force, and releases whatever the counts.
    const bool release = takes > releases || (takes == releases && view->IsOwned()) || view->IsLocked();
    using Adaptor = CommandNotificationAdaptor<ImageUI>;
    std::unique_ptr<CommandNotification> done =
        release ? std::make_unique<Adaptor>(view, &ImageUI::OnReleaseOwnershipDone)
                : std::make_unique<Adaptor>(view, &ImageUI::OnTakeOwnershipDone);
    // Counted before the send: the completion, which may come at once, counts down again.
    if (release)
        view->CountReleaseRequest(true);
    else
        view->CountOwnershipRequest(true);
    auto* command = new SimpleImageCommand(
        view, release ? ImageRequestCode::ReleaseOwnership : ImageRequestCode::TakeOwnership,
        view->GetImageGuid(), 0, 0, std::move(done), kApplicationServer);
    return command->Execute();
}

} // namespace TheTovrik
