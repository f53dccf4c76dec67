#pragma once

#include "net/GuidString.h"
#include "platform/Guarded.h"
#include "platform/gui/KQTimer.h"
#include "views/BaseView.h"
#include "views/ImageUI.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

class FieldNetworkIOPeerList;
class FieldViewActionPeerList;
class ImageViewFrame;
class ImageViewServices;
class KQInterface;
class StringMapping;
class ViewActionList;

// The view base of image windows: the field-list view joined with the interface through which
// the server side talks to the window. Gives every slot a plain behaviour; the image view
// overrides nearly all of them. Keeps the image's fields, their view actions, network peers and
// definition copy, whether they are displayed or parked behind a status list. GUI thread only.
class BaseImageView : public BaseView, public ImageUI {
public:
    // Field ids and geometry of the status lists shown in place of the image.
    static constexpr int32_t kStatusTitleField = 100;
    static constexpr int32_t kStatusListField = 200;
    static constexpr int32_t kStatusMessageField = 300;
    static constexpr int32_t kStatusButtonField = 400;
    static constexpr int kStatusNameX = 10;
    static constexpr int kStatusNameWidth = 305;
    static constexpr int kStatusValueX = 320;
    static constexpr int kStatusValueWidth = 100;
    static constexpr int kStatusRowHeight = 16;
    static constexpr int kStatusFooterHeight = 22;
    static constexpr int kStatusRowStep = 20;
    static constexpr const char* kInterfaceLoadTitle = "Loading Interface File Status";
    static constexpr const char* kInterfaceLoadItems = "Pending|Succeeded|Failed";
    static constexpr const char* kRequestItems = "Pending|In Progress|Succeeded|Failed|Retrying";
    static constexpr const char* kCancelText = "Cancel";
    static constexpr const char* kCloseText = "Close";
    // The interface property of an element's initial state.
    static constexpr int32_t kStateProperty = 21;

    BaseImageView();
    ~BaseImageView() override;

    // ImageUI, in slot order.
    void SetScreenDefinition(const KQInterface* definition, const FieldList* fields) override;
    void SetImage(int screenId, const platform::GUID* imageGuid) override;
    void SetText(const char* text) override { text_ = text ? text : ""; }
    void RefreshCaption() override {}
    void SetImageGuid(const platform::GUID* imageGuid) override;
    void SetFailureText(std::string text) override { failureText_ = std::move(text); }
    int GetScreenId() override { return screenId_; }
    std::string GetImageName() override;
    const char* GetText() override { return text_.c_str(); }
    const GuidString& GetImageGuid() override { return imageGuid_; }
    std::string GetTitle() override { return title_; }
    std::string GetFailureText() override { return failureText_; }
    void OnOwnerChanged(const GuidString&) override {}
    bool WriteChangedFields(NetworkStream& values) override;
    void OnIncrementalUpdate(ImageUpdateMessage* update) override;
    void OnFullUpdate(ImageUpdateMessage* update) override;
    void SetStale(bool) override {}
    bool IsStale() override { return false; }
    void OnUpdateRequestDone(AsyncCommand*) override {}
    void CloseView() override {}
    void SetLocked(bool locked) override { BaseView::SetLocked(locked); }
    void SetOwned(bool owned) override;
    bool IsLocked() override { return BaseView::IsLocked(); }
    bool IsOwned() override { return BaseView::IsOwned(); }
    bool IsOwned() const override { return BaseView::IsOwned(); }
    void CountOwnershipRequest(bool up) override { ownershipRequests_ += up ? 1 : -1; }
    int GetOwnershipRequestCount() override { return ownershipRequests_; }
    void CountReleaseRequest(bool up) override { releaseRequests_ += up ? 1 : -1; }
    int GetReleaseRequestCount() override { return releaseRequests_; }
    void ShowRequestStatus(int count) override;
    void SetRequestName(int, const char*) override {}
    void SetRequestStatus(int, int, const char*) override {}
    void EndRequestStatus(int result, const char* message) override;
    void OnReleaseOwnershipDone(AsyncCommand*) override {}
    void OnTakeOwnershipDone(AsyncCommand*) override {}
    bool IsUpToDate() override { return false; }
    void SetRequestFlags(int flags) override { requestFlags_ = flags; }
    int GetRequestFlags() override { return requestFlags_; }
    void OnInterfaceFileRequestDone(AsyncCommand*) override {}
    void ShowInterfaceLoadStatus() override;
    void EndInterfaceLoadStatus(bool succeeded) override;
    void ShowPendingTitle(int, std::string) override {}
    bool IsStatusShown() override { return statusShown_; }
    void SetStatusShown(bool shown) override { statusShown_ = shown; }
    void SetVersion(int version) override { version_ = version; }
    int GetVersion() override { return version_; }
    void MarkStaleAndResetSequence() override {}
    void ClearStaleMark() override {}
    void SetHideOnClose(bool hide) override { hideOnClose_ = hide; }

    bool IsHideOnClose() const { return hideOnClose_; }
    // The frame around the view is made: the scroll sizes become the image's.
    virtual void OnInitialUpdate();

    // FieldListContainer: a changed field runs its view actions or its commands, or goes to the
    // server.
    void OnFieldEvent(BaseField* field) override;
    // A popup's values copied into the screen run their actions here, field by field.
    void FireViewActions(int32_t sourceFieldId) override;
    // The rows of an activated command list: the command, the screen id, the version and the
    // field values to open it with.
    virtual void ExecuteCommand(const StringMapping&) {}

