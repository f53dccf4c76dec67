/*
 * Implements the window around one screen: it draws its own border, caption and boxes, hit-tests
 * them, and turns mouse input into moves, sizing and commands. A press goes through HitTest to
 * BeginDrag, each mouse move feeds OnMoving or OnSizing and then MoveWindow, and the release ends
 * the drag held in drag_. Inside a parent a minimised frame becomes a caption bar, and normalRect_
 * holds a value exactly while it is one; layout, painting, hit testing and MoveWindow all branch
 * on that. A frame without a parent leaves minimising and restoring to the base class. Menu
 * commands, the close and minimise boxes and destruction report to ImageArea when the screen goes
 * out of sight, so another can take over.
 */
#include "app/ImageChildFrame.h"

#include "app/BaseImageDoc.h"
#include "app/CMotionSensor.h"
#include "app/FrameMetrics.h"
#include "app/ImageArea.h"
#include "app/ImageFrameView.h"
#include "app/ScaleSizing.h"
#include "app/ServerHost.h"
#include "app/BaseApp.h"
#include "app/MainWindow.h"
#include "app/WorkspaceManager.h"
#include "app/WorkspaceWindow.h"
#include "platform/Guarded.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Font.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Pen.h"
#include "platform/gui/WindowStacking.h"
#include "session/ImageHost.h"
#include "util/Profile.h"
#include "views/BaseDoc.h"
#include "views/BaseView.h"
#include "views/ImageUI.h"

#include <algorithm>
#include <string>

