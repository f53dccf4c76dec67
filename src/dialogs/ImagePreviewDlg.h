#pragma once

#include "controls/BaseDialog.h"
#include "net/GuidString.h"
#include "platform/Guarded.h"
#include "views/ImageUI.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class AsyncCommand;
class FieldIOPeerList;
class FieldViewActionPeerList;
class ImagePreview;
class OpenImageServices;

// The preview of a screen before it is opened: its layout from the cached interface file with
// the stock name above it. For a running image the dialog attaches to it as an image view until
// one full update has filled in the live values, then lets it go. Without the file it asks the
// server for it and shows the request's progress. GUI thread only.
class ImagePreviewDlg : public BaseDialog, public ImageUI {
public:
    static constexpr const char* kRequestStates = "Pending|In Progress|Succeeded|Failed|Retrying";
    // Ids of the request status list.
    static constexpr int32_t kRequestCaption = 100;
    static constexpr int32_t kStatusCaption = 200;
    static constexpr int32_t kMessageCaption = 300;
    static constexpr int32_t kCancelButton = 400;
    // Title line above the preview.
    static constexpr int kTitleGap = 15;
    static constexpr int kButtonGap = 10;

    // The image key is a running image's GUID, or empty to preview the screen alone.
    ImagePreviewDlg(int32_t screenId, int32_t version, const GuidString& imageKey, OpenImageServices& services,
                    platform::Window* parent);
    ~ImagePreviewDlg() override;

    bool OnInitDialog() override;
    // Builds the preview, then attaches to the running image or asks for the interface file.
    void Setup();
    void LayoutPreview();
    void OnFieldEvent(BaseField* field) override;

    // The fields shown beside the dialog's own: the screen or the request status list.
    FieldList* GetImageFields() const { return imageFields_.Get(); }
    bool IsShowingRequests() const { return showingRequests_; }
    bool IsAttached() const { return attached_; }
    // The title line of the preview.
    std::string GetTitleText() const;

    // ImageUI.
    void SetScreenDefinition(const KQInterface* definition, const FieldList* fields) override;
    void SetImage(int screenId, const platform::GUID* imageGuid) override;
    void SetText(const char*) override {}
    void RefreshCaption() override {}
    void SetImageGuid(const platform::GUID* imageGuid) override;
    void SetFailureText(std::string text) override { failureText_ = std::move(text); }
    int GetScreenId() override { return screenId_; }
    std::string GetImageName() override { return imageKey_.GetText(); }
    const char* GetText() override { return ""; }
    const GuidString& GetImageGuid() override { return imageKey_; }
    std::string GetTitle() override { return GetTitleText(); }
    std::string GetFailureText() override { return failureText_; }
    void OnOwnerChanged(const GuidString&) override {}
    bool WriteChangedFields(NetworkStream&) override { return false; }
    void OnIncrementalUpdate(ImageUpdateMessage*) override {}
    void OnFullUpdate(ImageUpdateMessage* update) override;
    void SetStale(bool) override {}
    bool IsStale() override { return false; }
    void OnUpdateRequestDone(AsyncCommand*) override {}
    void CloseView() override {}
    void SetLocked(bool) override {}
    void SetOwned(bool) override {}
    bool IsLocked() override { return false; }
    bool IsOwned() override { return false; }
    void CountOwnershipRequest(bool) override {}
    int GetOwnershipRequestCount() override { return 0; }
    void CountReleaseRequest(bool) override {}
    int GetReleaseRequestCount() override { return 0; }
    void ShowRequestStatus(int count) override;
    void SetRequestName(int row, const char* name) override;
    void SetRequestStatus(int row, int status, const char* message) override;
    void EndRequestStatus(int result, const char* message) override;
    void OnReleaseOwnershipDone(AsyncCommand*) override {}
    void OnTakeOwnershipDone(AsyncCommand*) override {}
    bool IsUpToDate() override { return updated_; }
    void SetRequestFlags(int flags) override { requestFlags_ = flags; }
    int GetRequestFlags() override { return requestFlags_; }
    void OnInterfaceFileRequestDone(AsyncCommand* command) override;
    void ShowInterfaceLoadStatus() override {}
    void EndInterfaceLoadStatus(bool) override {}
    void ShowPendingTitle(int, std::string) override {}
    bool IsStatusShown() override { return showingRequests_; }
    void SetStatusShown(bool shown) override { showingRequests_ = shown; }
    void SetVersion(int version) override { version_ = version; }
    int GetVersion() override { return version_; }
    void MarkStaleAndResetSequence() override {}
    void ClearStaleMark() override {}
    void SetHideOnClose(bool) override {}

protected:
    void OnPaint(platform::DC& dc) override;

private:
    BaseField* Field(int32_t id) const;
    // The active-list row of the image key, -1 when it does not run.
    int ActiveRow() const;
    void BuildPeers();
    void Attach();
    void Release();
    void ShowFields(FieldList* fields);

    int32_t screenId_;
    int32_t version_;
    GuidString imageKey_;
    OpenImageServices& services_;
    std::unique_ptr<ImagePreview> preview_;
    // The list shown: the preview's, the delivered copy, or the request status list.
    // The preview's, the delivered or the request list, whichever shows.
    platform::Guarded<FieldList> imageFields_;
    std::unique_ptr<FieldList> deliveredFields_;
    std::unique_ptr<FieldList> requestFields_;
    std::unique_ptr<KQInterface> liveDefinition_;
    std::unique_ptr<FieldIOPeerList> networkPeers_;
    std::unique_ptr<FieldViewActionPeerList> actionPeers_;
    // The interface-file request in flight, told to forget this dialog when it goes first.
    // The session may drop it without a word: a command gone reads empty.
    platform::Guarded<AsyncCommand> pendingCommand_;
    std::string failureText_;
    int requestFlags_ = 0;
    bool showingRequests_ = false;
    bool attached_ = false;
    bool updated_ = false;
};

} // namespace TheTovrik
