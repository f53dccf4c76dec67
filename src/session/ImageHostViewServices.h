#pragma once

#include "views/ImageViewServices.h"

namespace TheTovrik {

class ServerImages;

// The image views' services over the image host of the application's server: its active image
// list, its requests and its registry of views. Without a host every request answers false.
// The shell derives from it for its message box and its view manager. Window thread only.
class ImageHostViewServices : public ImageViewServices {
public:
    // Null: the host filed under the application's server key in the connection directory.
    explicit ImageHostViewServices(ServerImages* host = nullptr) : host_(host) {}

    bool FindActiveImage(const GuidString& image, ActiveImageRow& row) override;
    bool FindStockImage(int32_t screenId, int32_t version, StockImageRow& row) override;
    std::string GetHostAbbreviation(const std::string& hostName) override;
    std::string GetUserName() override;
    bool RequestFullUpdate(ImageUI* view, const GuidString& image) override;
    bool ManualUpdate(ImageUI* view, NetworkStream& values) override;
    CommandOutcome GetOutcome(AsyncCommand* command) override;
    // Views are made by the shell: false here.
    bool OpenImageWithValues(int32_t, int32_t, const std::string&) override { return false; }
    bool OpenStockImage(int32_t, int32_t, const std::string&) override { return false; }
    // The platform's message box.
    void ShowMessage(const std::string& text, const std::string& caption, platform::Window* parent) override;
    bool AskYesNo(const std::string& text, const std::string& caption, platform::Window* parent) override;
    void ForgetImageUI(ImageUI* view) override;
    void DropImageUI(ImageUI* view) override;
    // Through the server's view manager, which may be restoring the views; the host without one.
    void ReleaseImage(ImageUI* view) override;
    // The server's view manager keeps it for its report.
    void AddFailedImage(ImageUI* view) override;

protected:
    ServerImages* Host() const;

private:
    ServerImages* host_;
};

} // namespace TheTovrik