namespace TheTovrik {

using namespace FrameMetrics;
using platform::POINT;
using platform::RECT;
using platform::SIZE;
using platform::UINT;

namespace {

// Frames with a window, in the order they were created: CreateFrame appends and OnDestroy erases.
// The pointers own nothing. PlaceAsNew relies on the order to find the newest frame.
std::vector<ImageChildFrame*> liveFrames;

// Shared by CaptionTextWidth and PaintFrameParts, so that a measured width is the width drawn.
// Changing the font in one place only would break that match.
const platform::Font& CaptionFont() {
    static const platform::Font font =
        platform::Font::Create(platform::LOGFONT{-12, platform::FW_BOLD, false, false, false, "Liberation Sans"});
    return font;
}

// Right and bottom are exclusive: a rectangle from 0 to 10 holds 9 but not 10, so two rectangles
// that share an edge never both claim a point.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT Offset(RECT r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The box is kCaptionButton - 2 wide and kCaptionButton - 4 high, and ends 2 short of the border.
// With a border of 4 and a button of 18, a 200 wide window gives left 178 and right 194.
RECT CloseBoxRect(int windowWidth) {
    const int left = windowWidth - kFrameBorder - kCaptionButton;
    return RECT{left, kFrameBorder + 2, left + kCaptionButton - 2, kFrameBorder + kCaptionButton - 2};
}

// The shift is a full kCaptionButton while the box is 2 narrower, which leaves a gap of 2 before
// the close box.
RECT MaximizeBoxRect(int windowWidth) {
    return Offset(CloseBoxRect(windowWidth), -kCaptionButton, 0);
}

// Shifted by exactly the width of a box, so this one touches the maximise box with no gap between
// them.
RECT MinimizeBoxRect(int windowWidth) {
    return Offset(MaximizeBoxRect(windowWidth), -(kCaptionButton - 2), 0);
}

// Edges may coincide: a rectangle counts as inside one equal to it.
bool Inside(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

void DrawButtonFace(platform::DC& dc, const RECT& r, bool pressed, bool enabled) {
    const platform::COLORREF light = platform::GetSysColor(platform::COLOR_BTNHIGHLIGHT);
    const platform::COLORREF dark = platform::GetSysColor(platform::COLOR_BTNSHADOW);
    dc.FillRect(r, platform::Brush(platform::GetSysColor(platform::COLOR_BTNFACE)));
    dc.SelectPen(platform::Pen(platform::PS_SOLID, 1, pressed ? dark : light));
    dc.MoveTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    dc.SelectPen(platform::Pen(platform::PS_SOLID, 1, pressed ? light : dark));
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left - 1, r.bottom - 1);
    // The pen stays selected on return. Callers draw their glyph lines straight after this call
    // and so get the text colour, or the shadow colour for a disabled box.
    dc.SelectPen(platform::Pen(platform::PS_SOLID, 1,
                               enabled ? platform::GetSysColor(platform::COLOR_BTNTEXT) : dark));
}

} // namespace

ImageChildFrame::ImageChildFrame() = default;

// Destroyed here and not left to the base class: once this body has ended, a virtual call no
// longer reaches this class's OnDestroy, and view_ is gone.
ImageChildFrame::~ImageChildFrame() {
    DestroyWindow();
}

// Takes over the document and the view even when it returns false. The window is created hidden
// and shown only once the view is in place, so the view does not appear before it is laid out. If
// the view fails to create, the frame is already in liveFrames and stays there until OnDestroy
// takes it out.
bool ImageChildFrame::CreateFrame(platform::Window* parent, const RECT& rect, std::string_view title,
                                  std::unique_ptr<BaseDoc> document, std::unique_ptr<BaseView> view) {
    document_ = std::move(document);
    title_ = std::string(title);
    if (!Create(parent, rect, title, false))
        return false;
    liveFrames.push_back(this);
    if (view) {
        view_ = std::move(view);
        // The document also gives the designer the image's fields in edit mode.
        view_->SetDocument(document_.get());
        if (!view_->Create(this, GetViewRect(), "", true))
            return false;
        SetActiveView(view_.get());
    }
    ShowWindow(true);
    Activate();
    return true;
}

// Only the offset changes, never the size. With an area that starts at (0, 30), a frame at (40,
// 80) is stored as (40, 50).
RECT ImageChildFrame::ToStoredPlace(const RECT& rect) const {
    // The image area starts below the main frame's menu row, the floating one below the toolbar
    // window: counted from there, a place saved in one mode is the same place in the other.
    const RECT area = GetArea();
    return RECT{rect.left - area.left, rect.top - area.top, rect.right - area.left, rect.bottom - area.top};
}

// The reverse of ToStoredPlace, except that the result is then fitted to the present area. A place
// saved in a larger area may therefore not come back exactly.
RECT ImageChildFrame::FromStoredPlace(const RECT& place) const {
    const RECT area = GetArea();
    return KeepInArea(
        RECT{place.left + area.left, place.top + area.top, place.right + area.left, place.bottom + area.top});
}

// One step right and down from the newest frame, or the area's corner when that would not fit
// whole. With a step of 20, an area of 800 by 600 and a size of 300 by 200, a newest frame at
// (480, 100) gives (500, 120), which just fits. The one after would end at 820, so it starts again
// in the corner. A null `newest` gives the corner too.
RECT ImageChildFrame::CascadeRect(const RECT& area, platform::SIZE size, const RECT* newest) {
    platform::POINT at{area.left, area.top};
    if (newest) {
        const platform::POINT next{newest->left + kCascadeStep, newest->top + kCascadeStep};
        if (next.x >= area.left && next.y >= area.top && next.x + size.cx <= area.right &&
            next.y + size.cy <= area.bottom)
            at = next;
    }
    return RECT{at.x, at.y, at.x + size.cx, at.y + size.cy};
}

void ImageChildFrame::PlaceAsNew() {
    const ImageChildFrame* newest = nullptr;
    // The loop runs on to the end on purpose: later entries were created later, so the last match
    // is the newest visible frame of the same parent.
    for (const ImageChildFrame* frame : liveFrames) {
        if (frame != this && frame->GetParent() == GetParent() && frame->IsWindowVisible())
            newest = frame;
    }
    const RECT newestRect = newest ? newest->GetWindowRect() : RECT{};
    const RECT now = GetWindowRect();
    MoveWindow(CascadeRect(GetArea(), platform::SIZE{now.Width(), now.Height()}, newest ? &newestRect : nullptr));
}

const std::vector<ImageChildFrame*>& ImageChildFrame::AllFrames() {
    return liveFrames;
}

// Null when no screen is in use, and also when the one in use is a frame of another class.
ImageChildFrame* ImageChildFrame::GetActiveImageFrame() {
    return dynamic_cast<ImageChildFrame*>(ImageArea::InUse());
}

// The early return needs both conditions. A frame that is in use but covered by another still has
// to be lifted.
void ImageChildFrame::Activate() {
    // Lifting a frame repaints it whole, and the bars lifted above it after: every click on the
    // screen the user works in would cost a full repaint.
    if (GetActiveImageFrame() == this && IsOnTop())
        return;
    MakeActive();
    PlaceOnTop();
}

// Changes which frame is in use without touching the stacking. The old one is switched off first,
// so two frames of this class are not active at once.
void ImageChildFrame::MakeActive() {
    ImageChildFrame* active = GetActiveImageFrame();
    if (active == this)
        return;
    if (active)
        active->SetActive(false);
    SetActive(true);
}

void ImageChildFrame::Deactivate() {
    if (GetActiveImageFrame() == this)
        SetActive(false);
    // The main frame holds it as its active child: the parent of an MDI frame, the program's main
    // window for a floating one.
    auto* main = dynamic_cast<platform::MDIFrameWnd*>(GetParent());
    if (!main) {
        BaseApp* app = BaseApp::Get();
        MainWindow* window = app ? app->GetMainWindow() : nullptr;
        main = window ? &window->GetFrameWindow() : nullptr;
    }
    // Cleared only while it still points here. If another frame has become the active child
    // meanwhile, that one is kept.
    if (main && main->GetActiveFrame() == this)
        main->SetActiveChild(nullptr);
}

// Sets the state of this frame alone: switching off the previous one is up to the caller, as
// MakeActive does. active_ has to be set before the repaint, because PaintFrameParts picks the
// caption colour from it. Losing the active state leaves the tab's window order as it is.
void ImageChildFrame::SetActive(bool active) {
    active_ = active;
    ImageArea::NoteActive(*this, active);
    // A tab keeps its windows in the order they were last active: the last one is active again
    // when the tab comes back.
    WorkspaceManager* workspaces = active ? WorkspaceManager::Current() : nullptr;
    if (auto* window = workspaces ? dynamic_cast<WorkspaceWindow*>(view_.get()) : nullptr)
        workspaces->BringWindowToFront(window);
    RepaintCaption();
}

ImageFrameView* ImageChildFrame::GetImageView() const {
    return dynamic_cast<ImageFrameView*>(view_.get());
}

// A press on the caption that never became a drag counts as a click on the screen, and the view
// receives it at the point where the button went down.
void ImageChildFrame::OnCaptionClickDone(CMotionSensor* sensor) {
    if (sensor && !sensor->HasMoved()) {
        if (ImageFrameView* view = GetImageView())
            view->ForwardFrameClick(sensor->GetStart());
    }
    // Comes last because `sensor` may be the very object held here; after this line it must not be
    // used.
    motionSensor_.reset();
}

// From here on the manager supplies the caption text, the button and the least width. Without one
// the frame paints title_, draws no button and keeps the default minimum size. A second call
// replaces the manager together with its button.
void ImageChildFrame::CreateCaptionManager(uintptr_t buttonKey) {
    captionManager_ = std::make_unique<clsCaptionManager<ImageChildFrame>>(*this, title_);
    captionManager_->SetButton(std::make_unique<clsCaptionButton>(GetWindowWidth(), HasMinMaxBox(), buttonKey,
                                                                  kCaptionButtonDistance, kCaptionButtonWidth));
}

void ImageChildFrame::SetCaptionButtonValue(uintptr_t buttonKey, int value) {
    if (captionManager_)
        captionManager_->SetButtonValue(buttonKey, value);
}

// Anchored 2 below the button's bottom left corner, and turned into screen coordinates before the
// view gets it. The button's key tells the view which status to show.
void ImageChildFrame::ShowImageStatusAt(const clsCaptionButton& button) {
    const POINT screen = ClientToScreen(POINT{button.GetRect().left, button.GetRect().bottom + 2});
    if (ImageFrameView* view = GetImageView())
        view->ShowImageStatus(button.GetKey(), screen);
}

void ImageChildFrame::SetLockOptions(bool lockable, bool forceLock) {
    lockable_ = lockable;
    forceLock_ = forceLock;
}

// Disabled and unchecked when the view is no ImageUI, or when no workspace tab in front holds
// windows.
ImageChildFrame::CommandState ImageChildFrame::GetLockImageState() const {
    WorkspaceManager* workspaces = WorkspaceManager::Current();
    auto* image = dynamic_cast<ImageUI*>(view_.get());
    if (!image || !workspaces || !workspaces->CurrentTabHoldsWindows())
        return {};
    CommandState state;
    // An image that is already locked can be toggled only with forceLock_, and without lockable_
    // nothing enables the command.
    state.enabled = lockable_ && (forceLock_ || !image->IsLocked());
    // A request on its way shows what it asks for.
    if (image->GetOwnershipRequestCount() > 0)
        state.checked = !image->IsOwned();
    else if (image->GetReleaseRequestCount() > 0)
        state.checked = image->IsOwned();
    else
        state.checked = image->IsOwned() || image->IsLocked();
    return state;
}

// Does not look at the enabled state itself; OnCommand checks GetLockImageState before it calls
// this. forceLock_ is passed on to the host with the request.
void ImageChildFrame::OnLockImage() {
    auto* image = dynamic_cast<ImageUI*>(view_.get());
    BaseApp* app = BaseApp::Get();
    ServerHost* server = app ? app->GetImageHost(BaseApp::kDefaultServer) : nullptr;
    if (ImageHost* host = server ? server->GetImages() : nullptr; host && image)
        host->ToggleOwnership(image, forceLock_);
}

// The background need not be erased first: PaintFrameParts fills every area it draws on.
void ImageChildFrame::RepaintCaption() {
    InvalidateRect(GetCaptionRect(), false);
}

void ImageChildFrame::RepaintCaptionRect(const RECT& rect) {
    InvalidateRect(rect, false);
}

// Uses a memory DC, so the width can be asked for at any time and not only while painting.
int ImageChildFrame::CaptionTextWidth(std::string_view text) const {
    auto dc = platform::DC::CreateCompatibleDC();
    dc->SelectFont(CaptionFont());
    return dc->GetTextExtent(text).cx;
}

std::string ImageChildFrame::GetCaptionTitle() const {
    return captionManager_ ? captionManager_->GetText() : title_;
}

// The window text, title_ and the manager's text are kept in step here. The frame asks for a
// repaint itself only when there is no manager to tell.
void ImageChildFrame::SetTitle(std::string_view title) {
    title_ = std::string(title);
    SetWindowText(title);
    if (captionManager_)
        captionManager_->OnSetText(title_);
    else
        RepaintCaption();
}

void ImageChildFrame::SetStaleMark(bool stale) {
    SetCustomCaption(stale);
    RepaintCaption();
}

// Unlike SetTitle, this also renames the document, when it is a BaseImageDoc. For any other
// document only the frame changes.
void ImageChildFrame::SetImageTitle(std::string_view title) {
    if (auto* document = dynamic_cast<BaseImageDoc*>(document_.get()))
        document->SetTitle(title);
    SetTitle(title);
}

void ImageChildFrame::BringToAttention() {
    // The tab that holds the image comes to the front first, so the frame can show.
    auto* window = dynamic_cast<WorkspaceWindow*>(GetView());
    if (WorkspaceManager* workspaces = window ? WorkspaceManager::Current() : nullptr) {
        // SwitchToTab wants an index while FindTabOfWindow gives the tab itself, so the index is
        // looked up by comparing. A window on no tab switches nothing.
        for (int index = 0; index < workspaces->GetTabCount(); ++index) {
            if (workspaces->GetTab(index) == workspaces->FindTabOfWindow(window)) {
                workspaces->SwitchToTab(index);
                break;
            }
        }
    }
    // A caption bar is opened before it is activated, so that the flash falls on the whole screen.
    if (IsIconic())
        ShowRestored();
    Activate();
    constexpr int kFlashes = 5;
    platform::FlashWindow(*this, kFlashes);
}

// Ends kBorderLine above the view's top, which leaves a line of frame colour between caption and
// view.
RECT ImageChildFrame::GetCaptionRect() const {
    const RECT client = GetClientRect();
    return RECT{kFrameBorder, kFrameBorder, client.right - kFrameBorder,
                kFrameBorder + kCaptionHeight - kBorderLine};
}

// The lower limits keep the size from going negative on a tiny frame. With a border of 4 and a
// client width of 5, the right edge is max(4, 1) = 4, so the width is 0.
RECT ImageChildFrame::ViewRectIn(SIZE client) {
    return RECT{kFrameBorder, kFrameBorder + kCaptionHeight, std::max(kFrameBorder, client.cx - kFrameBorder),
                std::max(kFrameBorder + kCaptionHeight, client.cy - kFrameBorder)};
}

RECT ImageChildFrame::GetViewRect() const {
    const RECT client = GetClientRect();
    return ViewRectIn(SIZE{client.Width(), client.Height()});
}

// In normal mode, without a view or at a zoom of 0, the view's own value is returned unchanged. In
// scale mode the zoom is the view's width at the normal place divided by the image's width: a
// normal width of 808 with borders of 4 and an image 400 wide gives 800 / 400 = 2.0.
double ImageChildFrame::GetNormalZoom() const {
    // Computed from the normal place even when the frame is there: the view zooms to its size as
    // laid out, which while the window manager is still at work may be one it reported on the way
    // (a size before, or one of its minimise).
    const double zoom = view_ ? view_->GetZoom() : 0.0;
    if (!scaleMode_ || zoom == 0.0)
        return zoom;
    const SIZE image = view_->GetImageSize();
    if (image.cx <= 0)
        return zoom;
    // As the view zooms to its width when the frame is sized back to its normal place.
    const RECT normal = GetNormalWindowRect();
    const RECT view = ViewRectIn(SIZE{normal.Width(), normal.Height()});
    return static_cast<double>(view.Width()) / image.cx;
}

int ImageChildFrame::HitTest(POINT p) const {
    const RECT client = GetClientRect();
    if (!Contains(client, p))
        return kHitNowhere;
    // At the size of a caption bar this rectangle has no height, so the hidden view does not claim
    // points of the bar.
    if (Contains(GetViewRect(), p))
        return kHitClient;
    // The boxes are tested before the bar check below, so they work on a caption bar as well.
    if (Contains(CloseBoxRect(client.right), p))
        return kHitClose;
    if (Contains(MaximizeBoxRect(client.right), p))
        return kHitMaximize;
    if (Contains(MinimizeBoxRect(client.right), p))
        return kHitMinimize;
    // A caption bar has no edges to size by: it moves from wherever it is taken.
    if (normalRect_)
        return kHitCaption;
    const bool left = p.x < kFrameBorder;
    const bool right = p.x >= client.right - kFrameBorder;
    const bool top = p.y < kFrameBorder;
    const bool bottom = p.y >= client.bottom - kFrameBorder;
    // Off every edge, and not in the view or a box: the rest can be taken to move the frame.
    if (!left && !right && !top && !bottom)
        return kHitCaption;
    // A corner reaches kGripLength along both of its edges, which makes it easier to catch than
    // the thin border. With a border of 4 and a grip of 16, the point (2, 10) lies on the left
    // edge but sizes the top left corner, while (2, 40) sizes only the left edge.
    const bool nearLeft = p.x < kGripLength;
    const bool nearRight = p.x >= client.right - kGripLength;
    const bool nearTop = p.y < kGripLength;
    const bool nearBottom = p.y >= client.bottom - kGripLength;
    if ((top || left) && nearTop && nearLeft)
        return ScaleSizing::kTopLeft;
    if ((top || right) && nearTop && nearRight)
        return ScaleSizing::kTopRight;
    if ((bottom || left) && nearBottom && nearLeft)
        return ScaleSizing::kBottomLeft;
    if ((bottom || right) && nearBottom && nearRight)
        return ScaleSizing::kBottomRight;
    if (left)
        return ScaleSizing::kLeft;
    if (right)
        return ScaleSizing::kRight;
    // Only top or bottom can be left here, since points on no edge have returned already.
    return top ? ScaleSizing::kTop : ScaleSizing::kBottom;
}

SIZE ImageChildFrame::GetFrameExtra() const {
    // The view has no client edge of its own: what lies around its image is the frame's caption
    // and border alone. Counting an edge would leave a strip below a corner-sized image, which
    // the view's zoom to its width does not fill, and which fitting the frame at that zoom (as a
    // workspace brings it back) leaves out.
    // The view as the frame lays it out at the frame's present size, not the window rectangle,
    // which may be where the window manager has yet to take the window.
    const SIZE window = GetLaidOutSize();
    const RECT view = GetViewRect();
    return SIZE{window.cx - view.Width(), window.cy - view.Height()};
}

// In scale mode the limit follows from the window's present size. In normal mode it is the size at
// which the whole image shows: for an image of 640 by 480, a border of 4, a scroll bar of 16 and a
// caption of 20 it is 664 by 524. Without a view the limit can fall below the minimum, which
// OnMouseMove allows for.
SIZE ImageChildFrame::GetMaxTrackSize() {
    const RECT window = GetWindowRect();
    if (scaleMode_)
        return ScaleSizing::MaxTrackSize(SIZE{window.Width(), window.Height()});
    SIZE image = view_ ? view_->GetImageSize() : SIZE{};
    if (view_ && view_->GetDisplayFieldList())
        view_->ScaleToDevice(image);
    // Room for the image and its scroll bars inside what the frame puts around its view (its border
    // and caption: the view has no edge of its own), as the scale sizing counts the frame.
    maxTrackSize_ = SIZE{image.cx + kScrollBar + 2 * kFrameBorder,
                         image.cy + kScrollBar + 2 * kFrameBorder + kCaptionHeight};
    return maxTrackSize_;
}

// The width is raised to what the caption manager needs. When the window is no wider than that,
// its present height becomes the least height too: a need of 180 in a window of 150 by 90 gives
// 180 by 90, so such a frame cannot be made lower.
SIZE ImageChildFrame::GetMinTrackSize() const {
    SIZE min = platform::kDefaultMinTrackSize;
    if (!captionManager_)
        return min;
    const int buttonWidth = captionManager_->GetMinTrackWidth();
    if (min.cx < buttonWidth) {
        min.cx = buttonWidth;
        const RECT window = GetWindowRect();
        if (buttonWidth >= window.Width())
            min.cy = window.Height();
    }
    return min;
}

// Turns a proposed rectangle into the one to use. Edit mode takes it as it is, and so does scale
// mode for a document opened from a file. Scale mode relies on imageSize_ and frameExtra_, which
// the caller must have refreshed: BeginDrag does so for a drag, WindowProc for WM_SIZING.
RECT ImageChildFrame::OnSizing(int edge, const RECT& proposed) {
    ImageFrameView* imageView = GetImageView();
    if (imageView && imageView->IsEditMode())
        return proposed;
    if (!scaleMode_) {
        // Remembered for SC_RESTORE, which switches between this size and the full one.
        sizedInNormalMode_ = true;
        normalSize_ = SIZE{proposed.Width(), proposed.Height()};
        return proposed;
    }
    const auto* document = dynamic_cast<const BaseImageDoc*>(document_.get());
    if (!view_ || (document && document->IsOpenedFromFile()))
        return proposed;
    const ScaleSizing::Result result =
        ScaleSizing::Apply(edge, proposed, frameExtra_, GetMaxTrackSize(), imageSize_, view_->GetZoom());
    // The zoom is set before the caller moves the window, so the view already has it when it is
    // laid out at the new size.
    view_->SetZoom(result.zoom);
    return result.rect;
}

namespace {

// The workspace snaps a frame whose view is on one of its tabs.
WorkspaceManager* SnappingWorkspace(BaseView* view) {
    // Null when the view is on no tab, which sends the caller to the frame's own snap_.
    // PrepareSnap and OnMoving both decide through this function, so the one that was prepared is
    // the one that is asked.
    auto* window = dynamic_cast<WorkspaceWindow*>(view);
    WorkspaceManager* workspaces = window ? WorkspaceManager::Current() : nullptr;
    return workspaces && workspaces->FindTabOfWindow(window) ? workspaces : nullptr;
}

} // namespace

// With Ctrl held the frame follows the mouse freely, neither snapped nor kept in the area.
RECT ImageChildFrame::OnMoving(const RECT& proposed, POINT cursor) const {
    if (platform::IsKeyDown(platform::VK_CONTROL))
        return proposed;
    // Puts the corner back at the same distance from the cursor as when it was taken. A window at
    // left 100 pressed at 130 has a grab offset of -30, so a cursor at 180 wants left 150; a
    // proposal of 140 is shifted by 10 before it snaps.
    const int dx = cursor.x + grabOffset_.x - proposed.left;
    const int dy = cursor.y + grabOffset_.y - proposed.top;
    WorkspaceManager* workspaces = SnappingWorkspace(view_.get());
    const RECT snapped =
        workspaces ? workspaces->SnapRect(Offset(proposed, dx, dy)) : snap_.Snap(Offset(proposed, dx, dy), true);
    // Inside the main frame the caption stays in the image area, out from under the bars; a
    // window of its own goes wherever the user takes it.
    return GetParent() ? KeepInArea(snapped) : snapped;
}

// Called once when a move begins: the bounds and obstacles gathered here serve the whole drag.
// Obstacles are the other visible frames of the same parent, and the bounds lie 2 inside the area.
void ImageChildFrame::PrepareSnap() {
    if (WorkspaceManager* workspaces = SnappingWorkspace(view_.get())) {
        workspaces->PrepareSnap(dynamic_cast<WorkspaceWindow*>(view_.get()));
        return;
    }
    snap_.Reset();
    snap_.SetSnapDistance(2 * kCaptionHeight);
    RECT area = GetArea();
    snap_.SetBounds(RECT{area.left + 2, area.top + 2, area.right - 2, area.bottom - 2});
    for (ImageChildFrame* other : liveFrames) {
        if (other != this && other->GetParent() == GetParent() && other->IsWindowVisible())
            snap_.AddObstacle(other->GetWindowRect());
    }
}

// Gives the point in the coordinates the window's rectangle uses: the parent's client area for a
// frame inside one, the screen otherwise. Client points will not do for a drag, because their
// origin moves along with the window.
POINT ImageChildFrame::ToPlacement(POINT client) const {
    POINT p = ClientToScreen(client);
    if (platform::Window* parent = GetParent()) {
        const POINT origin = parent->ClientToScreen(POINT{0, 0});
        p.x -= origin.x;
        p.y -= origin.y;
    }
    return p;
}

bool ImageChildFrame::IsIconic() const {
    return GetParent() ? normalRect_.has_value() : platform::FrameWnd::IsIconic();
}

void ImageChildFrame::ShowMinimized() {
    if (!GetParent()) {
        platform::FrameWnd::ShowMinimized();
    } else {
        // A bar already down keeps its place: a stored one given meanwhile (a load) is dropped,
        // not kept for the next minimise.
        if (normalRect_) {
            minimizedPlace_.reset();
            return;
        }
        // Has to come before the reset, since GetMinimizedRect reads minimizedPlace_.
        const RECT place = GetMinimizedRect();
        minimizedPlace_.reset();
        // Taken before the move, while the window still has its normal size. Once it is set,
        // RecalcLayout leaves the view alone, so the size of the bar does not reach it.
        normalRect_ = GetWindowRect();
        // The view keeps its size while hidden: fitting the frame to its image still measures it.
        if (view_)
            view_->ShowWindow(false);
        // The base class's version on purpose: this class's MoveWindow would take a rectangle of
        // another size as the new normal place and leave the window where it is.
        platform::FrameWnd::MoveWindow(place);
        Invalidate();
    }
    // The toolbar and the keys reach the screen in view.
    ImageArea::HandOn(*this, ImageArea::Leave::Minimised);
}

void ImageChildFrame::ShowRestored() {
    if (!GetParent()) {
        platform::FrameWnd::ShowRestored();
        return;
    }
    if (!normalRect_)
        return;
    // Copied out and cleared before the move, so that whatever the move sets off already sees a
    // normal frame and not a bar.
    const RECT normal = *normalRect_;
    normalRect_.reset();
    platform::FrameWnd::MoveWindow(normal);
    if (view_)
        view_->ShowWindow(true);
    // The layout was skipped while the frame was a bar, so the view catches up here with the size
    // it is to have.
    RecalcLayout();
    Invalidate();
}

RECT ImageChildFrame::GetNormalWindowRect() const {
    return normalRect_ ? *normalRect_ : platform::FrameWnd::GetNormalWindowRect();
}

// On a caption bar, a rectangle of another size only changes where the frame will be restored to.
// With a bar of 160 by 30, a call with 400 by 300 moves nothing now, while one with 160 by 30
// moves the bar.
void ImageChildFrame::MoveWindow(const RECT& rect) {
    // A rectangle of the bar's own size moves the bar (no frame is that low otherwise).
    const RECT now = GetWindowRect();
    if (normalRect_ && (rect.Width() != now.Width() || rect.Height() != now.Height())) {
        normalRect_ = rect;
        return;
    }
    platform::FrameWnd::MoveWindow(rect);
    // A hidden frame hears of its new size only when it shows again; its view follows now, since
    // fitting the frame to its image measures the frame around the view. A shown one lays it out
    // as it hears of the size.
    if (!IsWindowVisible())
        RecalcLayout();
}

// Finds where this frame's bar goes and changes nothing. A stored place wins if it lies whole in
// the area and no other bar is on it; otherwise the first free place along the bottom is used.
RECT ImageChildFrame::GetMinimizedRect() const {
    const RECT area = GetArea();
    const SIZE size{kMinimizedWidth, kCaptionHeight + 2 * kFrameBorder};
    // The bars this one shows among: those of its workspace tab, or else those shown.
    WorkspaceManager* workspaces = WorkspaceManager::Current();
    const auto tabOf = [workspaces](const ImageChildFrame& frame) -> const WorkspaceTab* {
        auto* window = dynamic_cast<WorkspaceWindow*>(frame.view_.get());
        return workspaces && window ? workspaces->FindTabOfWindow(window) : nullptr;
    };
    const WorkspaceTab* tab = tabOf(*this);
    std::vector<RECT> taken;
    for (const ImageChildFrame* frame : liveFrames) {
        if (frame == this || frame->GetParent() != GetParent() || !frame->IsIconic())
            continue;
        const WorkspaceTab* its = tabOf(*frame);
        // When both frames are on tabs, only the tab decides: a bar of the same tab counts even
        // while hidden, and one of another tab does not. If either has no tab, visibility decides.
        if (tab && its ? its == tab : frame->IsWindowVisible())
            taken.push_back(frame->GetWindowRect());
    }
    // A stored place another bar stands on is no place: the bar takes the first free one instead.
    if (minimizedPlace_) {
        const RECT stored = FromStoredPlace(
            RECT{minimizedPlace_->x, minimizedPlace_->y, minimizedPlace_->x + size.cx, minimizedPlace_->y + size.cy});
        if (Inside(area, stored) && ImageArea::IsFreePlace(stored, taken))
            return stored;
    }
    return ImageArea::FirstFreePlace(area, taken);
}

bool ImageChildFrame::IsMaximizeBoxEnabled() const {
    const BaseApp* app = BaseApp::Get();
    const WorkspaceManager* workspaces = app ? app->GetWorkspaceManager() : nullptr;
    return workspaces && workspaces->GetSettings().MaxOnViews;
}

// restoreRect_ holds the size to go back to and exists only between the two calls. The frame must
// not be a caption bar here, or the bar's rectangle would be saved as that size, so callers
// restore it first.
void ImageChildFrame::ToggleMaximized() {
    if (restoreRect_) {
        MoveWindow(*restoreRect_);
        restoreRect_.reset();
    } else {
        restoreRect_ = GetWindowRect();
        MoveWindow(GetArea());
    }
    Invalidate();
}

void ImageChildFrame::OnMaximizeBox() {
    const bool iconic = IsIconic();
    ShowRestored();
    // A bar whose frame filled the area before it was minimised is already at full size once
    // restored, and toggling would shrink it. In the other cases the size still has to change.
    if (!iconic || !IsMaximizedInArea())
        ToggleMaximized();
}

void ImageChildFrame::OnLButtonDown(UINT, POINT point) {
    // Before the hit test, so that a click anywhere on the frame, its boxes included, makes it the
    // screen in use.
    Activate();
    const int hit = HitTest(point);
    if (hit == kHitClient || hit == kHitNowhere)
        return;
    if (hit == kHitClose) {
        // May destroy the window, so nothing follows it.
        OnSysCommand(SC_CLOSE);
        return;
    }
    if (hit == kHitMaximize) {
        if (IsMaximizeBoxEnabled())
            OnMaximizeBox();
        return;
    }
    if (hit == kHitMinimize) {
        if (IsIconic())
            ShowRestored();
        else
            ShowMinimized();
        return;
    }
    // The caption button lies within the caption, so it is asked before a move can start. Capture
    // is needed for the release to arrive when the mouse has left the button.
    if (hit == kHitCaption && captionManager_ && captionManager_->OnLButtonDown(true, point)) {
        drag_ = Drag::Button;
        SetCapture();
        return;
    }
    BeginDrag(hit, point);
}

platform::LRESULT ImageChildFrame::WindowProc(UINT message, platform::WPARAM wParam,
                                              platform::LPARAM lParam) {
    if (message == platform::WM_SIZING && lParam) {
        // Sized through the window system (the window manager's own sizing of a floating screen).
        if (drag_ != Drag::None)
            return 1;
        auto* proposed = reinterpret_cast<RECT*>(lParam);
        // No BeginDrag comes before sizing by the window system, so the measures OnSizing needs
        // are taken anew with each message.
        imageSize_ = view_ ? view_->GetImageSize() : SIZE{};
        frameExtra_ = GetFrameExtra();
        *proposed = OnSizing(static_cast<int>(wParam), *proposed);
        return 1;
    }
    if (message != platform::WM_NCLBUTTONDOWN)
        return platform::FrameWnd::WindowProc(message, wParam, lParam);
    // This message carries screen coordinates, while BeginDrag expects client ones: with an origin
    // at 300, an x of 340 becomes 40. The words are read as signed because a screen left of or
    // above the main one has negative coordinates.
    const POINT origin = ClientToScreen(POINT{0, 0});
    const POINT point{platform::LoWordSigned(lParam) - origin.x, platform::HiWordSigned(lParam) - origin.y};
    if (wParam == platform::HTCAPTION || wParam == platform::HTBOTTOMRIGHT) {
        const int hit =
            wParam == platform::HTCAPTION ? static_cast<int>(kHitCaption) : ScaleSizing::kBottomRight;
        Activate();
        BeginDrag(hit, point);
    }
    // Presses on other non-client parts end here and do not reach the base class.
    return 0;
}

// Records the window, the cursor and the view's measures at the press. Later mouse moves are
// worked out from this start and not from the previous step, so limits and snapping along the way
// do not add up.
void ImageChildFrame::BeginDrag(int hit, POINT point) {
    // A window filled by the window system cannot be sized. A press on its caption still goes on,
    // so that it can count as a click; OnMouseMove then keeps it from moving.
    if (hit != kHitCaption && IsFilledByWindowSystem())
        return;
    const RECT window = GetWindowRect();
    pressCursor_ = ToPlacement(point);
    dragStart_ = window;
    imageSize_ = view_ ? view_->GetImageSize() : SIZE{};
    grabOffset_ = POINT{window.left - pressCursor_.x, window.top - pressCursor_.y};
    frameExtra_ = GetFrameExtra();
    SetCapture();
    if (hit == kHitCaption) {
        PrepareSnap();
        // The sensor works in screen coordinates and allows kClickSlopX and kClickSlopY of
        // movement before the press becomes a drag.
        motionSensor_ = std::make_unique<CMotionSensorAuto<ChildFrame>>(*this, ClientToScreen(point), kClickSlopX,
                                                                        kClickSlopY);
        drag_ = Drag::Move;
    } else {
        sizeEdge_ = hit;
        drag_ = Drag::Size;
    }
}

void ImageChildFrame::OnMouseMove(UINT flags, POINT point) {
    const bool leftDown = (flags & platform::MK_LBUTTON) != 0;
    switch (drag_) {
    case Drag::Button:
        captionManager_->OnMouseMove(HitTest(point) == kHitCaption, leftDown, point);
        break;
    case Drag::Move: {
        if (motionSensor_) {
            motionSensor_->OnMouseMove(ClientToScreen(point));
            // A press that has not become a drag leaves the window where it is.
            if (!motionSensor_->HasMoved())
                return;
        }
        if (IsFilledByWindowSystem())
            return;
        const POINT cursor = ToPlacement(point);
        const RECT proposed = Offset(dragStart_, cursor.x - pressCursor_.x, cursor.y - pressCursor_.y);
        MoveWindow(OnMoving(proposed, cursor));
        break;
    }
    case Drag::Size: {
        const POINT cursor = ToPlacement(point);
        const int dx = cursor.x - pressCursor_.x;
        const int dy = cursor.y - pressCursor_.y;
        RECT r = dragStart_;
        const bool movesLeft = sizeEdge_ == ScaleSizing::kLeft || sizeEdge_ == ScaleSizing::kTopLeft ||
                               sizeEdge_ == ScaleSizing::kBottomLeft;
        const bool movesRight = sizeEdge_ == ScaleSizing::kRight || sizeEdge_ == ScaleSizing::kTopRight ||
                                sizeEdge_ == ScaleSizing::kBottomRight;
        const bool movesTop = sizeEdge_ == ScaleSizing::kTop || sizeEdge_ == ScaleSizing::kTopLeft ||
                              sizeEdge_ == ScaleSizing::kTopRight;
        const bool movesBottom = sizeEdge_ == ScaleSizing::kBottom || sizeEdge_ == ScaleSizing::kBottomLeft ||
                                 sizeEdge_ == ScaleSizing::kBottomRight;
        const SIZE min = GetMinTrackSize();
        const SIZE max = GetMaxTrackSize();
        // The low limit wins: with a minimum of 180 and a maximum of 150 the result is 180.
        // Raising the high limit to the minimum at each call says the same.
        const auto clamp = [](int value, int low, int high) { return std::max(low, std::min(value, high)); };
        // The size is limited first and the moving edge then set from the opposite one, which
        // stays put. From left 100 to right 500, a pull of 350 with a minimum of 120 gives a width
        // of 50, raised to 120, and so left 380. Limiting the edge directly would push the whole
        // window along.
        if (movesLeft)
            r.left = r.right - clamp(r.Width() - dx, min.cx, std::max(min.cx, max.cx));
        if (movesRight)
            r.right = r.left + clamp(r.Width() + dx, min.cx, std::max(min.cx, max.cx));
        if (movesTop)
            r.top = r.bottom - clamp(r.Height() - dy, min.cy, std::max(min.cy, max.cy));
        if (movesBottom)
            r.bottom = r.top + clamp(r.Height() + dy, min.cy, std::max(min.cy, max.cy));
        // In scale mode OnSizing may alter the rectangle once more to suit the image.
        MoveWindow(OnSizing(sizeEdge_, r));
        break;
    }
    case Drag::None:
        break;
    }
}

void ImageChildFrame::OnLButtonUp(UINT, POINT point) {
    const Drag drag = drag_;
    // Cleared before capture is released and before the callbacks below, so that anything they set
    // off finds no drag under way. The copy above still tells which kind has ended.
    drag_ = Drag::None;
    if (drag == Drag::None)
        return;
    platform::Window::ReleaseCapture();
    if (drag == Drag::Button) {
        captionManager_->OnLButtonUp(HitTest(point) == kHitCaption, point);
        return;
    }
    if (drag == Drag::Move && motionSensor_) {
        // The release point counts as movement as well, or a quick drag with no mouse move before
        // the release would pass for a click.
        motionSensor_->OnMouseMove(ClientToScreen(point));
        // OnCaptionClickDone drops the sensor, so motionSensor_ is not used again after this.
        motionSensor_->OnButtonUp();
    }
}

// A double click on the caption opens a bar and does nothing to a frame already open. With Ctrl it
// shows the screen's number instead, or 0 without an image view. The caption button is left out,
// as its clicks belong to the manager.
void ImageChildFrame::OnLButtonDblClk(UINT, POINT point) {
    if (HitTest(point) != kHitCaption)
        return;
    if (captionManager_ && captionManager_->HitTest(point))
        return;
    if (!platform::IsKeyDown(platform::VK_CONTROL)) {
        if (IsIconic())
            ShowRestored();
        return;
    }
    ImageFrameView* view = GetImageView();
    platform::MessageBox(nullptr, "SID: " + std::to_string(view ? view->GetScreenId() : 0), "SID INFO",
                         platform::MB_OK);
}

void ImageChildFrame::OnRButtonUp(UINT, POINT point) {
    if (HitTest(point) == kHitCaption)
        platform::TrackPopupMenu(*this, GetSystemMenu(), ClientToScreen(point),
                                 [this](UINT command) { return IsSystemCommandEnabled(command); });
}

// The ids are the ones OnCommand passes on to OnSysCommand, so a new entry needs a case in both.
// The edit mode entry appears only when the EnableEditMode setting is present and not 0.
std::vector<platform::MenuItem> ImageChildFrame::GetSystemMenu() const {
    std::vector<platform::MenuItem> menu;
    menu.push_back({SC_RESTORE, "&Restore", {}});
    menu.push_back({SC_MINIMIZE, "Mi&nimize", {}});
    menu.push_back({SC_MAXIMIZE, "Ma&ximize", {}});
    menu.push_back({0, "", {}});
    menu.push_back({0, "Sizin&g", {{ID_SIZING_NORMAL, "Normal", {}}, {ID_SIZING_SCALE, "Scale", {}}}});
    if (GetProfileInt("", "EnableEditMode", 0) != 0) {
        menu.push_back({0, "", {}});
        menu.push_back({ID_EDIT_MODE, "Edit Mode", {}});
    }
    menu.push_back({0, "", {}});
    menu.push_back({SC_CLOSE, "&Close", {}});
    return menu;
}

// True only for a frame without a parent. One that fills its area inside a parent is told by
// IsMaximizedInArea instead.
bool ImageChildFrame::IsFilledByWindowSystem() const {
    return !GetParent() && IsZoomed();
}

// Has to agree with what OnSysCommand does: restoring is offered for a bar, for a maximised screen
// and for one sized by hand in normal mode, the cases handled there. A bar can be maximised even
// if its frame was so before, since that brings it back at full size.
bool ImageChildFrame::IsSystemCommandEnabled(UINT command) const {
    const bool maximized = IsMaximizedInArea() || IsFilledByWindowSystem();
    switch (command) {
    case SC_RESTORE:
        return IsIconic() || maximized || (sizedInNormalMode_ && !scaleMode_);
    case SC_MINIMIZE:
        return !IsIconic();
    case SC_MAXIMIZE:
        return IsMaximizeBoxEnabled() && (IsIconic() || !maximized);
    default:
        return true;
    }
}

bool ImageChildFrame::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
    const UINT command = static_cast<UINT>(wParam & 0xFFFF);
    switch (command) {
    case ID_SIZING_NORMAL:
    case ID_SIZING_SCALE:
    case ID_EDIT_MODE:
    case SC_RESTORE:
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
    case SC_CLOSE:
        OnSysCommand(command);
        return true;
    case ID_LOCK_IMAGE:
        // A disabled command does nothing, from the key as from the button.
        if (GetLockImageState().enabled)
            OnLockImage();
        return true;
    default:
        return platform::FrameWnd::OnCommand(wParam, lParam);
    }
}

