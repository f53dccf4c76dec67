/*
 * Hosts a field list in a scrolling window and keeps list, zoom, scroll position and parent frame
 * in step. Input points gain the scroll position before the list sees them, and areas the list
 * reports lose it before they reach the window. Sizing runs both ways: a change in the list or its
 * actions fits the frame to the image, while a resized window sets the zoom from its new width.
 * Scroll changes pass through one method that moves child windows, bars and picture together. A
 * list must be attached before input or painting has any effect on fields.
 */
#include "views/BaseView.h"

#include "controls/FieldInfoDialog.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/FieldTypeFilter.h"
#include "platform/Clock.h"
#include "platform/gui/DC.h"
#include "platform/gui/FrameWnd.h"
#include "platform/gui/KeyState.h"
#include "views/BaseDoc.h"
#include "views/ViewActionList.h"

#include <algorithm>

namespace TheTovrik {

using platform::DC;
using platform::POINT;
using platform::RECT;
using platform::SIZE;
using platform::UINT;

namespace {

// Device units of a size in a map mode, as a window DC of that mode converts it.
SIZE ToDevice(DC& dc, SIZE size) {
    // Converting the origin as well and subtracting it cancels any offset of the DC, so that only
    // the scale is left in the result.
    const POINT origin = dc.LPtoDP(POINT{0, 0});
    const POINT corner = dc.LPtoDP(POINT{size.cx, size.cy});
    SIZE device{corner.x - origin.x, corner.y - origin.y};
    // In a map mode whose y axis points up, a positive height converts to a negative one; the
    // scroll sizes need plain lengths.
    if (device.cy < 0)
        device.cy = -device.cy;
    if (device.cx < 0)
        device.cx = -device.cx;
    return device;
}

// Whole-number division: 95 gives 9, and anything below 10 gives 0.
SIZE TenthOf(SIZE size) {
    return SIZE{size.cx / 10, size.cy / 10};
}

} // namespace

BaseView::BaseView() : defaultSpacing_(DefaultSpacing::FromProfile()) {}

BaseView::~BaseView() {
    // The actions are taken out along with the list instead of being dropped there, so that they
    // outlive the list, which is deleted first below.
    std::unique_ptr<ViewActionList> actions;
    std::unique_ptr<FieldList> list = TakeDisplayFieldList(&actions);
    lineGroups_.clear();
    dragOffsets_.clear();
    propertyRows_.clear();
    SetDocument(nullptr);
    // The list's fields may still own control windows; they go before this window does.
    list.reset();
    actions.reset();
    DestroyWindow();
}

// ---- FieldListContainer ----

std::unique_ptr<DC> BaseView::CreateClientDC() {
    // The DC comes back with its origin already moved by the scroll position, so the list can draw
    // in its own device units without knowing how far the view is scrolled.
    std::unique_ptr<DC> dc = GetClientDC();
    if (dc)
        OnPrepareDC(*dc);
    return dc;
}

void BaseView::ReleaseClientDC(std::unique_ptr<DC> dc) {
    dc.reset();
}

// The rectangle is in the list's device units, not client coordinates: with the view scrolled down
// by 100, a top of 120 invalidates from client row 20. Null stands for the whole client area.
void BaseView::InvalidateArea(const RECT* rect) {
    if (GetSafeHwnd() == 0)
        return;
    if (!rect) {
        Invalidate(true);
        return;
    }
    InvalidateRect(RECT{rect->left - scrollPosition_.x, rect->top - scrollPosition_.y,
                        rect->right - scrollPosition_.x, rect->bottom - scrollPosition_.y},
                   true);
}

void BaseView::CaptureMouse() {
    SetCapture();
}

bool BaseView::HasMouseCapture() {
    return GetSafeHwnd() != 0 && Window::GetCapture() == this;
}

void BaseView::ReleaseMouse() {
    Window::ReleaseCapture();
}

// Where the list's own point (0, 0) lies on the screen, which may be outside the window: a client
// area starting at x 300 and scrolled by 40 gives 260.
POINT BaseView::GetScreenOrigin() {
    const POINT origin = ClientToScreen(POINT{0, 0});
    return POINT{origin.x - scrollPosition_.x, origin.y - scrollPosition_.y};
}

void BaseView::OnFieldEvent(BaseField* field) {
    // The reporting field is the one that acted; a report without one stands for the field the
    // list activated.
    if (!field && fieldList_)
        field = fieldList_->GetPressedField();
    if (field)
        RunViewActions(field->GetId());
    // Runs even when no field was found. With no delay it marks the properties dirty and fits the
    // frame at once.
    RequestPropertiesRefresh(0);
}

void BaseView::FireViewActions(int32_t sourceFieldId) {
    RunViewActions(sourceFieldId);
}

bool BaseView::RunViewActions(int32_t sourceFieldId) {
    if (!viewActions_)
        return false;
    // The result says whether the actions handled the source field; whether they changed anything
    // is asked separately, and only a change refits the frame.
    const bool handled = viewActions_->FireActions(sourceFieldId, 0);
    if (viewActions_->IsChanged())
        FitFrameToImage(0);
    return handled;
}

// ---- Field list hosting ----

void BaseView::SetDisplayFieldList(std::unique_ptr<FieldList> list, std::unique_ptr<ViewActionList> actions) {
    // The old list must let go of this view before the assignment below deletes it. The old
    // actions are replaced last, so here too they outlive their list.
    if (fieldList_)
        fieldList_->SetContainer(nullptr);
    fieldList_ = std::move(list);
    if (fieldList_)
        fieldList_->SetContainer(this);
    viewActions_ = std::move(actions);
}

std::unique_ptr<FieldList> BaseView::TakeDisplayFieldList(std::unique_ptr<ViewActionList>* actionsOut) {
    std::unique_ptr<FieldList> list = std::move(fieldList_);
    if (list)
        list->SetContainer(nullptr);
    if (actionsOut)
        *actionsOut = std::move(viewActions_);
    else
        viewActions_.reset();
    return list;
}

BaseField* BaseView::GetFieldById(int32_t id) const {
    return fieldList_ ? fieldList_->FindField(id) : nullptr;
}

SIZE BaseView::GetImageSize() const {
    if (fieldList_)
        return fieldList_->GetExtent();
    const RECT client = GetClientRect();
    return SIZE{client.Width(), client.Height()};
}

void BaseView::ScaleToDevice(SIZE& size) const {
    size = fieldList_->ScaleToDevice(size);
}

double BaseView::GetZoom() const {
    return fieldList_ ? fieldList_->GetZoom() : 0.0;
}

void BaseView::SetZoom(double zoom) {
    // Zero is ignored because GetZoom reports it when there is no list; a zoom saved from an empty
    // view can be handed back without harm.
    if (zoom != 0.0 && fieldList_)
        fieldList_->SetZoom(zoom);
}

// Works on the document's list, which need not be the one shown. A root dimension that is zero or
// less is left alone, and an equal one is not set again.
void BaseView::SetImageExtent(int width, int height) {
    BaseDoc* document = GetBaseDoc();
    FieldList* list = document ? document->GetFieldList() : nullptr;
    if (list) {
        BaseField& root = list->GetRootField();
        if (root.GetWidth() > 0 && root.GetWidth() != width)
            root.SetWidth(width);
        if (root.GetHeight() > 0 && root.GetHeight() != height)
            root.SetHeight(height);
    }
    RequestPropertiesRefresh(0);
}

SIZE BaseView::FrameSurround(const platform::FrameWnd& frame) const {
    // The frame's own account: its window rectangle may already be where a move the window
    // manager has yet to do takes it, and a hidden frame lays its view out only as it is shown,
    // while the view keeps the size it had. The two mixed gave a surround of less than nothing,
    // and a screen back from Last at no height. So did a minimised frame's normal place against
    // the view still laid out maximised: the screen came back from a workspace load as a sliver.
    return frame.GetViewSurround(*this);
}

double BaseView::GetSmallestFittedZoom() const {
    const platform::FrameWnd* frame = platform::FrameWnd::GetParentFrame(*this);
    const SIZE extent = fieldList_ ? fieldList_->GetExtent() : SIZE{};
    if (!frame || extent.cx <= 0)
        return 0.0;
    // The inverse of the fit: a smallest frame width of 200 with 16 around the view leaves 184,
    // which for an image 368 wide is a zoom of 0.5.
    return static_cast<double>(frame->GetMinTrackSize().cx - FrameSurround(*frame).cx) / extent.cx;
}

// Takes the image at its current zoom, adds what the frame needs around the view and moves the
// frame to that size with its top-left corner kept. Without a list or a frame nothing happens.
void BaseView::FitFrameToImage(int) {
    if (!fieldList_)
        return;
    platform::FrameWnd* frame = platform::FrameWnd::GetParentFrame(*this);
    if (!frame)
        return;
    SIZE extent = fieldList_->GetExtent();
    // Only an extent that is zero in both directions is replaced; a list with just one of them
    // zero keeps what it has.
    if (extent.cx == 0 && extent.cy == 0)
        extent = kEmptyImageSize;
    SIZE size = fieldList_->ScaleToDevice(extent);

    // A maximised frame's window rectangle is the screen's: fitted from there, the screen lost its
    // place (a workspace load minimising a maximised screen brought it back at the corner).
    const RECT frameRect =
        frame->IsIconic() || frame->IsZoomed() ? frame->GetNormalWindowRect() : frame->GetWindowRect();
    const SIZE surround = FrameSurround(*frame);
    size.cx += surround.cx;
    size.cy += surround.cy;

    const SIZE minimum = frame->GetMinTrackSize();
    // A frame narrower than its minimum raises the zoom instead of leaving empty room beside the
    // image. With an extent of 100, 20 around it and a minimum of 160, the zoom becomes 1.4. The
    // height is then scaled anew, as it grows with the same zoom. The extent test keeps the
    // division from meeting zero.
    if (size.cx < minimum.cx && extent.cx > 0) {
        fieldList_->SetZoom(static_cast<double>(minimum.cx - surround.cx) / extent.cx);
        const SIZE scaled = fieldList_->ScaleToDevice(extent);
        size = SIZE{scaled.cx + surround.cx, scaled.cy + surround.cy};
    }
    frame->MoveWindow(RECT{frameRect.left, frameRect.top, frameRect.left + size.cx, frameRect.top + size.cy});
}

// ---- Document, keys, refresh ----

void BaseView::SetDocument(BaseDoc* document) {
    // Setting the same document again must not register the view a second time.
    if (document_.Get() == document)
        return;
    // The view leaves the old document while document_ still names it, and joins the new one once
    // document_ is up to date, so GetBaseDoc already answers with the new document during AddView.
    if (document_)
        document_->RemoveView(this);
    document_ = document;
    if (document_)
        document_->AddView(this);
}

int BaseView::IsKeyDown(int virtualKey) const {
    return platform::IsKeyDown(static_cast<UINT>(virtualKey)) ? kKeyDownState : 0;
}

void BaseView::RequestPropertiesRefresh(unsigned delayMs) {
    // Only the first delay counts: a request for 500 ms followed by one for 200 keeps the 500 and
    // its start tick. A request without delay neither starts nor cancels one.
    if (refreshDelayMs_ == 0 && delayMs != 0) {
        refreshDelayMs_ = delayMs;
        refreshStartTick_ = platform::GetTickCount();
    }
    propertiesDirty_ = true;
    FitFrameToImage(0);
}

// ---- Scroll view ----

void BaseView::SetScrollSizes(int mapMode, SIZE total, SIZE page, SIZE line) {
    const int previousMode = mapMode_;
    mapMode_ = mapMode;
    std::unique_ptr<DC> dc = DC::CreateCompatibleDC();
    dc->SetMapMode(mapMode);
    totalSize_ = ToDevice(*dc, total);
    pageSize_ = ToDevice(*dc, page);
    lineSize_ = ToDevice(*dc, line);
    // The order matters, as each default builds on the one before: a total width of 800 gives a
    // page of 80, and that page gives a line of 8.
    if (pageSize_.cx == 0)
        pageSize_.cx = TenthOf(totalSize_).cx;
    if (pageSize_.cy == 0)
        pageSize_.cy = TenthOf(totalSize_).cy;
    if (lineSize_.cx == 0)
        lineSize_.cx = TenthOf(pageSize_).cx;
    if (lineSize_.cy == 0)
        lineSize_.cy = TenthOf(pageSize_).cy;
    // Without a window the sizes are still stored, but there are no bars to set and nothing to
    // repaint.
    if (GetSafeHwnd() == 0)
        return;
    UpdateScrollBars();
    if (previousMode != mapMode)
        Invalidate(true);
}

void BaseView::UpdateScrollBars() {
    if (GetSafeHwnd() == 0)
        return;
    // The bars are decided on the whole window: one bar's room may make the other needed.
    const int bar = GetScrollBarSize();
    RECT client = GetClientRect();
    // The client area leaves out the bars now showing, so their room is added back. Otherwise the
    // decision would depend on the bars of the last call.
    SIZE full{client.Width() + (GetScrollBar(platform::SB_VERT).visible ? bar : 0),
              client.Height() + (GetScrollBar(platform::SB_HORZ).visible ? bar : 0)};
    bool horizontal = totalSize_.cx > full.cx;
    bool vertical = totalSize_.cy > full.cy;
    // Example with bars 16 wide: an image of 195 by 150 in a window of 200 by 100 needs the
    // vertical bar, which leaves a width of 184, so the horizontal bar is needed too.
    if (vertical && !horizontal)
        horizontal = totalSize_.cx > full.cx - bar;
    if (horizontal && !vertical)
        vertical = totalSize_.cy > full.cy - bar;
    const SIZE page{full.cx - (vertical ? bar : 0), full.cy - (horizontal ? bar : 0)};
    SetScrollBar(platform::SB_HORZ, horizontal ? totalSize_.cx : 0, page.cx, scrollPosition_.x);
    SetScrollBar(platform::SB_VERT, vertical ? totalSize_.cy : 0, page.cy, scrollPosition_.y);
    // Clamped last, against the client area as it is once the bars are set; a position beyond a
    // shrunken image is pulled back.
    ScrollToPosition(ClampScrollPosition(scrollPosition_));
}

POINT BaseView::ClampScrollPosition(POINT position) const {
    const RECT client = GetClientRect();
    // The inner maximum keeps the upper limit from falling below zero when the image is smaller
    // than the window, since std::clamp requires its limits in order.
    return POINT{std::clamp(position.x, 0, std::max(0, totalSize_.cx - client.Width())),
                 std::clamp(position.y, 0, std::max(0, totalSize_.cy - client.Height()))};
}

// The one place where the scroll position changes. It does not clamp; callers that serve the user
// pass the position through ClampScrollPosition first.
void BaseView::ScrollToPosition(POINT position) {
    if (position == scrollPosition_)
        return;
    scrollPosition_ = position;
    // Child windows sit in the list's coordinates, so their origin moves opposite to the scroll
    // position, as the picture does in OnPrepareDC.
    SetChildOrigin(POINT{-position.x, -position.y});
    for (int bar : {platform::SB_HORZ, platform::SB_VERT}) {
        const platform::ScrollBarState state = GetScrollBar(bar);
        if (state.visible)
            SetScrollBar(bar, state.range, state.page, bar == platform::SB_HORZ ? position.x : position.y);
    }
    Invalidate(true);
}

void BaseView::ScrollFieldIntoView(const BaseField& field) {
    if (fieldList_)
        ScrollIntoView(fieldList_->LogicalToDeviceRect(field.GetRect()));
}

void BaseView::OnFocusMarkMoved(BaseField& field) {
    // Only the shown list's fields have their place in this view's scroll range.
    if (field.GetFieldList() == fieldList_.get())
        ScrollFieldIntoView(field);
}

void BaseView::OnChildFocus(Window* child) {
    if (!child || focusedChild_ == child)
        return;
    // Remembered before the search, so that focus returning to this child is recognised whether or
    // not it belongs to a field.
    focusedChild_.Reset(child);
    if (fieldList_) {
        for (int i = 0; i < fieldList_->GetFieldCount(); ++i) {
            const BaseField* field = fieldList_->GetFieldAt(i);
            if (field->GetControlWindow() == child) {
                ScrollFieldIntoView(*field);
                return;
            }
        }
    }
    // A window of no field of the list: its own place shows.
    ScrollIntoView(child->GetWindowRect());
}

platform::Window* BaseView::GetTypeAheadWindow() {
    return fieldList_ ? fieldList_->GetActiveWidget() : nullptr;
}

void BaseView::ScrollIntoView(const RECT& shown) {
    if (GetSafeHwnd() == 0)
        return;
    const RECT client = GetClientRect();
    POINT position = scrollPosition_;
    // The far edge is brought in first and the near edge last, so the near edge wins when both
    // cannot fit. In a window of 100 at position 0, a range of 150 to 180 scrolls to 80, while 150
    // to 300 goes to 200 and then back to 150.
    auto follow = [](int& at, int low, int high, int extent) {
        if (high > at + extent)
            at = high - extent;
        if (low < at)
            at = low;
    };
    follow(position.x, shown.left, shown.right, client.Width());
    follow(position.y, shown.top, shown.bottom, client.Height());
    ScrollToPosition(ClampScrollPosition(position));
}

void BaseView::OnHScroll(UINT, int position) {
    ScrollToPosition(ClampScrollPosition(POINT{position, scrollPosition_.y}));
}

void BaseView::OnVScroll(UINT, int position) {
    ScrollToPosition(ClampScrollPosition(POINT{scrollPosition_.x, position}));
}

void BaseView::OnPrepareDC(DC& dc) {
    // A printed page has no scroll position, so the drawing starts at its corner.
    if (dc.IsPrinting()) {
        dc.SetViewportOrg(0, 0);
        return;
    }
    POINT origin{-scrollPosition_.x, -scrollPosition_.y};
    if (centering_) {
        const RECT client = GetClientRect();
        // Each axis is centred on its own: a total width of 300 in a client width of 500 starts at
        // 100, while a height that does not fit keeps its scrolled origin.
        if (totalSize_.cx < client.Width())
            origin.x = (client.Width() - totalSize_.cx) / 2;
        if (totalSize_.cy < client.Height())
            origin.y = (client.Height() - totalSize_.cy) / 2;
    }
    dc.SetViewportOrg(origin.x, origin.y);
}

void BaseView::OnDraw(DC& dc) {
    if (fieldList_)
        fieldList_->Paint(dc);
}

// ---- Messages ----

void BaseView::OnPaint(DC& dc) {
    OnPrepareDC(dc);
    OnDraw(dc);
}

bool BaseView::OnEraseBkgnd(DC& dc) {
    if (fieldList_)
        fieldList_->PaintBackground(dc, nullptr);
    else
        Window::OnEraseBkgnd(dc);
    return true;
}

void BaseView::OnSize(UINT type, int cx, int cy) {
    const platform::FrameWnd* frame = platform::FrameWnd::GetParentFrame(*this);
    // A size the window system reports on the way (a stale one, its minimise's) is no size the
    // user gave the screen: zoomed to it, the screen was fitted back at that zoom and kept it.
    if ((type == platform::SIZE_RESTORED || type == platform::SIZE_MAXIMIZED) && fieldList_ &&
        (!frame || frame->IsAtHeldSize())) {
        // The zoom follows the width alone: a client width of 400 for an extent of 320 gives 1.25.
        // The height has no say in it.
        const SIZE extent = fieldList_->GetExtent();
        // An image without width has nothing to zoom to.
        if (extent.cx > 0)
            fieldList_->SetZoom(static_cast<double>(cx) / extent.cx);
    }
    // The scroll total is the new client size, not the list's extent, and is set even when the
    // zoom was left alone.
    SetScrollSizes(platform::MM_ANISOTROPIC, SIZE{cx, cy});
}

POINT BaseView::ToListPoint(POINT client) const {
    return POINT{client.x + scrollPosition_.x, client.y + scrollPosition_.y};
}

const FieldList* BaseView::DesignMapping() const {
    if (const FieldList* list = DesignList())
        return list;
    return fieldList_.get();
}

// The scroll position is added before the zoom is undone, as it counts device units: at zoom 2 and
// scrolled by 50, client x 30 is device 80 and logical 40. LogicalToClient takes the same steps
// backwards.
POINT BaseView::ClientToLogical(int x, int y) const {
    const POINT at = ToListPoint(POINT{x, y});
    const FieldList* list = DesignMapping();
    return list ? list->DeviceToLogicalPoint(at) : at;
}

RECT BaseView::ClientToLogical(const RECT& client) const {
    const POINT topLeft = ClientToLogical(client.left, client.top);
    const POINT bottomRight = ClientToLogical(client.right, client.bottom);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

RECT BaseView::LogicalToClient(const RECT& logical) const {
    const FieldList* list = DesignMapping();
    const RECT device = list ? list->LogicalToDeviceRect(logical) : logical;
    return RECT{device.left - scrollPosition_.x, device.top - scrollPosition_.y,
                device.right - scrollPosition_.x, device.bottom - scrollPosition_.y};
}

void BaseView::InvalidateLogical(const RECT& logical) {
    const FieldList* list = DesignMapping();
    const RECT device = list ? list->LogicalToDeviceRect(logical) : logical;
    // The scroll position is left in here because InvalidateArea subtracts it; taking it off in
    // both places would invalidate the wrong strip.
    InvalidateArea(&device);
}

void BaseView::PressAt(UINT flags, POINT point) {
    // Default handling and pending painting come before the lock test, so a locked view still gets
    // them; only the list is kept from the press.
    DefWindowProc(platform::WM_LBUTTONDOWN, flags, platform::MakeLParam(point.x, point.y));
    UpdateWindow();
    if (IsLocked() || !fieldList_)
        return;
    const POINT at = ToListPoint(point);
    // With Home held, a click shows information on the field instead of pressing it. The mask
    // keeps the low byte of the key state, which is 1 of 0x8001 for a held key.
    if ((IsKeyDown(static_cast<int>(platform::VK_HOME)) & 0xFF) == 0) {
        fieldList_->OnMouseDown(flags, at.x, at.y, nullptr);
        return;
    }
    FieldTypeFilter filter;
    filter.AddType(FT_CAPTION);
    filter.AddType(FT_FRAME);
    filter.AddType(FT_RAISEDFRAME);
    filter.AddType(FT_DROPPEDFRAME);
    BaseField* field = fieldList_->HitTest(at, &filter);
    ShowFieldInformation(*fieldList_, field ? field->GetId() : 0);
}

void BaseView::ShowFieldInformation(FieldList& list, int32_t fieldId) {
    // The dialog works on the list by pointer, so the list has to stay alive until the modal loop
    // ends.
    FieldInfoDialog dialog(&list, fieldId);
    dialog.DoModal();
}

void BaseView::OnLButtonDown(UINT flags, POINT point) {
    PressAt(flags, point);
}

void BaseView::OnMouseMove(UINT flags, POINT point) {
    // Unlike presses and releases, moves reach the list even while the view is locked.
    if (!fieldList_)
        return;
    const POINT at = ToListPoint(point);
    fieldList_->OnMouseMove(flags, at.x, at.y);
}

void BaseView::OnLButtonUp(UINT flags, POINT point) {
    if (IsLocked() || !fieldList_)
        return;
    const POINT at = ToListPoint(point);
    fieldList_->OnMouseUp(flags, at.x, at.y, true);
}

void BaseView::OnLButtonDblClk(UINT flags, POINT point) {
    if (IsLocked())
        return;
    // The second click of a double click arrives as this message instead of a button-down, so the
    // press is made up for here.
    PressAt(flags, point);
    // Looked at again after the press: there may have been no list to begin with, or handling the
    // press may have taken it away.
    if (!fieldList_)
        return;
    const POINT at = ToListPoint(point);
    const bool pressed = fieldList_->OnDoubleClick(flags, at.x, at.y);
    // The release tells the list what the double click returned, where a plain release in
    // OnLButtonUp passes true.
    fieldList_->OnMouseUp(flags, at.x, at.y, pressed);
}

void BaseView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // The list has the first say; only a key it does not take goes on to default handling. There
    // the message parameter is put together again, repeat count in the low word and flags above
    // it: 1 and 0x1C give 0x1C0001.
    if (fieldList_ && fieldList_->OnKeyDown(flags, key))
        return;
    DefWindowProc(platform::WM_KEYDOWN, key, static_cast<platform::LPARAM>(repeat | (flags << 16)));
}

void BaseView::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    // The list acts on every key it is handed, so a release must not reach it: each key would
    // otherwise act twice.
    DefWindowProc(platform::WM_KEYUP, key, static_cast<platform::LPARAM>(repeat | (flags << 16)));
}

} // namespace TheTovrik
