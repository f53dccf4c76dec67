#pragma once

#include "dialogs/OpenImageServices.h"

namespace TheTovrik {

class BaseViewManager;
class ImageViewShell;

// The open-image dialog's view of the program: the image host and the view manager of the
// application's server, and the shell's windows for "shown here". Any of them may be missing
// (before the session exists); the dialog then shows nothing to open.
class ApplicationOpenImageServices final : public OpenImageServices {
public:
    ApplicationOpenImageServices(BaseViewManager* viewManager, ImageViewShell* shell)
        : viewManager_(viewManager), shell_(shell) {}

    StockList* GetStockImages() override;
    ActiveImages* GetActiveImages() override;
    ImageHost* GetImageHost() override;
    std::string GetLogonUserName() override;
    bool IsShownOnCurrentTab(const GuidString& image) override;
    bool IsImageUsed(const GuidString& image) override;
    void RefreshCaptions(const GuidString& image) override;
    bool OpenStockImage(int screenId, int version, int visibility) override;
    bool ActivateImageByGuid(const GuidString& image) override;
    bool DeleteImage(const GuidString& image) override;

private:
    BaseViewManager* viewManager_;
    ImageViewShell* shell_;
};

} // namespace TheTovrik
