#pragma once

#include "net/ServerKey.h"

namespace TheTovrik {

class ActiveImages;
class CommandConnection;
class GuidString;
class ImageUI;
class NetworkStream;
class StockImages;
class UsedImages;
struct ImageParameters;

// The images of one server as its commands, view managers and restore reach them: the image
// lists, the registry of the views that show them and one operation per thing a view can ask of
// an image. ImageHost is the real one; the directory hands it out as this, so that what the host
// makes and runs need not know the host. Every operation answers false when its precondition
// fails and does nothing then. Window thread only.
class ServerImages {
public:
    // The key of the ownership requests.
    static constexpr ServerKey kApplicationServer{1, 0};

    ServerImages() = default;
    virtual ~ServerImages() = default;
    ServerImages(const ServerImages&) = delete;
    ServerImages& operator=(const ServerImages&) = delete;

    // Creates a new image for the view from the screen (the given GUID stands until the server's).
    virtual void OpenImage(ImageUI* view, const GuidString& imageGuid, const ImageParameters& parameters) = 0;
    virtual bool AddImageUI(ImageUI* view) = 0;
    // True when the view is gone from the registry; false while its image is still opening (the
    // open chain then closes the image and removes the view).
    virtual bool ReleaseImage(ImageUI* view) = 0;
    // A registered view: loads the definition and creates an image with a new GUID.
    virtual bool OpenNewImage(ImageUI* view, const ImageParameters& parameters) = 0;
    // A registered view of an image in the active list: opens that running image.
    virtual bool OpenImageFromList(ImageUI* view, const GuidString& imageGuid) = 0;
    // An image in the active list: "Delete Image", without an owner.
    virtual bool DeleteImage(const GuidString& imageGuid) = 0;
    // An image in the active list: "Save Image", without an owner.
    virtual bool SaveImage(const GuidString& imageGuid) = 0;
    // An active view, while connected: "Close Image".
    virtual bool CloseImage(ImageUI* view) = 0;
    // The program has asked the server to close the image, which the active list may still hold:
    // it is no image to open again.
    virtual bool IsClosing(const GuidString& imageGuid) = 0;
    // An opening view goes to the released set: false. Any other: true.
    virtual bool ReleaseWhileOpening(ImageUI* view) = 0;
    // An active view: "Request Full Update" for the image.
    virtual bool RequestFullUpdate(ImageUI* view, const GuidString& imageGuid) = 0;
    // An active view: the values the user changed.
    virtual bool ManualUpdate(ImageUI* view, NetworkStream& values) = 0;
    // Takes or gives up the ownership of the view's image; false where the host does not own.
    virtual bool ToggleOwnership(ImageUI* view, bool force) = 0;

    virtual UsedImages& GetUsedImages() = 0;
    virtual ActiveImages& GetActiveImages() = 0;
    virtual StockImages& GetStockImages() = 0;
    // The key of the commands: the session's current connection.
    virtual ServerKey GetCommandKey() const = 0;
    // The session to the server; null without one.
    virtual CommandConnection* GetCommandConnection() const = 0;
};

} // namespace TheTovrik
