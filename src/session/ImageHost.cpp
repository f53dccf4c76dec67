/*
 * Ties one server connection to the views that show its images. Requests from views become
 * commands or chains addressed with the connection's key, while updates and status messages coming
 * from the connection are passed to usedImages_. That registry decides what is allowed: a view
 * must be registered to be opened from new or from the list, is opening while its chain runs, and
 * must be active to be closed or updated. The list of active images supplies the screen and
 * version for opening a listed image and shows when a closed one has really gone.
 */
#include "session/ImageHost.h"

#include "net/ImageClientRequestMessage.h"
#include "net/ImageStatusMessage.h"
#include "net/ImageUpdateMessage.h"
#include "platform/Clock.h"
#include "session/BaseViewManager.h"
#include "session/ImageCommandChains.h"
#include "session/ManualUpdateCommand.h"
#include "session/ServerConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerConversationRestore.h"
#include "session/SimpleImageCommand.h"
#include "util/Logger.h"
#include "views/ImageUI.h"

#include <algorithm>
#include <string>

namespace TheTovrik {

ImageHost::ImageHost() {
    activeImages_.SetUsedImages(&usedImages_);
    activeImages_.Subscribe(&activeImagesListener_);
}

ImageHost::~ImageHost() {
    // The connection holds pointers to this host and to both lists, so it has to go while they
    // still exist.
    DestroyConnection();
    activeImages_.Unsubscribe(&activeImagesListener_);
}

// The host keeps ownership: the returned pointer is good until DestroyConnection or the next
// CreateConnection.
ServerConnection* ImageHost::CreateConnection(SessionWindow* window, ConnectionNotifySink* sink) {
    connection_ = std::make_unique<ServerConnection>(window, sink);
    connection_->SetImageSink(this);
    connection_->RegisterListSink(&activeImages_, &activeImages_);
    connection_->RegisterListSink(&stockImages_, &stockImages_);
    return connection_.get();
}

void ImageHost::DestroyConnection() {
    if (!connection_)
        return;
    // Has to come before the reset, while there is still a connection to cancel on.
    connection_->CancelCommandsOf(nullptr);
    connection_.reset();
    // A restore waiting for this session's next logon has nothing left to wait for.
    ServerConversationRestore::Discard();
}

CommandConnection* ImageHost::GetCommandConnection() const {
    return connection_.get();
}

// Built afresh on each call, so a command gets the key of the connection of that moment; without a
// connection it comes from a default ConnectionId.
ServerKey ImageHost::GetCommandKey() const {
    const ConnectionId id = connection_ ? connection_->GetConnectionId() : ConnectionId();
    return ServerKey(static_cast<int32_t>(id.LowWord()), static_cast<int32_t>(id.HighWord()));
}

bool ImageHost::StartOpenChain(ImageUI* view, bool openExisting, const GuidString& imageGuid,
                               const ImageParameters& parameters) {
    // The view is opening from here on; the chain's end, even at once, moves it on.
    usedImages_.SetImageState(view, UsedImages::kOpening);
    // The pointer is not kept, because a chain that finishes at once may be gone when Execute
    // returns.
    auto* chain = new OpenImageCommandChain(openExisting, view, imageGuid, parameters, true, GetCommandKey());
    return chain->Execute();
}

void ImageHost::OpenImage(ImageUI* view, const GuidString& imageGuid, const ImageParameters& parameters) {
    StartOpenChain(view, false, imageGuid, parameters);
}

bool ImageHost::AddImageUI(ImageUI* view) {
    return usedImages_.AddImageUI(view);
}

bool ImageHost::OpenNewImage(ImageUI* view, const ImageParameters& parameters) {
    // Keeps a view that is already opening or active from getting a second chain.
    if (usedImages_.GetImageState(view) != UsedImages::kRegistered)
        return false;
    return StartOpenChain(view, false, GuidString(), parameters);
}

bool ImageHost::OpenImageFromList(ImageUI* view, const GuidString& imageGuid) {
    if (usedImages_.GetImageState(view) != UsedImages::kRegistered)
        return false;
    // A negative row means that the server's list no longer has the image, so there is no screen
    // or version to open it with.
    const int row = activeImages_.FindRowByGuid(imageGuid);
    if (row < 0)
        return false;
    ImageParameters parameters;
    parameters.screenId = activeImages_.GetInt(row, activeImages_.ScreenIdColumn());
    parameters.version = activeImages_.GetInt(row, activeImages_.VersionColumn());
    return StartOpenChain(view, true, imageGuid, parameters);
}

// Sends without an owning view, so the command is not tied to any view's life; an image that is
// not in the list gets no request.
bool ImageHost::SendForListedImage(int32_t requestCode, const GuidString& imageGuid) {
    if (activeImages_.FindRowByGuid(imageGuid) < 0)
        return false;
    return (new SimpleImageCommand(nullptr, requestCode, imageGuid, 0, 0, nullptr, GetCommandKey()))->Execute();
}

bool ImageHost::DeleteImage(const GuidString& imageGuid) {
    return SendForListedImage(ImageRequestCode::DeleteImage, imageGuid);
}

bool ImageHost::SaveImage(const GuidString& imageGuid) {
    return SendForListedImage(ImageRequestCode::SaveImage, imageGuid);
}

bool ImageHost::CloseImage(ImageUI* view) {
    // Between a reconnection and its logon the server knows nobody to close the image for: the
    // restore after the logon finds the view gone.
    if (usedImages_.GetImageState(view) != UsedImages::kActive || !connection_ ||
        connection_->IsConnecting() || !connection_->IsConnected(connection_->GetConnectionId()) ||
        connection_->GetLinkStatus().GetState() != LinkStatus::kStateLoggedOn)
        return false;
    auto* close = new SimpleImageCommand(view, ImageRequestCode::CloseImage, view->GetImageGuid(), 0, 0,
                                         nullptr, GetCommandKey());
    if (!close->Execute())
        return false;
    // Set as soon as the request is out, without waiting for an answer. Until the list drops the
    // image, closing_ remembers that it is on its way out.
    usedImages_.SetImageState(view, UsedImages::kRegistered);
    ForgetClosed();
    closing_.push_back(view->GetImageGuid());
    return true;
}

// An image counts as closing for as long as the active list still shows it. With A and B closing
// and only B still listed, A is erased, so IsClosing gives false for A and true for B.
void ImageHost::ForgetClosed() {
    std::erase_if(closing_, [this](const GuidString& image) { return activeImages_.FindRowByGuid(image) < 0; });
}

bool ImageHost::IsClosing(const GuidString& imageGuid) {
    ForgetClosed();
    return std::find(closing_.begin(), closing_.end(), imageGuid) != closing_.end();
}

// True means that the view is not opening and the caller may go on. False means that the view is
// only marked: its registry entry stays until the running chain finds the mark and removes it.
bool ImageHost::ReleaseWhileOpening(ImageUI* view) {
    if (usedImages_.GetImageState(view) != UsedImages::kOpening)
        return true;
    usedImages_.MarkReleasedWhileOpening(view);
    return false;
}

// False leaves the entry to the opening chain. Otherwise the view is forgotten even if the close
// could not be sent. Removal comes last because CloseImage still reads and sets the view's state.
bool ImageHost::ReleaseImage(ImageUI* view) {
    const int state = usedImages_.GetImageState(view);
    if (state == UsedImages::kOpening)
        return ReleaseWhileOpening(view);
    if (state == UsedImages::kActive)
        CloseImage(view);
    if (connection_)
        connection_->CancelCommandsOf(view);
    usedImages_.RemoveImageUI(view);
    return true;
}

bool ImageHost::RequestFullUpdate(ImageUI* view, const GuidString& imageGuid) {
    if (usedImages_.GetImageState(view) != UsedImages::kActive)
        return false;
    return (new SimpleImageCommand(view, ImageRequestCode::RequestFullUpdate, imageGuid, 0, 0, nullptr,
                                   GetCommandKey()))
        ->Execute();
}

bool ImageHost::ManualUpdate(ImageUI* view, NetworkStream& values) {
    // Built before the state is checked, so that a refused update also has a command through which
    // the failure reaches the view.
    auto* command = new ManualUpdateCommand(view, values, GetCommandKey());
    if (usedImages_.GetImageState(view) == UsedImages::kActive)
        return command->Execute();
    // The view has cleared the change it wrote: dropping the command would lose the user's edit
    // without a word. It fails as an unsent one does, so the view says so and takes the server's
    // values back.
    command->SetState(AsyncCommandState::Failed);
    command->SetErrorCode(AsyncCommand::kSendFailedCode);
    command->SetErrorText(kImageNotOpenText);
    // Deletes the command.
    command->OnFailed(nullptr);
    return false;
}

bool ImageHost::ToggleOwnership(ImageUI*, bool) {
    return false;
}

void ImageHost::OnImageUpdate(MessageObject& message) {
    if (auto* update = dynamic_cast<ImageUpdateMessage*>(&message))
        usedImages_.OnImageUpdate(*update);
}

void ImageHost::OnImageStatus(MessageObject& message) {
    if (auto* status = dynamic_cast<ImageStatusMessage*>(&message))
        usedImages_.OnImageStatus(*status);
}

// Limits the images the server opens unasked with a sliding window. Times are added in order, so
// the oldest is in front and leaves once its age reaches the window: with 60000 ms, an open at
// 1000 stops counting at 61000. A dropped request is not recorded and so does not prolong the
// block.
void ImageHost::OnImageCreateRequest(const ImageCreateRecord& record) {
    const int64_t now = platform::GetClock().NowMs();
    while (!unaskedOpens_.empty() && now - unaskedOpens_.front() >= kUnaskedWindowMs)
        unaskedOpens_.pop_front();
    if (static_cast<int>(unaskedOpens_.size()) >= kMaxUnaskedImages) {
        KQ_LOG(LogId::Error, "Image create request dropped: the server asked to open screen " +
                                 std::to_string(record.value1) + " after " +
                                 std::to_string(kMaxUnaskedImages) +
                                 " images it opened within a minute without the user asking");
        return;
    }
    unaskedOpens_.push_back(now);
    // The record's first 16-bit field is the image parameter; its two numbers the screen and version.
    if (BaseViewManager* manager = ServerConnectionDirectory::FindViewManager(kApplicationServer))
        manager->OpenStockImage(static_cast<int32_t>(record.value1), static_cast<int32_t>(record.value2),
                                record.screenId, 0, true, record.text.c_str(), std::string());
}

void ImageHost::OnConnectionLost() {
    std::vector<ImageUI*> views;
    // The states combine as bits, so one call gathers views in any of the three. Working on a
    // separate vector keeps the loop intact if a view changes the registry; the states themselves
    // are not changed here.
    usedImages_.CollectImages(views, UsedImages::kRegistered | UsedImages::kOpening | UsedImages::kActive);
    for (ImageUI* view : views)
        view->MarkStaleAndResetSequence();
}

} // namespace TheTovrik
