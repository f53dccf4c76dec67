#pragma once

#include "platform/Guarded.h"
#include "platform/Guid.h"

#include <string>

namespace TheTovrik {

class AsyncCommand;
class FieldList;
class GuidString;
class ImageUpdateMessage;
class KQInterface;
class NetworkStream;

// The interface through which the server side of the client (command chains, the used-image
// registry, the image host, the view managers) talks to a window that shows an image: which
// server image it shows, its screen definition and live updates, the progress of its requests,
// and its identity, flags and texts. The image view and the image preview implement it. The
// order of the operations is fixed; two reserved slots keep it. Whoever keeps one it does not own
// holds it through a platform::Guarded handle (virtual base: a window that is also guarded
// elsewhere keeps one life token).
class ImageUI : public virtual platform::GuardedTarget {
public:
    // Request rows and the interface-load display.
    static constexpr int kStatusPending = 0;
    static constexpr int kStatusInProgress = 1;
    static constexpr int kStatusSucceeded = 2;
    static constexpr int kStatusFailed = 3;
    static constexpr int kStatusRetrying = 4;
    // Request flags: the reply is to carry the screen's interface file.
    static constexpr int kWantsInterfaceFile = 0x8;
    static constexpr int kInterfaceFileRequest = 0x10008;

    virtual ~ImageUI() = default;

    // Builds the image's fields from the definition and the cached field list; a null definition
    // only drops the current ones.
    virtual void SetScreenDefinition(const KQInterface* definition, const FieldList* fields) = 0;
    // The server image the view shows.
    virtual void SetImage(int screenId, const platform::GUID* imageGuid) = 0;
    // The information text.
    virtual void SetText(const char* text) = 0;
    // Rebuilds the caption from the server's image lists.
    virtual void RefreshCaption() = 0;
    virtual void SetImageGuid(const platform::GUID* imageGuid) = 0;
    // Why the open failed.
    virtual void SetFailureText(std::string text) = 0;
    virtual int GetScreenId() = 0;
    // Short name of the image for lists and messages.
    virtual std::string GetImageName() = 0;
    virtual const char* GetText() = 0;
    // The identity every routing uses; must not change while the image is active.
    virtual const GuidString& GetImageGuid() = 0;
    virtual std::string GetTitle() = 0;
    virtual std::string GetFailureText() = 0;
    // The owner of the image may have changed.
    virtual void OnOwnerChanged(const GuidString& image) = 0;
    // Writes the values of the fields that differ from the screen definition; false on failure.
    virtual bool WriteChangedFields(NetworkStream& values) = 0;
    virtual void OnIncrementalUpdate(ImageUpdateMessage* update) = 0;
    virtual void OnFullUpdate(ImageUpdateMessage* update) = 0;
    // "ImageStale" (true) or "ImageRevived" (false).
    virtual void SetStale(bool stale) = 0;
    virtual bool IsStale() = 0;
    // A manual update has finished.
    virtual void OnUpdateRequestDone(AsyncCommand* command) = 0;
    // The image has gone on the server or could not be opened: the window closes.
    virtual void CloseView() = 0;
    // Owned by another user.
    virtual void SetLocked(bool locked) = 0;
    // Owned by this user.
    virtual void SetOwned(bool owned) = 0;
    virtual bool IsLocked() = 0;
    virtual bool IsOwned() = 0;
    // "Take Ownership" requests in flight, one up or down.
    virtual void CountOwnershipRequest(bool up) = 0;
    virtual int GetOwnershipRequestCount() = 0;
    // "Release Ownership" requests in flight, one up or down.
    virtual void CountReleaseRequest(bool up) = 0;
    virtual int GetReleaseRequestCount() = 0;
    // A status list of count requests in place of the image.
    virtual void ShowRequestStatus(int count) = 0;
    // Rows from 0.
    virtual void SetRequestName(int row, const char* name) = 0;
    // Status of one request row (kStatusPending ... kStatusRetrying); message may be null.
    virtual void SetRequestStatus(int row, int status, const char* message) = 0;
    // All requests are done; result is a command state (2 succeeded).
    virtual void EndRequestStatus(int result, const char* message) = 0;
    virtual void OnReleaseOwnershipDone(AsyncCommand* command) = 0;
    virtual void OnTakeOwnershipDone(AsyncCommand* command) = 0;
    // The fields hold server values.
    virtual bool IsUpToDate() = 0;
    // Flags of the Create and Open Image requests.
    virtual void SetRequestFlags(int flags) = 0;
    virtual int GetRequestFlags() = 0;
    // A "Request InterfaceFile" the implementation sent for itself has finished.
    virtual void OnInterfaceFileRequestDone(AsyncCommand* command) = 0;
    // The screen's interface file is being fetched.
    virtual void ShowInterfaceLoadStatus() = 0;
    virtual void EndInterfaceLoadStatus(bool succeeded) = 0;
    // The server answered "Result Pending".
    virtual void ShowPendingTitle(int instance, std::string hostName) = 0;
    virtual bool IsStatusShown() = 0;
    virtual void SetStatusShown(bool shown) = 0;
    virtual void SetVersion(int version) = 0;
    virtual int GetVersion() = 0;
    virtual void Reserved46(int) {}
    // The next update starts a new sequence and the frame shows the stale mark.
    virtual void MarkStaleAndResetSequence() = 0;
    virtual void ClearStaleMark() = 0;
    // The frame hides instead of closing.
    virtual void SetHideOnClose(bool hide) = 0;
    virtual void Reserved50() {}
};

} // namespace TheTovrik