void ImageChildFrame::ShowDesignerBar(bool show) {
    // The main frame holds the bar: the parent of an MDI frame, the owner of a floating one.
    platform::Window* main = GetParent() ? GetParent() : GetOwner();
    if (auto* frame = dynamic_cast<BaseFrame*>(main))
        frame->ShowPropertiesBar(show);
}

void ImageChildFrame::OnSysCommand(UINT command) {
    ImageFrameView* imageView = GetImageView();
    // What these size is the screen, not its caption bar: it comes back first.
    if ((command == ID_SIZING_NORMAL || command == ID_SIZING_SCALE || command == SC_RESTORE) && IsIconic()) {
        ShowRestored();
        if (command == SC_RESTORE)
            return;
    }
    // Read after the restore above, or the sizes below would be worked out from the caption bar.
    const RECT window = GetWindowRect();
    switch (command) {
    case ID_SIZING_NORMAL: {
        if (imageView)
            imageView->MarkFrameModeChanged();
        scaleMode_ = false;
        const RECT view = GetViewRect();
        if (view_)
            view_->SetScrollSizes(platform::MM_ANISOTROPIC, SIZE{view.Width(), view.Height()});
        // Makes room for the scroll bars of normal mode, and changing to scale takes the same
        // amount away. With a scroll bar of 16, a frame of 400 by 300 becomes 416 by 316 and then
        // 400 by 300 again.
        MoveWindow(RECT{window.left, window.top, window.right + kScrollBar, window.bottom + kScrollBar});
        break;
    }
    case ID_SIZING_SCALE: {
        if (imageView)
            imageView->MarkFrameModeChanged();
        scaleMode_ = true;
        // A size set by hand in normal mode means nothing in scale mode, so SC_RESTORE no longer
        // offers to go back to it.
        sizedInNormalMode_ = false;
        const SIZE size{window.Width() - kScrollBar, window.Height() - kScrollBar};
        if (view_)
            view_->SetScrollSizes(platform::MM_ANISOTROPIC, size);
        MoveWindow(RECT{window.left, window.top, window.left + size.cx, window.top + size.cy});
        break;
    }
    case SC_MINIMIZE:
        if (!IsIconic())
            ShowMinimized();
        break;
    case SC_MAXIMIZE:
        if (IsSystemCommandEnabled(SC_MAXIMIZE))
            OnMaximizeBox();
        break;
    case SC_RESTORE:
        // A maximised screen goes back to its size first, as the desktop restores one.
        if (IsMaximizedInArea()) {
            ToggleMaximized();
        } else if (IsFilledByWindowSystem()) {
            ShowRestored();
        } else if (sizedInNormalMode_ && !scaleMode_) {
            // Switches between the full size and the last one set by hand. With a full size of 664
            // by 524 and a set size of 400 by 300, the first restore from 400 by 300 goes to the
            // full size and the next one back.
            const SIZE max = GetMaxTrackSize();
            const SIZE to = window.Width() == max.cx && window.Height() == max.cy ? normalSize_ : max;
            MoveWindow(RECT{window.left, window.top, window.left + to.cx, window.top + to.cy});
        }
        break;
    case ID_EDIT_MODE:
        if (!imageView)
            break;
        if (imageView->IsEditMode()) {
            // The frame may be gone when this returns, so no member is used after it.
            LeaveEditMode(false);
        } else {
            imageView->SetEditMode(true, false);
            ShowDesignerBar(true);
        }
        break;
    case SC_CLOSE:
        // Such a screen is only hidden: it keeps its view and its entry in liveFrames, and can be
        // shown again.
        if (imageView && imageView->IsHideOnClose()) {
            ShowWindow(false);
            ImageArea::HandOn(*this, ImageArea::Leave::Hidden);
            break;
        }
        DestroyWindow();
        break;
    default:
        break;
    }
}

