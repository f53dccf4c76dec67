/*
 * Brings an image into a view in steps: a load step looks for the screen definition, then one
 * request opens, creates or restores the image. Each step reports to a handler of its chain, which
 * may change the step's state or drop the chain's owner before the chain ends in OnSucceeded or
 * OnFailed. Those two move the view's entry in the UsedImages registry of the chain's server. A
 * view released while its chain runs is cleared from that registry by the image step's handler or,
 * when that did not run, by the chain's destructor.
 */
#include "session/ImageCommandChains.h"

#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "interface/KQInterfaceList.h"
#include "session/CommandNotificationAdaptor.h"
#include "session/CommandConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImages.h"
#include "session/UsedImages.h"
#include "session/SimpleImageCommand.h"
#include "util/Logger.h"
#include "util/Profile.h"
#include "views/ImageUI.h"

namespace TheTovrik {

namespace {

// Read when a restore chain is built, so a new value leaves the chains already made as they are.
int32_t restoreTimeout = RestoreImageCommandChain::kRestoreTimeout;

// Null when the key has no image host, so callers test the result before they touch the registry.
UsedImages* UsedImagesOf(const ServerKey& key) {
    ServerImages* host = ServerConnectionDirectory::FindImageHost(key);
    return host ? &host->GetUsedImages() : nullptr;
}

// Chain is deduced from both arguments, so the handler must be declared in the very class whose
// pointer is passed: an inherited one given with a derived this does not compile.
template <class Chain>
std::unique_ptr<CommandNotification> NotifyChain(Chain* chain, void (Chain::*member)(AsyncCommand*)) {
    return std::make_unique<CommandNotificationAdaptor<Chain>>(chain, member);
}

} // namespace

LoadScreenInterfaceCommand::LoadScreenInterfaceCommand(std::unique_ptr<CommandNotification> notification,
                                                       int32_t screenId, int32_t version,
                                                       const ServerKey& key)
    : AsyncCommandType(nullptr), screenId_(screenId), version_(version) {
    SetServerKey(key);
    SetNotification(std::move(notification));
}

// Looks in the cache by screen and version and turns to the screen folder only on a miss; what it
// loads there goes into the cache. The true returned says that the command ran, not that a
// definition was found: that is in the state.
bool LoadScreenInterfaceCommand::Execute() {
    KQInterfaceList& cache = ServerConnectionDirectory::FindInterfaceCache();
    interface_ = cache.FindByNumber(screenId_, version_);
    if (!interface_) {
        const std::string folder = GetProfileString(kPathsSection, kScreenFolderEntry);
        InterfaceLoader loader(InterfaceSource::Files, 2);
        loader.SetSearchDirectory(folder.c_str());
        if (std::unique_ptr<KQInterface> loaded = loader.LoadByNumber(screenId_, version_)) {
            // Taken before the move empties loaded; interface_ only points at the definition and
            // does not own it.
            interface_ = loaded.get();
            cache.AddInterface(screenId_, version_, std::move(loaded));
        }
    }
    // A miss ends in OnSucceeded as well: the state alone carries the failure to the notification,
    // where OnInterfaceLoaded can turn it into a success.
    SetState(interface_ ? AsyncCommandState::Succeeded : AsyncCommandState::Failed);
    OnSucceeded(nullptr);
    return true;
}

OpenImageCommandChain::OpenImageCommandChain(bool openExisting, ImageUI* owner, const GuidString& imageGuid,
                                             const ImageParameters& parameters, bool loadDefinition,
                                             const ServerKey& key)
    : AsyncCommandChain(owner, key), screenId_(parameters.screenId), imageGuid_(imageGuid),
      name_(parameters.name) {
    AddLoadStep(loadDefinition, parameters.version);
    if (openExisting) {
        AddCommand(std::make_unique<SimpleImageCommand>(
            owner, ImageRequestCode::OpenImage, imageGuid, parameters.screenId, parameters.version,
            NotifyChain(this, &OpenImageCommandChain::OnOpenStepDone), key));
        return;
    }
    // The GUID stored by the constructor is provisional on this path: OnCreateStepDone replaces it
    // once the create succeeded.
    auto create = std::make_unique<CreateImageCommand>(owner, parameters, key);
    create->SetNotification(NotifyChain(this, &OpenImageCommandChain::OnCreateStepDone));
    AddCommand(std::move(create));
}

OpenImageCommandChain::OpenImageCommandChain(ImageUI* owner, const ServerKey& key,
                                             const ImageParameters& parameters)
    : AsyncCommandChain(owner, key), screenId_(parameters.screenId), name_(parameters.name) {}

// The owner key is only compared with registry entries and not dereferenced, because the view may
// be gone by now. If OnImageStepDone has already forgotten the release, nothing is left to do
// here.
OpenImageCommandChain::~OpenImageCommandChain() {
    const ImageUI* ownerKey = GetOwnerKey();
    UsedImages* used = ownerKey ? UsedImagesOf(GetServerKey()) : nullptr;
    if (used && used->IsReleasedWhileOpening(ownerKey)) {
        used->RemoveImageUI(ownerKey);
        used->ForgetReleased(ownerKey);
    }
}

void OpenImageCommandChain::AddLoadStep(bool loadDefinition, int32_t version) {
    if (!loadDefinition)
        return;
    AddCommand(std::make_unique<LoadScreenInterfaceCommand>(
        NotifyChain(this, &OpenImageCommandChain::OnInterfaceLoaded), screenId_, version,
        ServerImages::kApplicationServer));
}

void OpenImageCommandChain::OnInterfaceLoaded(AsyncCommand* step) {
    ImageUI* owner = GetOwner();
    if (!owner)
        return;
    auto* load = static_cast<LoadScreenInterfaceCommand*>(step);
    if (step->GetState() == AsyncCommandState::Succeeded) {
        owner->SetScreenDefinition(
            load->GetInterface(),
            ServerConnectionDirectory::FindInterfaceCache().FindFieldList(load->GetInterface()));
        return;
    }
    // Not here: the reply of the image request is to bring it.
    owner->ShowInterfaceLoadStatus();
    // Has to be set before the image request, whose reply is to bring the file; the OR keeps the
    // flags already there.
    owner->SetRequestFlags(owner->GetRequestFlags() | ImageUI::kInterfaceFileRequest);
    // Without this the missing file would count as a failed step, although the image can still be
    // opened.
    step->SetState(AsyncCommandState::Succeeded);
}

// The release check comes first and ignores the step's state, so a view that is gone is cleaned up
// after a failure too. Clearing the owner then makes OnSucceeded and OnFailed skip the view. For a
// view still there, a step that did not fail needs nothing more, and a failure is either kept
// quiet through connectionLost_ or shown in the view step by step.
bool OpenImageCommandChain::OnImageStepDone(AsyncCommand* step, const GuidString& stepGuid,
                                            bool createInstead) {
    ImageUI* owner = GetOwner();
    const ImageUI* ownerKey = GetOwnerKey();
    UsedImages* used = UsedImagesOf(GetServerKey());
    if (ownerKey && used && used->IsReleasedWhileOpening(ownerKey)) {
        // The view went away meanwhile: the image made for it is closed again.
        (new SimpleImageCommand(nullptr, ImageRequestCode::CloseImage, stepGuid, 0, 0, nullptr,
                                GetServerKey()))
            ->Execute();
        if (CommandConnection* session = ServerConnectionDirectory::Find(GetServerKey()))
            session->CancelCommandsOf(ownerKey);
        used->RemoveImageUI(ownerKey);
        used->ForgetReleased(ownerKey);
        SetOwner(nullptr);
        return false;
    }
    if (step->GetState() != AsyncCommandState::Failed)
        return true;
    // connectionLost_ covers more than its name says: a restore answered with "create instead"
    // sets it too. Either way OnFailed then leaves the view open and its registry state alone.
    if ((quiet_ && step->GetErrorText() == CommandConnection::kConnectionClosedText) || createInstead) {
        connectionLost_ = true;
        return false;
    }
    if (owner) {
        owner->ShowRequestStatus(GetStepCount());
        for (int32_t index = 0; index < GetStepCount(); ++index)
            owner->SetRequestName(index, GetStep(index)->GetName().c_str());
    }
    return true;
}

void OpenImageCommandChain::OnCreateStepDone(AsyncCommand* step) {
    auto* create = static_cast<CreateImageCommand*>(step);
    // Only a success may replace imageGuid_, since OnSucceeded binds the view to it.
    if (step->GetState() == AsyncCommandState::Succeeded)
        imageGuid_ = create->GetImageGuid();
    if (step->GetState() == AsyncCommandState::Failed)
        KQ_LOG(LogId::Information, "CreateImageResult for Image " + name_ + " with guid " +
                                       create->GetImageGuid().GetText() + " has failed. ");
    OnImageStepDone(step, create->GetImageGuid(), false);
}

void OpenImageCommandChain::OnOpenStepDone(AsyncCommand* step) {
    OnImageStepDone(step, static_cast<SimpleImageCommand*>(step)->GetImageGuid(), false);
}

// The owner is null when the view was released meanwhile; then neither the view nor the registry
// is touched and only the base handling runs.
void OpenImageCommandChain::OnSucceeded(MessageObject* reply) {
    if (ImageUI* owner = GetOwner()) {
        owner->SetImage(screenId_, &imageGuid_.GetGuid());
        if (UsedImages* used = UsedImagesOf(GetServerKey()))
            used->SetImageState(owner, UsedImages::kActive);
    }
    AsyncCommand::OnSucceeded(reply);
}

// Back in kRegistered, the view can be opened again, as ImageHost::OpenNewImage demands that
// state. Only a closed connection closes the view here; after other errors it stays, with the
// status OnImageStepDone has shown.
void OpenImageCommandChain::OnFailed(MessageObject* reply) {
    ImageUI* owner = GetOwner();
    if (!connectionLost_ && owner) {
        if (UsedImages* used = UsedImagesOf(GetServerKey()))
            used->SetImageState(owner, UsedImages::kRegistered);
        if (GetErrorText() == CommandConnection::kConnectionClosedText) {
            owner->SetFailureText(GetErrorText());
            owner->CloseView();
        }
    }
    AsyncCommand::OnFailed(reply);
}

// Starts from the base constructor that adds no steps, so that the only image request is the
// restore, which carries the old image's GUID.
RestoreImageCommandChain::RestoreImageCommandChain(ImageUI* owner, const GuidString& restoreGuid,
                                                   const ImageParameters& parameters, bool loadDefinition,
                                                   const ServerKey& key)
    : OpenImageCommandChain(owner, key, parameters) {
    AddLoadStep(loadDefinition, parameters.version);
    auto restore = std::make_unique<CreateImageCommand>(owner, parameters, key, &restoreGuid);
    restore->SetTimeout(restoreTimeout);
    restore->SetNotification(NotifyChain(this, &RestoreImageCommandChain::OnRestoreStepDone));
    AddCommand(std::move(restore));
}

void RestoreImageCommandChain::SetRestoreTimeout(int32_t seconds) {
    restoreTimeout = seconds;
}

void RestoreImageCommandChain::OnRestoreStepDone(AsyncCommand* step) {
    auto* restore = static_cast<CreateImageCommand*>(step);
    if (step->GetState() == AsyncCommandState::Succeeded)
        imageGuid_ = restore->GetImageGuid();
    OnImageStepDone(step, restore->GetImageGuid(), restore->IsCreateInstead());
}

// Stricter than the base chain: whatever the error, the view gets its text and closes, unless
// connectionLost_ is set.
void RestoreImageCommandChain::OnFailed(MessageObject* reply) {
    ImageUI* owner = GetOwner();
    if (!connectionLost_ && owner) {
        if (UsedImages* used = UsedImagesOf(GetServerKey()))
            used->SetImageState(owner, UsedImages::kRegistered);
        owner->SetFailureText(GetErrorText());
        owner->CloseView();
    }
    AsyncCommand::OnFailed(reply);
}

} // namespace TheTovrik
