#pragma once

#include "session/BaseViewManager.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

class ImageViewShell;
class ServerImages;

// The application's view manager: opens screens of the server's stock list into new image views,
// brings up running images, and opens or restores the images of a workspace. The views come from
// the shell's document templates. Window thread only.
class TovrikViewManager : public BaseViewManager {
public:
    // "User Rights" bits that become the frame's Lock Image options.
    static constexpr int32_t kLockableRight = 0x100;
    static constexpr int32_t kForceLockRight = 0x200;
    // "Server Flags" of a stock screen whose images are opened, never re-created, from a workspace.
    static constexpr int32_t kOpenOnlyFlag = 0x2;
    // Request flags of an image opened with preset values.
    static constexpr int kValuesRequestFlags = 2;

    explicit TovrikViewManager(ImageViewShell& shell);

    bool OpenStockImage(int screenId, int version, int firstParameter, int requestFlags, bool show,
                        const char* name, const std::string& values) override;
    bool OpenImageWithValues(int screenId, int version, const StringMapping& values, bool show) override;
    bool ActivateImageByGuid(const GuidString& image, bool show) override;
    bool OpenConfiguredImage(clsWorkspaceImageConfiguration* configuration, int tab, bool restore) override;
    // Opens the document through the application and places the frame it made; false, with
    // nothing moved, when the document could not be opened.
    bool PlaceActiveImage(const std::string& path, const platform::POINT& position,
                          const platform::SIZE& size) override;

    // The document and view of a new image of a stock screen; null when the screen is not offered
    // or no template makes a view.
    ImageUI* FindImageDocument(int screenId, int version, bool show);
    void AddMissingImage(clsWorkspaceImageConfiguration* configuration);

    // The name of an image opened without one.
    void SetDefaultImageName(std::string name) { defaultImageName_ = std::move(name); }
    // A workspace load took an image from a shared-image entry of older workspace data.
    void SetSharedImageUsed(bool used) { sharedImageUsed_ = used; }
    bool IsSharedImageUsed() const { return sharedImageUsed_; }

private:
    // Version -1 becomes the latest offered; the life-cycle flags of that stock row, 0 without one.
    int32_t SettleVersion(ServerImages& host, int screenId, int& version);
    // Hidden, hide-on-close as the life cycle says, in the current tab and registered.
    void PrepareView(ServerImages& host, ImageUI* view, int32_t lifeCycle);
    // False, with the view closed, when the open did not start.
    bool StartOrClose(ServerImages& host, ImageUI* view, bool started);

    ImageViewShell& shell_;
    std::string defaultImageName_;
    bool sharedImageUsed_ = false;
};

} // namespace TheTovrik
