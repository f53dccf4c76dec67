#pragma once

#include "controls/GridFieldNotifications.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "platform/gui/KQTimer.h"
#include "platform/gui/Menu.h"
#include "platform/gui/ToolTip.h"
#include "views/BaseImageView.h"
#include "views/ImageStatusDlg.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TheTovrik {

class FieldFilter;
class KQStream;

// The window that shows one running image: builds its fields from the screen definition, applies
// the server's full and incremental updates in sequence, sends the user's edits as manual
// updates, keeps the ownership state, and shows the progress of its requests in a status list
// in place of the image. Keyboard, clipboard and edit-mode handling build on the hooks here.
// GUI thread only.
class TovrikView : public BaseImageView, public GridFieldNotifications, public ImageStatusOwner {
public:
    // Field ids the server gives a meaning beyond their value.
    static constexpr int32_t kCaptionField = FieldNetworkIOPeerList::kFrameCaptionFieldId;
    static constexpr int32_t kTitleField = 99999998;
    static constexpr int32_t kMessageField = 99999995;
    static constexpr int32_t kStatusTextField = 99999996;
    static constexpr int32_t kFrameModeField = 99999994;
    static constexpr int32_t kStatusInfoField = 99999991;
    // Takes the code of every key pressed in the view.
    static constexpr int32_t kKeyCodeField = 99999993;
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
    // The context menu and its commands.
    static constexpr platform::UINT ID_EDIT_PASTE_FIELD = 32928;
    static constexpr platform::UINT ID_EDIT_COPY_IMAGE = 32929;
    static constexpr platform::UINT ID_EDIT_COPY_VERTICAL = 32930;
    static constexpr platform::UINT ID_EDIT_COPY_HORIZONTAL = 32931;
    static constexpr platform::UINT ID_EDIT_PASTE_VERTICAL = 32932;
    static constexpr platform::UINT ID_EDIT_PASTE_HORIZONTAL = 32933;
    static constexpr platform::UINT ID_EDIT_COPY_FIELD = 32934;
    // The back colour that marks a paste target while the user is asked about it.
    static constexpr int32_t kPasteMarkColor = 45;
    static constexpr const char* kWarningTitle = "Warning";
    // Tool tips of fields wrap at this width (pixels).
    static constexpr int kToolTipMaxWidth = 300;
    // "Toggle Zoom": the next of the three zoom presets.
    static constexpr platform::UINT ID_TOGGLE_ZOOM = 32791;
    static constexpr int kZoomPresetCount = 3;
    // Preset values that show the frame maximized or minimized instead of zooming.
    static constexpr double kMaximizePreset = -1;
    static constexpr double kMinimizePreset = -2;

    // Where a workspace record puts the frame.
    struct FramePlacement {
        platform::POINT position{};
        // 0 by 0: the frame fits the image.
        platform::SIZE size{};
        bool minimized = false;
        // Stored, as the frame counts places.
        platform::POINT minimizedPosition{};
        // 0: the zoom the image has.
        double zoom = 0;
    };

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
    // An update was refused in part or whole since the last full update that applied whole.
    bool IsRefusedUpdateShown() const { return refusedUpdate_; }

    // FieldListContainer: a message box with the caption, shown when no popup editor is open.
    void PostClientCommand(const char* text, const char* caption) override;
    void OnFieldEvent(BaseField* field) override;

    void ExecuteCommand(const StringMapping& rows) override;

    // Grid notifications: command texts of grid cells and rows run as client commands.
    void OnCellTextEdited(int col, long row, std::string text, int gridId) override;
    int OnGridDoubleClick(int col, long row, platform::RECT* rect, platform::POINT* point, bool processed,
                          int gridId) override;
    void OnSideHeadingDoubleClick(int col, long row, platform::RECT* rect, platform::POINT* point, bool processed,
                                  int gridId) override;

    // The context menu's commands, acting at the point of the right click that opened it.
    void OnCopyField();
    void OnCopyAsImage();
    void OnCopyArray(bool vertical);
    void OnPasteField();
    void OnPasteArray(bool vertical);
    platform::POINT GetContextPoint() const { return contextPoint_; }
    void SetContextPoint(platform::POINT point) { contextPoint_ = point; }
    // The menu the right button opens.
    static std::vector<platform::MenuItem> ContextMenuItems();

    // A field's tool tip: the visible field under the point, when its tip text is not empty.
    intptr_t OnToolHitTest(platform::POINT point, platform::ToolInfo& tool) override;
    std::string OnToolTipText(intptr_t id, int& maxWidth) override;

    // Registration in its frame; from then on focus tells the main frame that no image view has
    // it.
    void OnInitialUpdate() override;
    bool IsInitialUpdateDone() const { return initialUpdateDone_; }

