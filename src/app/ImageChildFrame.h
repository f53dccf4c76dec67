#pragma once

#include "app/ChildFrame.h"
#include "app/SnapPolicy.h"
#include "app/WorkspaceWindow.h"
#include "app/clsCaptionManager.h"
#include "platform/gui/FrameWnd.h"
#include "platform/gui/Menu.h"
#include "views/BaseFrame.h"
#include "views/ImageViewFrame.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TheTovrik {

class BaseDoc;
class BaseView;
class CMotionSensor;
class ImageFrameView;

// The frame around one image view, the behaviour both frame classes share. There is no native
// caption or border here: the frame paints its own caption, caption buttons and resize grips
// around the view, and runs the move and the resize itself, so the grab point, snapping, the
// aspect rule of Scale mode and the track limits apply on every step. Coordinates of placement
// are those of GetWindowRect: the parent's client area for a child frame, the screen for a
// top-level one. GUI thread only.
class ImageChildFrame : public platform::FrameWnd, public ChildFrame, public ImageViewFrame, public WorkspaceFrame {
public:
    // System menu commands.
    static constexpr platform::UINT ID_SIZING_NORMAL = 50;
    static constexpr platform::UINT ID_SIZING_SCALE = 51;
    static constexpr platform::UINT ID_EDIT_MODE = 52;
    static constexpr platform::UINT SC_MINIMIZE = 0xF020;
    static constexpr platform::UINT SC_MAXIMIZE = 0xF030;
    static constexpr platform::UINT SC_RESTORE = 0xF120;
    static constexpr platform::UINT SC_CLOSE = 0xF060;
    static constexpr platform::UINT ID_LOCK_IMAGE = BaseFrame::ID_LOCK_IMAGE;
    // Thresholds of the motion sensor of a caption press.
    static constexpr int kClickSlopX = 3;
    static constexpr int kClickSlopY = 2;
    static constexpr int kCaptionButtonDistance = 4;
    static constexpr int kCaptionButtonWidth = 30;
    // Colour-table entries of the custom caption.
    static constexpr int kCaptionActive = 94;
    static constexpr int kCaptionNotActive = 95;
    static constexpr int kCaptionText = 96;

    // Where a point of the frame lies; edges carry the sizing edge codes.
    enum Hit : int {
        kHitNowhere = 0,
        kHitCaption = -1,
        kHitClose = -2,
        kHitClient = -3,
        kHitMaximize = -4,
        kHitMinimize = -5
    };

    ImageChildFrame();
    ~ImageChildFrame() override;

    // The frame takes the view (and its document) and lays it out under the caption.
    bool CreateFrame(platform::Window* parent, const platform::RECT& rect, std::string_view title,
                     std::unique_ptr<BaseDoc> document, std::unique_ptr<BaseView> view);
    BaseView* GetView() const { return view_.get(); }
    BaseDoc* GetDocument() const { return document_.get(); }
    // The live image frames, oldest first.
    static const std::vector<ImageChildFrame*>& AllFrames();
    // The frame the user works in, or null.
    static ImageChildFrame* GetActiveImageFrame();
    void Activate() override;
    bool IsActive() const { return active_; }
    void Deactivate() override;

    // ChildFrame
    void OnCaptionClickDone(CMotionSensor* sensor) override;
    void CreateCaptionManager(uintptr_t buttonKey) override;
    void SetCaptionButtonValue(uintptr_t buttonKey, int value) override;
    void ShowImageStatusAt(const clsCaptionButton& button) override;
    bool IsScaleMode() const override { return scaleMode_; }
    double GetNormalZoom() const override;
    void SetScaleMode(bool scale) override { scaleMode_ = scale; }
    bool IsCustomCaption() const override { return customCaption_; }
    void SetCustomCaption(bool custom) override { customCaption_ = custom; }
    void PaintCaption() override { RepaintCaption(); }
    // From the screen's "User Rights" bits 0x100 and 0x200.
    void SetLockOptions(bool lockable, bool forceLock) override;
    void ForwardPaletteChanged(platform::HWND) override {}
    int ForwardQueryNewPalette() override { return 0; }