// Skipped for a caption bar, where the view would be squeezed to no height. The window check
// matters during creation: CreateFrame sets view_ before the view has a window, and a size change
// may come in between.
void ImageChildFrame::RecalcLayout() {
    if (view_ && platform::Window::IsWindow(view_->GetSafeHwnd()) && !normalRect_)
        view_->MoveWindow(GetViewRect());
}

// The caption manager does not hear of sizes in edit mode, but the view is laid out either way.
void ImageChildFrame::OnSize(UINT type, int, int) {
    ImageFrameView* imageView = GetImageView();
    if (captionManager_ && !(imageView && imageView->IsEditMode()))
        captionManager_->OnSize(static_cast<int>(type));
    RecalcLayout();
}

void ImageChildFrame::OnDestroy() {
    ImageFrameView* imageView = GetImageView();
    if (imageView && imageView->IsEditMode()) {
        if (askingToSave_) {
            // A close while the question is up (the program ending under it) does not ask again;
            // the question's answer then finds nothing left to keep.
            ShowDesignerBar(false);
            imageView->SetEditMode(false, false);
        } else if (!LeaveEditMode(true)) {
            // False means that the frame itself went away while the question was up, so no member
            // may be touched any more.
            return;
        }
    }
    motionSensor_.reset();
    captionManager_.reset();
    ImageArea::HandOn(*this, ImageArea::Leave::Closed);
    // From here on the frame no longer counts as an obstacle, as a bar in the way or as the newest
    // one.
    std::erase(liveFrames, this);
    // The view holds a plain pointer to the document, so it lets go before it is destroyed. The
    // document itself stays until the frame object goes.
    if (view_)
        view_->SetDocument(nullptr);
    view_.reset();
}

