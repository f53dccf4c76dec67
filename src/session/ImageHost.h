#pragma once

#include "net/ConnectionId.h"
#include "net/GuidString.h"
#include "net/ServerKey.h"
#include "session/ActiveImages.h"
#include "session/ServerImageSink.h"
#include "session/ServerImages.h"
#include "session/StockImages.h"
#include "session/UsedImages.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace TheTovrik {

class ConnectionNotifySink;
class GuidString;
class ImageUI;
class NetworkStream;
class ServerConnection;
class SessionWindow;
struct ImageParameters;

// The workstation's handle on one server: owns its session and the registry of the views that
// show its images, and offers the views one operation per thing they can ask of an image. Window
// thread only.
class ImageHost : public ServerImages, public ServerImageSink {
public:
    // What the server may open without the user asking: so many images within a minute; create
    // requests beyond that are dropped with a log line.
    static constexpr int kMaxUnaskedImages = 16;
    static constexpr int64_t kUnaskedWindowMs = 60000;
    // Why an edit made while its image is not open at the server (a restore reopening it) failed.
    static constexpr const char* kImageNotOpenText =
        "The screen is not open at the server: the change was not sent";

    ImageHost();
    ~ImageHost() override;

    // The session to the server; the window receives what it posts.
    virtual ServerConnection* CreateConnection(SessionWindow* window, ConnectionNotifySink* sink);
    // Drops the pending commands without an owner, then the session.
    virtual void DestroyConnection();
    void OpenImage(ImageUI* view, const GuidString& imageGuid, const ImageParameters& parameters) override;
    bool AddImageUI(ImageUI* view) override;
    bool ReleaseImage(ImageUI* view) override;
    bool OpenNewImage(ImageUI* view, const ImageParameters& parameters) override;
    bool OpenImageFromList(ImageUI* view, const GuidString& imageGuid) override;
    bool DeleteImage(const GuidString& imageGuid) override;
    bool SaveImage(const GuidString& imageGuid) override;
    bool CloseImage(ImageUI* view) override;
    bool IsClosing(const GuidString& imageGuid) override;
    bool ReleaseWhileOpening(ImageUI* view) override;
    bool RequestFullUpdate(ImageUI* view, const GuidString& imageGuid) override;
    // An image not open at the server takes no edit: the view is told as of an update that failed.
    bool ManualUpdate(ImageUI* view, NetworkStream& values) override;
    // Ownership is the application's host's to toggle: false here.
    bool ToggleOwnership(ImageUI* view, bool force) override;

    void OnImageUpdate(MessageObject& message) override;
    void OnImageStatus(MessageObject& message) override;
    // The server's view manager opens the screen the server asks for.
    void OnImageCreateRequest(const ImageCreateRecord& record) override;
    void OnConnectionLost() override;
    void SetConnectionId(ConnectionId id) override { connectionId_ = id; }

    ServerConnection* GetConnection() const { return connection_.get(); }
    CommandConnection* GetCommandConnection() const override;
    UsedImages& GetUsedImages() override { return usedImages_; }
    ActiveImages& GetActiveImages() override { return activeImages_; }
    StockImages& GetStockImages() override { return stockImages_; }
    ServerKey GetCommandKey() const override;

private:
    // "Delete Image" or "Save Image" of an image the active list holds.
    bool SendForListedImage(int32_t requestCode, const GuidString& imageGuid);
    bool StartOpenChain(ImageUI* view, bool openExisting, const GuidString& imageGuid,
                        const ImageParameters& parameters);
    // Lets go of the closed images the active list no longer holds.
    void ForgetClosed();

    std::unique_ptr<ServerConnection> connection_;
    UsedImages usedImages_;
    ActiveImages activeImages_;
    StockImages stockImages_;
    ActiveImagesListUpdateNotification activeImagesListener_{activeImages_, usedImages_};
    ConnectionId connectionId_;
    // The images the program asked the server to close, until the active list lets them go.
    std::vector<GuidString> closing_;
    // When the images the server opened in the last window were asked for, oldest first.
    std::deque<int64_t> unaskedOpens_;
};

} // namespace TheTovrik
