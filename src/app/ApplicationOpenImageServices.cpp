/*
 * Answers a dialog's questions about images by passing them to the default server's image host,
 * the view manager or the shell. The host is looked up afresh on each call and not kept, while the
 * manager and shell are plain pointers given at construction. Whichever is missing, the answer is
 * null, empty or false, so callers need no check of their own first.
 */
#include "app/ApplicationOpenImageServices.h"

#include "app/BaseApp.h"
#include "app/ImageViewShell.h"
#include "app/TovrikViewManager.h"
#include "session/ActiveImages.h"
#include "session/CommandConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImages.h"
#include "session/StockImages.h"
#include "session/UsedImages.h"

namespace TheTovrik {

ServerImages* ApplicationOpenImageServices::GetImageHost() {
    return ServerConnectionDirectory::FindImageHost(BaseApp::kDefaultServer);
}

OpenImageServices::StockList* ApplicationOpenImageServices::GetStockImages() {
    ServerImages* host = GetImageHost();
    return host ? &host->GetStockImages() : nullptr;
}

ActiveImages* ApplicationOpenImageServices::GetActiveImages() {
    ServerImages* host = GetImageHost();
    return host ? &host->GetActiveImages() : nullptr;
}

// Host and connection can be missing separately; either way the name is empty.
std::string ApplicationOpenImageServices::GetLogonUserName() {
    ServerImages* host = GetImageHost();
    CommandConnection* connection = host ? host->GetCommandConnection() : nullptr;
    return connection ? connection->GetUserName() : std::string();
}

// Asks the shell for a window of this image; without a shell the image counts as not shown.
bool ApplicationOpenImageServices::IsShownOnCurrentTab(const GuidString& image) {
    return shell_ && shell_->FindWindowByImageGuid(image) != nullptr;
}

bool ApplicationOpenImageServices::IsImageUsed(const GuidString& image) {
    ServerImages* host = GetImageHost();
    return host && host->GetUsedImages().HasImageGuid(image);
}

void ApplicationOpenImageServices::RefreshCaptions(const GuidString& image) {
    if (ServerImages* host = GetImageHost())
        host->GetUsedImages().RefreshCaptions(image);
}

bool ApplicationOpenImageServices::OpenStockImage(int screenId, int version, int visibility) {
    return viewManager_ && viewManager_->OpenStockImage(screenId, version, 0, visibility, true, nullptr, "");
}

bool ApplicationOpenImageServices::ActivateImageByGuid(const GuidString& image) {
    return viewManager_ && viewManager_->ActivateImageByGuid(image, true);
}

bool ApplicationOpenImageServices::DeleteImage(const GuidString& image) {
    if (!viewManager_)
        return false;
    viewManager_->DeleteImage(image);
    // True means only that a manager was there to take the request, not that the image is gone.
    return true;
}

} // namespace TheTovrik