    // The image's fields, displayed or parked behind a status list; null before a definition.
    FieldList* GetImageFields() const { return fields_.Get(); }
    FieldNetworkIOPeerList* GetNetworkPeers() const { return networkPeers_.get(); }
    const KQInterface* GetDefinition() const { return definition_.get(); }
    int32_t GetUpdateSequence() const { return updateSequence_; }
    int32_t GetUpdateStamp() const { return updateStamp_; }
    bool IsFullUpdateRequested() const { return fullUpdateRequested_; }

    // The status lists, as they are shown in place of the image.
    static std::unique_ptr<FieldList> BuildInterfaceLoadList();
    static std::unique_ptr<FieldList> BuildRequestStatusList(int count);

protected:
    // Reads the sequence number and stamp at the start of an update's body; false when short.
    static bool ReadSequence(ImageUpdateMessage* update, int32_t& sequence, int32_t& stamp);
    static ImageViewServices* Services();
    // The frame around the view when it is an image frame.
    ImageViewFrame* GetImageFrame() const;

    // Builds the fields, peers and actions from copies of the definition and the cached list (or
    // the definition alone without one); false when the fields cannot be built.
    bool BuildImage(const KQInterface& definition, const FieldList* fields);
    // Deletes the network peers, the actions, the fields and the definition copy, in this order.
    void DropImage();
    // The image's fields become the displayed list; a shown status list goes.
    void DisplayImage();
    // The image's fields leave the view and wait, owned by the view.
    void ParkImage();
    bool IsImageDisplayed() const;
    // Parks the image unless a status list is shown already, then displays the list.
    void ShowStatusList(std::unique_ptr<FieldList> list);
    void CreateControls();
    // Puts the window controls where the list's zoom puts them. A window is made, and a geometry
    // setter moves it (the edit and combo boxes on every call, as a full update makes), at its
    // unzoomed rectangle; only a change of zoom moves the windows of a list.
    void KeepControlsAtZoom();
    // The rectangles of the fields that show window controls while the list is zoomed, none at
    // 100 %: taken before view actions run, for KeepMovedControlsAtZoom.
    std::vector<platform::RECT> ZoomedControlFieldRects() const;
    // After view actions ran: a field of a window control that they moved or sized since `before`
    // was taken had its windows put at unzoomed places by its geometry setters. Only then are the
    // windows laid again, since placing a combo box clears the selection in its edit box.
    void KeepMovedControlsAtZoom(const std::vector<platform::RECT>& before);
    void SetAllFieldsState(int32_t state);
    // Applies an incremental update that follows the last one and only then takes its sequence.
    // False for a short body, after a gap, or for a malformed update, which is refused and logged
    // with its image and field; in the last two cases a full update is asked for once.
    bool ApplyIncrementalUpdate(ImageUpdateMessage* update);
    // Loads the changed values with the list flagged as loading; false when the update was malformed.
    bool LoadChangedValues(ImageUpdateMessage* update);
    // Logs an update the network peers refused as malformed, wholly or some of its records.
    void LogRefusedUpdate(const char* kind);
    // Loads a full update's values into the fields; true when something was loaded.
    bool LoadFullImage(ImageUpdateMessage* update);
    // Writes the stamp and the changed fields and sends them; false when nothing changed.
    bool SendManualUpdate();
    // Asks the image host for a full update unless one is out or a retry waits: one request at a
    // time, asked again after the retry delay until a full update applies whole.
    void RequestFullUpdateOnce();
    // A full update arrived: applied whole, the asking ends and its delay starts afresh; not (a
    // record or all of it refused), it is asked for again once the delay is up, and each retry
    // doubles the delay up to its cap.
    void OnFullUpdateArrived(bool whole);
    // Ends the asking for a full update, as for a new connection.
    void ResetFullUpdateRequests();
    bool IsFullUpdateRetryWaiting() const { return fullUpdateRetry_.IsRunning(); }
    // Shows that an update was refused in part or whole: the image no longer follows the server
    // in full. Nothing here; the image view marks its frame stale.
    virtual void MarkRefusedUpdate() {}
    // Owned follows the value in both copies, without the in-flight rule.
    void ForceOwned(bool owned) { BaseView::SetOwned(owned); }
    void SetTitleText(std::string title);

    FieldViewActionPeerList* actionPeers_ = nullptr;
    int screenId_ = 0;
    int version_ = 0;
    GuidString imageGuid_;
    std::string text_;
    std::string failureText_;
    std::string title_;
    bool statusShown_ = false;
    int32_t updateSequence_ = 0;
    int32_t updateStamp_ = 0;
    bool fullUpdateRequested_ = false;
    // The dynamic popup button whose list the server was asked for (0 for none): an update that
    // finds it answered opens its popup.
    int32_t pendingPopupId_ = 0;
    int ownershipRequests_ = 0;
    int releaseRequests_ = 0;
    int requestFlags_ = 0;
    bool hideOnClose_ = false;

private:
    void SendFullUpdateRequest();
    void OnFullUpdateRetry();

    // Ticks of 100 ms: the first wait for a full update before it is asked for again, and the cap
    // the doubling stops at.
    static constexpr int kFirstFullUpdateRetryTicks = 10;
    static constexpr int kMaxFullUpdateRetryTicks = 640;
    KQTimerAdaptor<BaseImageView> fullUpdateRetry_{*this, &BaseImageView::OnFullUpdateRetry};
    int fullUpdateRetryTicks_ = kFirstFullUpdateRetryTicks;
    // The image's list, parked here or shown by the view; whoever replaces the shown list ends it.
    platform::Guarded<FieldList> fields_;
    // The image while a status list is displayed in its place.
    std::unique_ptr<FieldList> parkedFields_;
    std::unique_ptr<ViewActionList> parkedActions_;
    std::unique_ptr<FieldNetworkIOPeerList> networkPeers_;
    std::unique_ptr<KQInterface> definition_;
};

} // namespace TheTovrik