// Returns false only if the frame was destroyed during the question. Yes saves and No discards.
// Cancel keeps the edit mode, except when closing, where it counts as No because the window goes
// anyway.
bool ImageChildFrame::LeaveEditMode(bool closing) {
    // The message box handles messages while it waits, so this frame can be destroyed before the
    // answer comes. The guard tells, without touching a member.
    const platform::Guarded<ImageChildFrame> self(this);
    // Set before the box opens, for OnDestroy to see: a close that arrives meanwhile must not ask
    // a second time.
    askingToSave_ = true;
    const int answer = platform::MessageBox(this, "Save UI changes?", "", platform::MB_YESNOCANCEL);
    if (!self)
        return false;
    askingToSave_ = false;
    // Fetched only after the answer, since a view found before it could be gone by now.
    ImageFrameView* imageView = GetImageView();
    // A view gone meanwhile left nothing to keep; the frame still ends its edit mode.
    if (imageView && answer == platform::IDCANCEL && !closing)
        return true;
    ShowDesignerBar(false);
    if (imageView)
        imageView->SetEditMode(false, answer == platform::IDYES);
    return true;
}

void ImageChildFrame::OnPaint(platform::DC& dc) {
    PaintFrameParts(dc);
}

// Paints from back to front: the background covers the whole client area, then come the grip, the
// caption, the boxes, the caption button and the title. Each box glyph uses the pen DrawButtonFace
// left selected, so it must be drawn right after its face.
void ImageChildFrame::PaintFrameParts(platform::DC& dc) {
    const RECT client = GetClientRect();
    const platform::COLORREF face = platform::GetSysColor(platform::COLOR_BTNFACE);
    dc.FillRect(client, platform::Brush(face));
    dc.FrameRect(client, platform::Brush(platform::GetSysColor(platform::COLOR_BTNSHADOW)));

    // Resize grip in the bottom-right corner; a caption bar has none.
    dc.SelectPen(platform::Pen(platform::PS_SOLID, 1, platform::GetSysColor(platform::COLOR_BTNSHADOW)));
    // Three slanted lines, at distances of 3, 7 and 11 from the corner.
    for (int i = 0; i < (normalRect_ ? 0 : 3); ++i) {
        const int d = 3 + 4 * i;
        dc.MoveTo(client.right - 2, client.bottom - 2 - d);
        dc.LineTo(client.right - 2 - d, client.bottom - 2);
    }

    const ColorManager& colors = ColorManager::Instance();
    const RECT caption = GetCaptionRect();
    platform::COLORREF fill;
    platform::COLORREF text;
    // The custom caption takes its colours from the ColorManager, the plain one from the system.
    // In both, active_ chooses the fill.
    if (customCaption_) {
        fill = colors.GetColorOrDefault(active_ ? kCaptionActive : kCaptionNotActive);
        text = colors.GetColorOrDefault(kCaptionText);
    } else {
        fill = platform::GetSysColor(active_ ? platform::COLOR_HIGHLIGHT : platform::COLOR_BTNSHADOW);
        text = platform::GetSysColor(platform::COLOR_HIGHLIGHTTEXT);
    }
    dc.FillRect(caption, platform::Brush(fill));

    // Close, maximise (greyed unless the settings allow it) and minimise, right to left.
    RECT box = CloseBoxRect(client.right);
    DrawButtonFace(dc, box, false, true);
    dc.MoveTo(box.left + 4, box.top + 3);
    dc.LineTo(box.right - 4, box.bottom - 3);
    dc.MoveTo(box.right - 5, box.top + 3);
    dc.LineTo(box.left + 3, box.bottom - 3);
    box = MaximizeBoxRect(client.right);
    const bool maximizable = IsMaximizeBoxEnabled();
    DrawButtonFace(dc, box, false, maximizable);
    const platform::Brush glyph(platform::GetSysColor(maximizable ? platform::COLOR_BTNTEXT : platform::COLOR_BTNSHADOW));
    dc.FrameRect(RECT{box.left + 3, box.top + 2, box.right - 3, box.bottom - 3}, glyph);
    // The thick title line of the small window is left out when the box is disabled.
    if (maximizable)
        dc.FillRect(RECT{box.left + 3, box.top + 2, box.right - 3, box.top + 4}, glyph);
    box = MinimizeBoxRect(client.right);
    DrawButtonFace(dc, box, false, true);
    if (normalRect_) {
        // The restore box of a caption bar: two windows, one behind the other.
        const platform::Brush pen(platform::GetSysColor(platform::COLOR_BTNTEXT));
        dc.FrameRect(RECT{box.left + 6, box.top + 2, box.right - 3, box.bottom - 7}, pen);
        // Filled before it is outlined, so that the front window hides the part of the back one it
        // covers.
        dc.FillRect(RECT{box.left + 3, box.top + 6, box.right - 6, box.bottom - 3},
                    platform::Brush(platform::GetSysColor(platform::COLOR_BTNFACE)));
        dc.FrameRect(RECT{box.left + 3, box.top + 6, box.right - 6, box.bottom - 3}, pen);
        dc.FillRect(RECT{box.left + 3, box.top + 6, box.right - 6, box.top + 7}, pen);
    } else {
        dc.MoveTo(box.left + 4, box.bottom - 4);
        dc.LineTo(box.right - 4, box.bottom - 4);
    }

    // `box` is the minimise box by now, the leftmost of the three, and so the title's right limit.
    // This line has to stay after that box is drawn.
    RECT titleRect{caption.left + kCaptionButton + 2, caption.top, box.left, caption.bottom};
    if (const clsCaptionButton* button = captionManager_ ? captionManager_->GetButton() : nullptr) {
        // The title ends before the caption button, if that lies further left than the boxes.
        titleRect.right = std::min(titleRect.right, button->GetRect().left);
        const RECT& b = button->GetRect();
        const bool pressed = captionManager_->IsPressed();
        const RECT outer{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
        DrawButtonFace(dc, outer, pressed, true);
        // The coloured field moves 2 right and down while pressed. For an outer face of 20 by 12
        // at (0, 0) it spans 2 to 20 and 2 to 12 when pressed, and 0 to 18 and 0 to 10 otherwise.
        const RECT inner = pressed ? RECT{outer.left + 2, outer.top + 2, outer.right, outer.bottom}
                                   : RECT{outer.left, outer.top, outer.right - 2, outer.bottom - 2};
        dc.FillRect(RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1},
                    platform::Brush(colors.GetColor(clsCaptionButton::ColorIndexFor(button->GetValue()))));
    }
    dc.SelectFont(CaptionFont());
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SetTextColor(text);
    // A title too long for the space ends in an ellipsis, and an ampersand in it is drawn as it is
    // and not taken as a key mark.
    dc.DrawText(GetCaptionTitle(), titleRect,
                platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_END_ELLIPSIS |
                    platform::DT_NOPREFIX);
}

} // namespace TheTovrik