    // Steps to the next zoom preset (with advance) and applies it; refused in edit mode.
    void CycleZoomPreset(bool advance);
    int GetZoomPreset() const {
        return minimizingPreset_ && IsFrameMinimized() ? *minimizingPreset_ : zoomPreset_;
    }
    // The preset whose zoom the image shows becomes the current one, for a zoom that came from
    // elsewhere (a workspace record); for a frame shown minimised, the preset that minimises it,
    // while the frame stays so.
    void FollowZoomPreset();

    // Fits the frame to the image; with capHeight a tall image gets a frame of the capped height.
    void FitFrameToImage(int capHeight) override;
    void OnDraw(platform::DC& dc) override;

    bool IsEditMode() const { return editMode_; }
    // Entering takes the layout at entry; leaving saves the layout as the screen's edit copy, or
    // puts the entry layout back.
    void SetEditMode(bool on, bool save);
    // The edit copy of the screen in the interface cache folder; empty without fields.
    std::string GetEditCopyPath() const;
    // Only layout properties may change in a live image.
    bool IsPropertyLocked(int bit) const override;
    // The server gives a live image's fields their ids and sizes.
    bool AreFieldDefaultsFixed() const override { return true; }
    // The field flag bit of a layout property; -1 for any other property.
    static int LayoutPropertyBit(int32_t property);
    // Lays the unlocked properties of copy that differ from base over the fields.
    void ApplyEditCopy(const KQInterface& base, const KQInterface& copy);
    // The bar follows a live image only while the user edits its layout.
    void RefreshPropertiesBar() override;
    bool IsFirstUpdatePending() const { return firstUpdatePending_; }
    bool IsCloseTimerRunning() const { return closeTimer_.IsRunning(); }
    // A click on the frame's caption that was no drag: in the main window's Move Images or Size
    // Images mode, at a point of the view, it ends the mode and reaches the view as a click.
    void ForwardFrameClick(platform::POINT screen);
    // The user chose the frame's display mode; updates no longer pick it.
    void MarkFrameModeChanged() { frameModeChanged_ = true; }
    // ImageStatusOwner. The text the status dialog gives the status field: set, sent to the
    // server as an edit.
    platform::Window& GetStatusOwnerWindow() override { return *this; }
    void PostStatusFieldText(const std::string& text) override;

