#pragma once

#include "controls/GridFieldNotifications.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "platform/gui/KQTimer.h"
#include "views/BaseImageView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

// The window that shows one running image: builds its fields from the screen definition, applies
// the server's full and incremental updates in sequence, sends the user's edits as manual
// updates, keeps the ownership state, and shows the progress of its requests in a status list
// in place of the image. Keyboard, clipboard and edit-mode handling build on the hooks here.
// GUI thread only.
class TovrikView : public BaseImageView, public GridFieldNotifications {
public:
    // Field ids the server gives a meaning beyond their value.
    static constexpr int32_t kCaptionField = FieldNetworkIOPeerList::kFrameCaptionFieldId;
    static constexpr int32_t kTitleField = 99999998;
    static constexpr int32_t kMessageField = 99999995;
    static constexpr int32_t kStatusTextField = 99999996;
    static constexpr int32_t kFrameModeField = 99999994;
    static constexpr int32_t kStatusInfoField = 99999991;
    // Messages the view posts itself; the image status window also posts it the second, with the
    // new description (a std::string the view deletes) as WPARAM.
    static constexpr platform::UINT kDeferredMessageBox = platform::WM_USER + 8;
    static constexpr platform::UINT kStatusFieldText = platform::WM_USER + 11;
    // A status list stays readable this long (ticks of 100 ms) before the frame closes.
    static constexpr int kCloseDelayTicks = 200;
    // Images higher than this are shown scrolled, in a frame of this height.
    static constexpr int kMaxFittedHeight = 850;
    // "User Rights" bits: the user's (14 to 16) and those a field requires (3 to 5).
    static constexpr int32_t kRightsProperty = 205;
    static constexpr int32_t kEnabledProperty = 9;
    static constexpr int32_t kHeightProperty = 4;
    static constexpr const char* kOwnershipRequestTitle = "Ownership Request";
    static constexpr const char* kOwnershipReleaseTitle = "Ownership Release Request";
    static constexpr const char* kUpdateRequestTitle = "Update Request";
    static constexpr const char* kCommandErrorTitle = "Command Error";
    static constexpr const char* kOpenAppCommand = "OpenApp";
    static constexpr const char* kCreateAppCommand = "CreateApp";

    TovrikView();
    ~TovrikView() override;

    // ImageUI.
    void SetScreenDefinition(const KQInterface* definition, const FieldList* fields) override;
    void SetImage(int screenId, const platform::GUID* imageGuid) override;
    void RefreshCaption() override;
    void OnOwnerChanged(const GuidString& image) override;
    void OnIncrementalUpdate(ImageUpdateMessage* update) override;
    void OnFullUpdate(ImageUpdateMessage* update) override;
    void SetStale(bool stale) override;
    bool IsStale() override { return stale_; }
    void OnUpdateRequestDone(AsyncCommand* command) override;
    void CloseView() override;
    void ShowRequestStatus(int count) override;
    void SetRequestName(int row, const char* name) override;
    void SetRequestStatus(int row, int status, const char* message) override;
    void EndRequestStatus(int result, const char* message) override;
    void OnReleaseOwnershipDone(AsyncCommand* command) override;
    void OnTakeOwnershipDone(AsyncCommand* command) override;
    bool IsUpToDate() override { return upToDate_; }
    void ShowInterfaceLoadStatus() override;
    void ShowPendingTitle(int instance, std::string hostName) override;
    void MarkStaleAndResetSequence() override;
    void ClearStaleMark() override;

    // FieldListContainer: a message box with the caption, shown when no popup editor is open.
    void PostClientCommand(const char* text, const char* caption) override;
    void OnFieldEvent(BaseField* field) override;

    void ExecuteCommand(const StringMapping& rows) override;

    // Fits the frame to the image; with capHeight a tall image gets a frame of the capped height.
    void FitFrameToImage(int capHeight) override;
    void OnDraw(platform::DC& dc) override;

    bool IsEditMode() const { return editMode_; }
    bool IsFirstUpdatePending() const { return firstUpdatePending_; }
    bool IsCloseTimerRunning() const { return closeTimer_.IsRunning(); }
    // The user chose the frame's display mode; updates no longer pick it.
    void MarkFrameModeChanged() { frameModeChanged_ = true; }
    // The text the status dialog gives the status field: set, sent to the server as an edit.
    void PostStatusFieldText(const std::string& text);

protected:
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnDestroy() override;

private:
    // Locked and owned from the image's "ActiveImages" row; false without a row.
    bool ReadOwnership();
    // A box now, or once the popup editor of the list has closed.
    void ShowMessage(bool thenFullUpdate);
    void ShowMessageNow(bool thenFullUpdate);
    bool HasOpenPopupEditor() const;
    void ApplyUserRights();
    void ApplyFrameModeField();
    void ApplySpecialFields();
    // The caption button of the status field takes the value the peers read.
    void UpdateCaptionData();
    void ShowCommandError(const std::string& text);
    void OnCloseTimer();
    // Shows the deferred box once no popup editor is open any more.
    void OnMessageTimer();
    void ApplyStatusFieldTexts();
    // Leaves the server side's bookkeeping; runs once, from the window's destruction or ours.
    void Closing();

    bool upToDate_ = true;
    bool firstUpdatePending_ = true;
    bool stale_ = false;
    bool frameModeChanged_ = false;
    bool editMode_ = false;
    bool configurationWaiting_ = false;
    bool closed_ = false;
    std::string messageText_;
    std::string messageTitle_;
    bool deferredFullUpdate_ = false;
    std::vector<std::string> pendingStatusTexts_;
    KQTimerAdaptor<TovrikView> closeTimer_{*this, &TovrikView::OnCloseTimer};
    KQTimerAdaptor<TovrikView> messageTimer_{*this, &TovrikView::OnMessageTimer};
};

} // namespace TheTovrik
