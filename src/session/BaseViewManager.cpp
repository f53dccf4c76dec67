/*
 * Finds the image host for the manager's server key anew on each use and passes releases,
 * deletions and bulk closing on to it; without a host these do nothing. Views add themselves to
 * two lists, failed and recreated images. The report turns the failures into one message box on
 * the server's connection and leaves both lists empty.
 */
#include "session/BaseViewManager.h"

#include "session/CommandConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImages.h"
#include "session/UsedImages.h"
#include "views/ImageUI.h"

namespace TheTovrik {

std::string ServerHostName(CommandConnection* connection) {
    std::string host;
    std::string urlString;
    int port = 0;
    if (connection)
        connection->GetServerAddress(host, urlString, port);
    return host;
}

// The inserted value is not scanned again, so a "%1" inside it stays as it is.
std::string FillPlaceholder(std::string text, const std::string& value) {
    const size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

ServerImages* BaseViewManager::GetImageHost() const {
    return ServerConnectionDirectory::FindImageHost(serverKey_);
}

CommandConnection* BaseViewManager::GetServerConnection() const {
    ServerImages* host = GetImageHost();
    return host ? host->GetCommandConnection() : nullptr;
}

void BaseViewManager::ReportRestoreFailures(int32_t) {
    // Dropped before the early return, so recreated images are forgotten even when nothing failed.
    reCreatedImages_.clear();
    if (failedImages_.empty())
        return;
    CommandConnection* connection = GetServerConnection();
    std::string text = FillPlaceholder(kFailuresHeading, ServerHostName(connection));
    // The reason brings its own separator: name "Sales" with reason ":\nNo access" adds
    // "\nSales:\nNo access".
    for (const FailedImage& image : failedImages_)
        text += "\n" + image.name + image.reason;
    text += "\n";
    text += kRestoreErrorLine;
    // Without a window the sink takes the box with its extra argument set.
    if (connection)
        connection->NotifyBox(text, 0, 1);
    // Cleared with or without a connection, so a failure is reported at most once.
    failedImages_.clear();
}

void BaseViewManager::ReleaseImage(ImageUI* view) {
    if (ServerImages* host = GetImageHost())
        host->ReleaseImage(view);
}

void BaseViewManager::DeleteImage(const GuidString& image) {
    if (ServerImages* host = GetImageHost())
        host->DeleteImage(image);
}

void BaseViewManager::CollectUsedImages() {
    ServerImages* host = GetImageHost();
    if (!host)
        return;
    std::vector<ImageUI*> views;
    host->GetUsedImages().CollectImages(views,
                                        UsedImages::kRegistered | UsedImages::kOpening | UsedImages::kActive);
    // Handles: a view that closes may take another with it.
    const std::vector<platform::Guarded<ImageUI>> closing(views.begin(), views.end());
    for (auto view = closing.rbegin(); view != closing.rend(); ++view) {
        // The handle is tested just before use, since closing an earlier view may have destroyed
        // this one.
        if (*view)
            (*view)->CloseView();
    }
}

void BaseViewManager::AddFailedImage(ImageUI* view) {
    // Everything is copied out now, because the report comes after the view is gone.
    failedImages_.push_back({view->GetTitle(), view->GetImageGuid(), ":\n" + view->GetFailureText()});
}

void BaseViewManager::AddReCreatedImage(ImageUI* view) {
    reCreatedImages_.push_back({view->GetImageGuid(), view});
}

} // namespace TheTovrik