    // ImageViewFrame: the display flag is the scale mode.
    bool GetDisplayFlag() const override { return scaleMode_; }
    void SetDisplayFlag(bool display) override { scaleMode_ = display; }
    // A stale image shows in the custom caption.
    bool GetStaleMark() const override { return customCaption_; }
    void SetStaleMark(bool stale) override;
    void SetImageTitle(std::string_view title) override;
    void BringToAttention() override;

    // Lock Image takes or gives up the ownership of the frame's image on the server.
    struct CommandState {
        bool enabled = false;
        bool checked = false;
    };
    CommandState GetLockImageState() const;
    void OnLockImage();

    // What the caption manager asks of its frame.
    void RepaintCaption();
    void RepaintCaptionRect(const platform::RECT& rect);
    int GetWindowWidth() const { return GetWindowRect().Width(); }
    bool HasMinMaxBox() const { return true; }
    // The maximise box works only when the workstation settings allow maximised images.
    bool IsMaximizeBoxEnabled() const;
    // The maximise box: the frame fills its area, or goes back to where it was.
    void ToggleMaximized();
    bool IsMaximizedInArea() const { return restoreRect_.has_value(); }
    // A floating frame a zoom preset maximised: the window system fills the screen with it, and
    // as the system's own maximised windows it is neither moved nor sized until restored (dragged,
    // its normal place took the screen's size, and it came back larger than the screen).
    bool IsFilledByWindowSystem() const;
    // A frame inside the main frame's image area minimises to its caption bar along the bottom of
    // that area, its view hidden, and goes back to its rectangle from there; a frame of its own
    // minimises as a window.
    bool IsIconic() const override;
    void ShowMinimized() override;
    void ShowRestored() override;
    void SetMinimized() override { ShowMinimized(); }
    platform::RECT GetNormalWindowRect() const override;
    // While minimised in the area a rectangle of another size than the caption bar's is where the
    // frame goes back to.
    void MoveWindow(const platform::RECT& rect) override;
    // Where the frame minimises next, a stored place; it goes to the first free place along the
    // bottom of the area when this one does not lie inside the area.
    void SetMinimizedPlace(platform::POINT place) override { minimizedPlace_ = place; }
    // The caption bar along the bottom of the area: first free place from the left, rows upwards.
    platform::RECT GetMinimizedRect() const;
    int CaptionTextWidth(std::string_view text) const;
    const clsCaptionManager<ImageChildFrame>* GetCaptionManager() const { return captionManager_.get(); }
    // The title as the caption shows it (cut before the status button).
    std::string GetCaptionTitle() const;
    void SetTitle(std::string_view title);

    // Geometry of the frame's own parts, in window coordinates.
    platform::RECT GetCaptionRect() const;
    platform::RECT GetViewRect() const;
    // The view's rectangle in a client area of that size.
    static platform::RECT ViewRectIn(platform::SIZE client);
    int HitTest(platform::POINT point) const;
    // Window size minus view size: what the sizing rule adds to the zoomed image.
    platform::SIZE GetFrameExtra() const;
    platform::SIZE GetMaxTrackSize();
    platform::SIZE GetMinTrackSize() const override;
    // The rules of a sizing step for the dragged edge; returns the rectangle to take.
    platform::RECT OnSizing(int edge, const platform::RECT& proposed);
    // The rule of a moving step: the grab point kept and the rectangle snapped, unless Ctrl is held.
    platform::RECT OnMoving(const platform::RECT& proposed, platform::POINT cursor) const;
    void OnSysCommand(platform::UINT command);
    // Edit mode shows the layout designer's properties bar of the main frame.
    void ShowDesignerBar(bool show);
    // The system menu, as the caption's right click shows it.
    std::vector<platform::MenuItem> GetSystemMenu() const;
    // As the desktop's system menu: Restore for a minimised or maximised frame (or one sized in
    // Normal mode), Minimize unless minimised, Maximize where the box allows and not maximised.
    bool IsSystemCommandEnabled(platform::UINT command) const;

