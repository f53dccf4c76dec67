#pragma once

#include "dialogs/OpenImageServices.h"

namespace TheTovrik {

class ImageViewShell;
class TovrikViewManager;

// The open-image dialog's view of the program: the image host of the application's server, the
// application's own view manager and the shell's windows for "shown here". The manager is the
// application's, which outlives every dialog, never a restore's, which ends with its restore while
// a dialog opened during it may still be up. Any of them may be missing (before the session
// exists); the dialog then shows nothing to open.
class ApplicationOpenImageServices final : public OpenImageServices {
public:
    ApplicationOpenImageServices(TovrikViewManager* viewManager, ImageViewShell* shell)
        : viewManager_(viewManager), shell_(shell) {}

    StockList* GetStockImages() override;
    ActiveImages* GetActiveImages() override;
    ServerImages* GetImageHost() override;
    std::string GetLogonUserName() override;
    bool IsShownOnCurrentTab(const GuidString& image) override;
    bool IsImageUsed(const GuidString& image) override;
    void RefreshCaptions(const GuidString& image) override;
    bool OpenStockImage(int screenId, int version, int visibility) override;
    bool ActivateImageByGuid(const GuidString& image) override;
    bool DeleteImage(const GuidString& image) override;

private:
    TovrikViewManager* viewManager_;
    ImageViewShell* shell_;
};

} // namespace TheTovrik
