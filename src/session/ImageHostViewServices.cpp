/*
 * Serves the image views from one server host: each call that needs the host fetches it through
 * Host() and copes with a null result on its own, so views can call in before a session exists or
 * after it is gone. List lookups copy single cells into plain row structures, so a view never
 * holds on to the host's lists. Requests pass straight to the host, while releases and failed
 * images go to the view manager when there is one. Message boxes and command outcomes need no
 * host.
 */
#include "session/ImageHostViewServices.h"

#include "net/GuidString.h"
#include "platform/gui/MessageBox.h"
#include "session/AsyncCommand.h"
#include "session/BaseViewManager.h"
#include "session/ActiveImages.h"
#include "session/CommandConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImages.h"
#include "session/StockImages.h"
#include "session/UsedImages.h"

namespace TheTovrik {

// A host given to the constructor wins. Otherwise the directory is asked again on every call and
// nothing is cached, so a host filed or removed later is noticed at the next call. The result may
// be null.
ServerImages* ImageHostViewServices::Host() const {
    return host_ ? host_ : ServerConnectionDirectory::FindImageHost(ServerImages::kApplicationServer);
}

// Fills the row only when true is returned; on false the caller's row keeps its former contents.
bool ImageHostViewServices::FindActiveImage(const GuidString& image, ActiveImageRow& row) {
    ServerImages* host = Host();
    if (!host)
        return false;
    const ActiveImages& list = host->GetActiveImages();
    // A negative index means the image is not listed. The index is used at once and not stored, as
    // it is only a position in the list.
    const int found = list.FindRowByGuid(image);
    if (found < 0)
        return false;
    row.ownerName = list.GetString(found, list.OwnerNameColumn());
    row.version = list.GetInt(found, list.VersionColumn());
    row.information = list.GetString(found, list.InformationColumn());
    row.instanceId = list.GetInt(found, list.InstanceIdColumn());
    row.hostAbbreviation = list.GetString(found, list.HostAbbreviationColumn());
    return true;
}

bool ImageHostViewServices::FindStockImage(int32_t screenId, int32_t version, StockImageRow& row) {
    ServerImages* host = Host();
    if (!host)
        return false;
    const StockImages& list = host->GetStockImages();
    // The screen id and the version together pick the row, so another version of the same screen
    // does not count as a match.
    const int found = list.FindRowBySidVersion(screenId, version);
    if (found < 0)
        return false;
    row.screenName = list.GetString(found, list.ScreenNameColumn());
    row.userRights = list.GetInt(found, list.UserRightsColumn());
    return true;
}

// Without a host the full name comes back unchanged, so the caller still has something to show.
std::string ImageHostViewServices::GetHostAbbreviation(const std::string& hostName) {
    ServerImages* host = Host();
    return host ? host->GetActiveImages().GetHostAbbreviation(hostName) : hostName;
}

std::string ImageHostViewServices::GetUserName() {
    ServerImages* host = Host();
    // The host can exist without a command connection, so both are checked before the name is
    // read; if either is null the name is empty.
    CommandConnection* connection = host ? host->GetCommandConnection() : nullptr;
    return connection ? connection->GetUserName() : std::string();
}

bool ImageHostViewServices::RequestFullUpdate(ImageUI* view, const GuidString& image) {
    ServerImages* host = Host();
    return host && host->RequestFullUpdate(view, image);
}

bool ImageHostViewServices::ManualUpdate(ImageUI* view, NetworkStream& values) {
    ServerImages* host = Host();
    return host && host->ManualUpdate(view, values);
}

ImageViewServices::CommandOutcome ImageHostViewServices::GetOutcome(AsyncCommand* command) {
    // A null command gives a default outcome instead of a state read from it.
    if (!command)
        return {};
    return {static_cast<int32_t>(command->GetState()), command->GetErrorText()};
}

void ImageHostViewServices::ShowMessage(const std::string& text, const std::string& caption,
                                        platform::Window* parent) {
    platform::MessageBox(parent, text, caption, platform::MB_OK);
}

bool ImageHostViewServices::AskYesNo(const std::string& text, const std::string& caption,
                                     platform::Window* parent) {
    // Any answer other than Yes counts as no.
    return platform::MessageBox(parent, text, caption, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
           platform::IDYES;
}

// Touches the registry alone; unlike DropImageUI it leaves the view's pending commands and the
// view manager as they are.
void ImageHostViewServices::ForgetImageUI(ImageUI* view) {
    if (ServerImages* host = Host())
        host->GetUsedImages().ForgetImageUI(view);
}

void ImageHostViewServices::DropImageUI(ImageUI* view) {
    ServerImages* host = Host();
    if (!host)
        return;
    // A restore must not wait for a view that is gone.
    if (BaseViewManager* manager = ServerConnectionDirectory::FindViewManager(ServerImages::kApplicationServer))
        manager->ForgetView(view);
    // A pending command such as ManualUpdateCommand calls its owner when it finishes, so the
    // view's commands are cancelled before the view leaves the registry.
    if (CommandConnection* connection = host->GetCommandConnection())
        connection->CancelCommandsOf(view);
    host->GetUsedImages().RemoveImageUI(view);
}

void ImageHostViewServices::ReleaseImage(ImageUI* view) {
    if (BaseViewManager* manager = ServerConnectionDirectory::FindViewManager(ServerImages::kApplicationServer))
        manager->ReleaseImage(view);
    else if (ServerImages* host = Host())
        host->ReleaseImage(view);
}

void ImageHostViewServices::AddFailedImage(ImageUI* view) {
    // Without a view manager the failure is recorded nowhere.
    if (BaseViewManager* manager = ServerConnectionDirectory::FindViewManager(ServerImages::kApplicationServer))
        manager->AddFailedImage(view);
}

} // namespace TheTovrik
