#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

class AsyncCommand;
class GuidString;
class ImageUI;
class NetworkStream;

namespace platform {
class Window;
}

// What an image view asks of the server side of the application's server: the rows of its image
// lists, the image host's requests, the outcome of a finished command, the program's message box
// and the bookkeeping of a closing view. One implementation serves the process; the application
// installs it at start-up. Window thread only.
class ImageViewServices {
public:
    // The cells of an image's "ActiveImages" row that a view reads.
    struct ActiveImageRow {
        std::string ownerName;
        int32_t version = 0;
        std::string information;
        int32_t instanceId = 0;
        std::string hostAbbreviation;
    };
    // The cells of a screen's "StockImages" row that a view reads.
    struct StockImageRow {
        std::string screenName;
        int32_t userRights = 0;
    };
    // A finished command: its state (AsyncCommandState) and error text.
    struct CommandOutcome {
        int32_t state = 0;
        std::string errorText;
    };

    ImageViewServices() = default;
    virtual ~ImageViewServices() = default;
    ImageViewServices(const ImageViewServices&) = delete;
    ImageViewServices& operator=(const ImageViewServices&) = delete;

    virtual bool FindActiveImage(const GuidString& image, ActiveImageRow& row) = 0;
    virtual bool FindStockImage(int32_t screenId, int32_t version, StockImageRow& row) = 0;
    virtual std::string GetHostAbbreviation(const std::string& hostName) = 0;
    // The user logged on to the application's server.
    virtual std::string GetUserName() = 0;

    virtual bool RequestFullUpdate(ImageUI* view, const GuidString& image) = 0;
    virtual bool ManualUpdate(ImageUI* view, NetworkStream& values) = 0;
    virtual CommandOutcome GetOutcome(AsyncCommand* command) = 0;

    // A view of the screen whose fields match the values ("Name=1|Other=2") is opened or
    // activated; false when none could be.
    virtual bool OpenImageWithValues(int32_t screenId, int32_t version, const std::string& values) = 0;
    // A new image of the screen, its fields set from the values; false when it could not be made.
    virtual bool OpenStockImage(int32_t screenId, int32_t version, const std::string& values) = 0;

    // A modal message box of the program; texts are shown as they stand, never as markup.
    virtual void ShowMessage(const std::string& text, const std::string& caption, platform::Window* parent) = 0;
    // A question in the program's message box with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption, platform::Window* parent) = 0;

    // A closing view: leaves the restore list.
    virtual void ForgetImageUI(ImageUI* view) = 0;
    // A closing view whose open never finished: its pending requests go and it leaves the registry.
    virtual void DropImageUI(ImageUI* view) = 0;
    // A closing view of a live image: the image is closed on the server.
    virtual void ReleaseImage(ImageUI* view) = 0;
    // A view that closed before its workspace configuration could be applied.
    virtual void AddFailedImage(ImageUI* view) = 0;

    // Null while none is installed.
    static ImageViewServices* Get();
    // The caller keeps it alive while installed; null uninstalls.
    static void Install(ImageViewServices* services);
};

} // namespace TheTovrik
