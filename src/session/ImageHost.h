#pragma once

#include "net/ConnectionId.h"
#include "net/ServerKey.h"
#include "session/ActiveImages.h"
#include "session/ServerImageSink.h"
#include "session/StockImages.h"
#include "session/UsedImages.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace TheTovrik {

class ConnectionNotifySink;
class GuidString;
class ImageUI;
class NetworkStream;
class ServerConnection;
class SessionWindow;
struct ImageParameters;

// The workstation's handle on one server: owns its session and the registry of the views that
// show its images, and offers the views one operation per thing they can ask of an image. Every
// operation answers false when its precondition fails and does nothing then. Window thread only.
class ImageHost : public ServerImageSink {
public:
    // The key of the ownership requests.
    static constexpr ServerKey kApplicationServer{1, 0};
    // What the server may open without the user asking: so many images within a minute; create
    // requests beyond that are dropped with a log line.
    static constexpr int kMaxUnaskedImages = 16;
    static constexpr int64_t kUnaskedWindowMs = 60000;

    ImageHost();
    ~ImageHost() override;
    ImageHost(const ImageHost&) = delete;
    ImageHost& operator=(const ImageHost&) = delete;

    // The session to the server; the window receives what it posts.
    virtual ServerConnection* CreateConnection(SessionWindow* window, ConnectionNotifySink* sink);
    // Drops the pending commands without an owner, then the session.
    virtual void DestroyConnection();
    // Creates a new image for the view from the screen (the given GUID stands until the server's).
    virtual void OpenImage(ImageUI* view, const GuidString& imageGuid, const ImageParameters& parameters);
    virtual bool AddImageUI(ImageUI* view);
    // True when the view is gone from the registry; false while its image is still opening (the
    // open chain then closes the image and removes the view).
    virtual bool ReleaseImage(ImageUI* view);
    // A registered view: loads the definition and creates an image with a new GUID.
    virtual bool OpenNewImage(ImageUI* view, const ImageParameters& parameters);
    // A registered view of an image in the active list: opens that running image.
    virtual bool OpenImageFromList(ImageUI* view, const GuidString& imageGuid);
    // An image in the active list: "Delete Image", without an owner.
    virtual bool DeleteImage(const GuidString& imageGuid);
    // An image in the active list: "Save Image", without an owner.
    virtual bool SaveImage(const GuidString& imageGuid);
    // An active view, while connected: "Close Image".
    virtual bool CloseImage(ImageUI* view);
    // An opening view goes to the released set: false. Any other: true.
    virtual bool ReleaseWhileOpening(ImageUI* view);
    // An active view: "Request Full Update" for the image.
    virtual bool RequestFullUpdate(ImageUI* view, const GuidString& imageGuid);
    // An active view: the values the user changed.
    virtual bool ManualUpdate(ImageUI* view, NetworkStream& values);
    // Ownership is the application's host's to toggle: false here.
    virtual bool ToggleOwnership(ImageUI* view, bool force);

    void OnImageUpdate(MessageObject& message) override;
    void OnImageStatus(MessageObject& message) override;
    // The server's view manager opens the screen the server asks for.
    void OnImageCreateRequest(const ImageCreateRecord& record) override;
    void OnConnectionLost() override;
    void SetConnectionId(ConnectionId id) override { connectionId_ = id; }

    ServerConnection* GetConnection() const { return connection_.get(); }
    UsedImages& GetUsedImages() { return usedImages_; }
    ActiveImages& GetActiveImages() { return activeImages_; }
    StockImages& GetStockImages() { return stockImages_; }
    // The key of the host's commands: its session's current connection.
    ServerKey GetCommandKey() const;

private:
    // "Delete Image" or "Save Image" of an image the active list holds.
    bool SendForListedImage(int32_t requestCode, const GuidString& imageGuid);
    bool StartOpenChain(ImageUI* view, bool openExisting, const GuidString& imageGuid,
                        const ImageParameters& parameters);

    std::unique_ptr<ServerConnection> connection_;
    UsedImages usedImages_;
    ActiveImages activeImages_;
    StockImages stockImages_;
    ActiveImagesListUpdateNotification activeImagesListener_{activeImages_, usedImages_};
    ConnectionId connectionId_;
    // When the images the server opened in the last window were asked for, oldest first.
    std::deque<int64_t> unaskedOpens_;
};

} // namespace TheTovrik
