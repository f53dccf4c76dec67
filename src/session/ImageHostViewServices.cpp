#include "session/ImageHostViewServices.h"

#include "net/GuidString.h"
#include "platform/gui/MessageBox.h"
#include "session/AsyncCommand.h"
#include "session/BaseViewManager.h"
#include "session/ImageHost.h"
#include "session/ServerConnection.h"
#include "session/ServerConnectionDirectory.h"

namespace TheTovrik {

ImageHost* ImageHostViewServices::Host() const {
    return host_ ? host_ : ServerConnectionDirectory::FindImageHost(ImageHost::kApplicationServer);
}

bool ImageHostViewServices::FindActiveImage(const GuidString& image, ActiveImageRow& row) {
    ImageHost* host = Host();
    if (!host)
        return false;
    const ActiveImages& list = host->GetActiveImages();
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
    ImageHost* host = Host();
    if (!host)
        return false;
    const StockImages& list = host->GetStockImages();
    const int found = list.FindRowBySidVersion(screenId, version);
    if (found < 0)
        return false;
    row.screenName = list.GetString(found, list.ScreenNameColumn());
    row.userRights = list.GetInt(found, list.UserRightsColumn());
    return true;
}

std::string ImageHostViewServices::GetHostAbbreviation(const std::string& hostName) {
    ImageHost* host = Host();
    return host ? host->GetActiveImages().GetHostAbbreviation(hostName) : hostName;
}

std::string ImageHostViewServices::GetUserName() {
    ImageHost* host = Host();
    ServerConnection* connection = host ? host->GetConnection() : nullptr;
    return connection ? connection->GetUserName() : std::string();
}

bool ImageHostViewServices::RequestFullUpdate(ImageUI* view, const GuidString& image) {
    ImageHost* host = Host();
    return host && host->RequestFullUpdate(view, image);
}

bool ImageHostViewServices::ManualUpdate(ImageUI* view, NetworkStream& values) {
    ImageHost* host = Host();
    return host && host->ManualUpdate(view, values);
}

ImageViewServices::CommandOutcome ImageHostViewServices::GetOutcome(AsyncCommand* command) {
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
    return platform::MessageBox(parent, text, caption, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
           platform::IDYES;
}

void ImageHostViewServices::ForgetImageUI(ImageUI* view) {
    if (ImageHost* host = Host())
        host->GetUsedImages().ForgetImageUI(view);
}

void ImageHostViewServices::DropImageUI(ImageUI* view) {
    ImageHost* host = Host();
    if (!host)
        return;
    // A restore must not wait for a view that is gone.
    if (BaseViewManager* manager = ServerConnectionDirectory::FindViewManager(ImageHost::kApplicationServer))
        manager->ForgetView(view);
    if (ServerConnection* connection = host->GetConnection())
        connection->CancelCommandsOf(view);
    host->GetUsedImages().RemoveImageUI(view);
}

void ImageHostViewServices::ReleaseImage(ImageUI* view) {
    if (BaseViewManager* manager = ServerConnectionDirectory::FindViewManager(ImageHost::kApplicationServer))
        manager->ReleaseImage(view);
    else if (ImageHost* host = Host())
        host->ReleaseImage(view);
}

void ImageHostViewServices::AddFailedImage(ImageUI* view) {
    if (BaseViewManager* manager = ServerConnectionDirectory::FindViewManager(ImageHost::kApplicationServer))
        manager->AddFailedImage(view);
}

} // namespace TheTovrik