    // The area the frame lives in, in placement coordinates.
    platform::RECT GetArea() const override = 0;
    // The rectangle moved, where needed, so that the frame stays clear of what must stay in sight.
    platform::RECT KeepInArea(const platform::RECT& rect) const override { return rect; }
    platform::RECT ToStoredPlace(const platform::RECT& rect) const override;
    platform::RECT FromStoredPlace(const platform::RECT& place) const override;
    // Where a new frame of the size goes: one caption step down and right of the newest frame of
    // the area, back at the area's top-left when that step would leave the area; top-left first.
    static platform::RECT CascadeRect(const platform::RECT& area, platform::SIZE size, const platform::RECT* newest);
    static constexpr int kCascadeStep = 24;
    // Moves a frame just opened to its place in the cascade, keeping its size.
    void PlaceAsNew();

protected:
    void RecalcLayout() override;
    platform::SIZE GetViewSurround(const platform::Window&) const override { return GetFrameExtra(); }
    void OnPaint(platform::DC& dc) override;
    bool OnEraseBkgnd(platform::DC&) override { return true; }
    void OnSize(platform::UINT type, int cx, int cy) override;
    void OnDestroy() override;
    // Asks whether to keep the layout of the view in edit mode and leaves edit mode. Cancel keeps
    // it unless `closing`, where it counts as No. False if the frame went while the question was
    // up: a close then has nothing left to do.
    bool LeaveEditMode(bool closing);
    // A press anywhere in the frame, on the view or on any control of it, makes it the active one.
    void OnMouseActivate() override { Activate(); }
    void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
    void OnMouseMove(platform::UINT flags, platform::POINT point) override;
    void OnLButtonUp(platform::UINT flags, platform::POINT point) override;
    void OnLButtonDblClk(platform::UINT flags, platform::POINT point) override;
    void OnRButtonUp(platform::UINT flags, platform::POINT point) override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    // A press the view hands over (WM_NCLBUTTONDOWN): the caption's or the bottom-right grip's.
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;
    // Places the frame on screen and lifts it above its siblings.
    virtual void PlaceOnTop() = 0;
    // Whether the frame is where PlaceOnTop puts it.
    virtual bool IsOnTop() const = 0;
    // Makes the frame the active one and the other active one inactive, leaving every frame where it is.
    void MakeActive();

private:
    enum class Drag { None, Move, Size, Button };

    ImageFrameView* GetImageView() const;
    platform::POINT ToPlacement(platform::POINT client) const;
    void PrepareSnap();
    void SetActive(bool active);
    // The maximise box: a frame fills its area or goes back; a caption bar comes back filling it.
    void OnMaximizeBox();
    void PaintFrameParts(platform::DC& dc);
    // A move or a resize from the part hit, pressed at the client point.
    void BeginDrag(int hit, platform::POINT point);

    std::unique_ptr<CMotionSensor> motionSensor_;
    std::unique_ptr<clsCaptionManager<ImageChildFrame>> captionManager_;
    platform::POINT grabOffset_;
    platform::SIZE imageSize_;
    platform::SIZE frameExtra_;
    bool scaleMode_ = true;
    bool sizedInNormalMode_ = false;
    // "Save UI changes?" is up: its loop runs the program on, which may close the frame meanwhile.
    bool askingToSave_ = false;
    bool customCaption_ = false;
    bool active_ = false;
    bool forceLock_ = false;
    bool lockable_ = false;
    platform::SIZE normalSize_;
    platform::SIZE maxTrackSize_;

    // The drag in progress.
    Drag drag_ = Drag::None;
    int sizeEdge_ = 0;
    platform::RECT dragStart_;
    platform::POINT pressCursor_;
    // For a frame whose view is on no workspace tab: the other image frames of the same area.
    SnapPolicy snap_;
    std::string title_;
    // Where a frame maximised by its box goes back to.
    std::optional<platform::RECT> restoreRect_;
    // While minimised in the area: the rectangle it goes back to.
    std::optional<platform::RECT> normalRect_;
    std::optional<platform::POINT> minimizedPlace_;
    std::unique_ptr<BaseDoc> document_;
    std::unique_ptr<BaseView> view_;
};

} // namespace TheTovrik
