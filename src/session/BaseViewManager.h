#pragma once

#include "net/GuidString.h"
#include "net/ServerKey.h"
#include "platform/Guarded.h"
#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

class CommandConnection;
class ImageUI;
class ServerImages;
class StringMapping;
class clsWorkspaceImageConfiguration;

// Per server key, the object through which the shell, the dialogs and the session open screens
// into views and through which views report that they go away or could not be opened. It keeps
// the images a workspace load or a restore could not open, for one report to the user. It never
// owns views. Window thread only.
class BaseViewManager {
public:
    static constexpr const char* kFailuresHeading = "The following Images could not be loaded\n on server %1:";
    static constexpr const char* kRestoreErrorLine = "Server Connection Restore Error";
    static constexpr const char* kMissingScreenFormat = "SID:%d:V%d";
    static constexpr const char* kDoesNotExist = " Does not exist.";

    struct FailedImage {
        std::string name;
        GuidString imageGuid;
        // Starts with its own separator.
        std::string reason;
    };
    struct ReCreatedImage {
        GuidString imageGuid;
        platform::Guarded<ImageUI> image;
    };

    explicit BaseViewManager(const ServerKey& key) : serverKey_(key) {}
    virtual ~BaseViewManager() = default;
    BaseViewManager(const BaseViewManager&) = delete;
    BaseViewManager& operator=(const BaseViewManager&) = delete;

    // A new image of a stock screen (version -1: its latest); the base opens nothing.
    virtual bool OpenStockImage(int, int, int, int, bool, const char*, const std::string&) { return false; }
    // Activates a view of the screen showing these values, or opens one.
    virtual bool OpenImageWithValues(int, int, const StringMapping&, bool) { return false; }
    virtual bool ActivateImageByGuid(const GuidString&, bool) { return false; }
    // Tells the user which images failed, then forgets them; the argument is not read.
    virtual void ReportRestoreFailures(int32_t unused);
    // The image host of the manager's server releases the view.
    virtual void ReleaseImage(ImageUI* view);
    // Opens a document and places the active image frame; false here, where there are none.
    virtual bool PlaceActiveImage(const std::string&, const platform::POINT&, const platform::SIZE&) {
        return false;
    }
    virtual bool OpenConfiguredImage(clsWorkspaceImageConfiguration*, int, bool) { return false; }
    virtual void DeleteImage(const GuidString& image);
    // Closes every view of the server's images, the last registered first.
    virtual void CollectUsedImages();
    // A view destroyed before its image opened.
    virtual void AddFailedImage(ImageUI* view);
    // The view is being destroyed and has left the registry by itself; nothing here.
    virtual void ForgetView(ImageUI*) {}
    virtual void AddReCreatedImage(ImageUI* view);

    const ServerKey& GetServerKey() const { return serverKey_; }
    const std::vector<FailedImage>& GetFailedImages() const { return failedImages_; }
    const std::vector<ReCreatedImage>& GetReCreatedImages() const { return reCreatedImages_; }

protected:
    ServerImages* GetImageHost() const;
    CommandConnection* GetServerConnection() const;
    void AppendFailedImage(FailedImage image) { failedImages_.push_back(std::move(image)); }

private:
    std::vector<FailedImage> failedImages_;
    std::vector<ReCreatedImage> reCreatedImages_;
    ServerKey serverKey_;
};

// The host name of the session's current server, empty without a session.
std::string ServerHostName(CommandConnection* connection);
// The text with its first "%1" replaced by the value.
std::string FillPlaceholder(std::string text, const std::string& value);

} // namespace TheTovrik