    // The values and states of the fields that drive the view's actions, as an interface in stream
    // form; false without actions or when they cannot be written.
    bool WriteInterface(KQStream& stream);
    // Loads what WriteInterface wrote into the fields and runs the actions when anything loaded;
    // the stream is left where it was. False when nothing could be read.
    bool ApplyStoredFieldValues(KQStream& stream);
    // True when, for every row, the field whose id is the row's short name has the row's value.
    bool MatchesFieldValues(const StringMapping& values) const;
    // Fits the frame to the image, or with a size leaves scaling and takes that size, at the
    // position; a minimised frame shows minimised.
    void PlaceFrame(const FramePlacement& placement);
    // The frame's rectangle for a stored place and size, where the frame may stand.
    platform::RECT StoredFrameRect(platform::POINT position, platform::SIZE size) const;
    // A workspace record given to a live view: the frame takes its place now, and the next full
    // update counts as the first again, so it keeps that place and the record's colours.
    void PlaceReconfiguredFrame(const FramePlacement& placement);
    // The colours of the fields came from a workspace record.
    bool IsConfigurationApplied() const { return configurationApplied_; }

protected:
    enum class FrameShow { Maximized, Minimized, Restored };
    // The value of a zoom preset: a zoom factor, kMaximizePreset or kMinimizePreset. Without the
    // program's settings every preset is the zoom 1.
    virtual double GetZoomPresetValue(int /*preset*/) const { return 1.0; }
    // Maximized and minimized frames of the presets; Restored brings a maximized or minimized
    // frame back to its normal size and does nothing to others. A plain frame has none of these.
    virtual void ShowFrame(FrameShow) {}
    virtual bool IsFrameMinimized() const { return false; }
    // A workspace record waits for the image's definition; a view that closes before it arrived
    // is reported as an image that could not be restored.
    void SetConfigurationWaiting(bool waiting) { configurationWaiting_ = waiting; }
    bool IsConfigurationWaiting() const { return configurationWaiting_; }
    // Called once the definition's fields exist while a record waits: lays the record's colours,
    // zoom and stored values over the fields, lets the record go and tells where the frame goes.
    virtual FramePlacement TakeWaitingConfiguration() { return {}; }

    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnDestroy() override;
    void OnKeyDown(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;
    void OnKeyUp(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;
    void OnLButtonDblClk(platform::UINT flags, platform::POINT point) override;
    void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
    void OnLButtonUp(platform::UINT flags, platform::POINT point) override;
    void OnMouseMove(platform::UINT flags, platform::POINT point) override;
    void OnSetFocus(platform::Window* previous) override;
    // In edit mode sizing the window sizes the image.
    void OnSize(platform::UINT type, int cx, int cy) override;
    void OnRButtonDown(platform::UINT flags, platform::POINT point) override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;

    void MarkRefusedUpdate() override;

private:
    // Locked and owned from the image's "ActiveImages" row; false without a row.
    bool ReadOwnership();
    // A box now, or once the popup editor of the list has closed.
    void ShowMessage(bool thenFullUpdate);
    void ShowMessageNow(bool thenFullUpdate);
    bool HasOpenPopupEditor() const;
    void ApplyUserRights();
    // The saved edit copy of the screen over the fields, when there is one.
    void ApplySavedEditCopy();
    void ApplyFrameModeField();
    // An action that changed the layout on the first update fitted the frame to the image: a
    // workspace record's size and zoom come back.
    void RestoreConfiguredSize();
    void ApplySpecialFields();
    // Opens the popup of the dynamic popup button whose list the server has answered.
    void OpenPendingPopup();
    // The caption button of the status field takes the value the peers read.
    void UpdateCaptionData();
    void ShowCommandError(const std::string& text);
    void OnCloseTimer();
    // Shows the deferred box once no popup editor is open any more.
    void OnMessageTimer();
    void ApplyStatusFieldTexts();
    // Runs the command text of the row's "_Client_Command_Action" cell, when the grid has one.
    void RunRowCommand(int gridId, long row);
    // The field under a client point (the context point), in list device units.
    BaseField* FieldAtClientPoint(platform::POINT point, const FieldFilter* filter) const;
    BaseField* FieldAtContextPoint(const FieldFilter* filter) const;
    // The program's own box, captioned "Warning", the view its parent.
    void Warn(const std::string& text);
    // A warning, or a Yes/No question answered true by Yes, while the field (when there is one)
    // shows in the marking colour.
    bool AskMarked(BaseField* marked, const std::string& text, bool question);
    // Yes continues; the field is marked while the question is up.
    bool AskToSkip(BaseField* marked, const std::string& text);
    // The field takes the pasted text by its class; false for a class that takes no paste.
    static bool PasteInto(BaseField& field, const std::string& text, bool array);
    static std::string CopyText(const BaseField& field, bool array);

    // The main window's Move Images or Size Images mode hands a press to the frame, which then
    // follows the mouse until the button is up; false outside those modes.
    bool HandOverToFrame(platform::POINT point);
    void ForwardToFrame(platform::UINT message, platform::UINT flags, platform::POINT point);
    // Leaves the server side's bookkeeping; runs once, from the window's destruction or ours.
    void Closing();

    bool upToDate_ = true;
    bool refusedUpdate_ = false;
    bool firstUpdatePending_ = true;
    bool stale_ = false;
    bool frameModeChanged_ = false;
    bool editMode_ = false;
    bool configurationWaiting_ = false;
    bool configurationApplied_ = false;
    FramePlacement configuredPlacement_;
    bool closed_ = false;
    bool initialUpdateDone_ = false;
    int zoomPreset_ = 0;
    // Current instead of zoomPreset_ while the frame that came back minimised stays so: brought
    // back by other means than the presets, the frame shows its zoom again, whose preset goes on.
    std::optional<int> minimizingPreset_;
    // A press was handed to the frame: the mouse goes on to it until the button is up.
    bool frameDrag_ = false;
    platform::POINT contextPoint_{};
    platform::Guarded<BaseField> contextField_;
    platform::Guarded<BaseField> pasteField_;
    std::string clipboardText_;
    std::unique_ptr<KQInterface> entryLayout_;
    std::unique_ptr<KQInterface> editedLayout_;
    std::string messageText_;
    std::string messageTitle_;
    // A box is posted and not yet shown; the same text again waits for it instead of another.
    bool messagePosted_ = false;
    // The boxes open now (each a modal loop, so nested), by caption and text.
    std::vector<std::pair<std::string, std::string>> openMessages_;
    bool deferredFullUpdate_ = false;
    std::vector<std::string> pendingStatusTexts_;
    KQTimerAdaptor<TovrikView> closeTimer_{*this, &TovrikView::OnCloseTimer};
    KQTimerAdaptor<TovrikView> messageTimer_{*this, &TovrikView::OnMessageTimer};
};

} // namespace TheTovrik
