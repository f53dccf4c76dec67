/*
 * Hosts the toolbar and status bar in a captionless window that paints its own caption and passes
 * its commands to the main frame. SnapToBars derives the window's size from the bars, and OnSize
 * divides that height among the caption, toolbar and status bar again, so the two must agree. A
 * left press starts either a move or a press of the close box, and the release ends both.
 */
#include "app/CustomMiniDockFrame.h"

#include "app/BaseStatusBar.h"
#include "app/CScalableToolBar.h"
#include "app/FrameCommands.h"
#include "app/MainWindow.h"
#include "platform/gui/Brush.h"
#include "platform/gui/DC.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/Font.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Pen.h"
#include "views/BaseFrame.h"

#include <algorithm>

namespace TheTovrik {

namespace {

using platform::POINT;
using platform::RECT;

const platform::Font& SmallCaptionFont() {
    static const platform::Font font =
        platform::Font::Create(platform::LOGFONT{-11, platform::FW_BOLD, false, false, false, "Liberation Sans"});
    return font;
}

// The right and bottom edges lie outside: a caption of height 16 takes y 15 but not y 16.
bool HitsRect(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

CustomMiniDockFrame::CustomMiniDockFrame(MainWindow& frame) : frame_(frame) {}

CustomMiniDockFrame::~CustomMiniDockFrame() {
    // Done here and not left to the base class, so that virtual calls made during the teardown
    // still find this class's overrides and members.
    DestroyWindow();
}

bool CustomMiniDockFrame::CreateFrame(const char* title) {
    // The caption is ours: a window manager's would sit above the screen's top edge, where the
    // window is first placed, out of the user's reach.
    SetCaptionless(true);
    if (!Create(nullptr, RECT{0, 0, 640, 48}, title, false))
        return false;
    platform::InstallAccelerators(*this, FrameCommands::Accelerators());
    return true;
}

int CustomMiniDockFrame::StatusBarHeight() const {
    BaseStatusBar& bar = BaseStatusBar::GetInstance();
    // The status bar counts only while this window is its parent; otherwise its height is 0, and
    // both the measuring and the layout leave it out.
    return bar.GetWindow() && bar.GetWindow()->GetParent() == this ? bar.GetHeight() : 0;
}

void CustomMiniDockFrame::SnapToBars() {
    const CScalableToolBar* toolBar = frame_.GetScalableToolBar();
    if (!toolBar)
        return;
    const RECT desktop = platform::GetDesktopRect();
    const int bars = std::max(toolBar->GetLength(), StatusBarHeight() > 0 ? BaseStatusBar::GetFixedWidth() : 0);
    const int width = std::min({bars, kSnapMeasure, std::max(desktop.Width(), 1)});
    // With a toolbar 40 thick and a status bar 20 high, this gives 16 + 40 + 20 = 76.
    const int height = std::min(kSmallCaptionHeight + toolBar->GetThickness() + StatusBarHeight(), kSnapMeasure);
    const RECT now = GetWindowRect();
    MoveWindow(RECT{now.left, now.top, now.left + width, now.top + height});
}

RECT CustomMiniDockFrame::GetCaptionRect() const {
    return RECT{0, 0, GetClientRect().Width(), kSmallCaptionHeight};
}

RECT CustomMiniDockFrame::GetCloseBoxRect() const {
    const int right = GetClientRect().Width() - 2;
    const int size = kSmallCaptionHeight - 4;
    return RECT{right - size, 2, right, 2 + size};
}

bool CustomMiniDockFrame::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
    frame_.GetFrameWindow().SendMessage(platform::WM_COMMAND, wParam, lParam);
    return true;
}

void CustomMiniDockFrame::OnClose() {
    ShowWindow(false);
}

void CustomMiniDockFrame::OnSize(platform::UINT, int cx, int cy) {
    const int top = std::min(kSmallCaptionHeight, cy);
    // For cy 76 and a status bar of 20, the toolbar gets 16 to 56 and the status bar 56 to 76. In
    // a window too low for both, the status bar starts no higher than the caption's end.
    const int statusTop = std::max(top, cy - StatusBarHeight());
    if (CScalableToolBar* toolBar = frame_.GetScalableToolBar(); toolBar && toolBar->GetParent() == this)
        toolBar->MoveWindow(RECT{0, top, cx, statusTop});
    // True only when StatusBarHeight() is above 0, which also means that the bar has a window to
    // move.
    if (statusTop < cy)
        BaseStatusBar::GetInstance().GetWindow()->MoveWindow(RECT{0, statusTop, cx, cy});
    Invalidate();
}

void CustomMiniDockFrame::OnPaint(platform::DC& dc) {
    const RECT caption = GetCaptionRect();
    dc.FillRect(caption, platform::Brush(platform::GetSysColor(platform::COLOR_HIGHLIGHT)));
    const RECT box = GetCloseBoxRect();
    dc.FillRect(box, platform::Brush(platform::GetSysColor(platform::COLOR_BTNFACE)));
    const platform::COLORREF shadow = platform::GetSysColor(platform::COLOR_BTNSHADOW);
    dc.FrameRect(box, platform::Brush(closePressed_ ? platform::GetSysColor(platform::COLOR_BTNTEXT) : shadow));
    dc.SelectPen(platform::Pen(platform::PS_SOLID, 1, platform::GetSysColor(platform::COLOR_BTNTEXT)));
    dc.MoveTo(box.left + 3, box.top + 3);
    dc.LineTo(box.right - 3, box.bottom - 3);
    dc.MoveTo(box.right - 4, box.top + 3);
    dc.LineTo(box.left + 2, box.bottom - 3);
    const platform::Font previous = dc.SelectFont(SmallCaptionFont());
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SetTextColor(platform::GetSysColor(platform::COLOR_HIGHLIGHTTEXT));
    RECT title{caption.left + 4, caption.top, box.left - 2, caption.bottom};
    dc.DrawText(GetWindowText(), title,
                platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_END_ELLIPSIS);
    dc.SelectFont(previous);
}

void CustomMiniDockFrame::OnLButtonDown(platform::UINT, POINT point) {
    // The close box lies within the caption, so it is tested first; otherwise a press on it would
    // start a move.
    if (HitsRect(GetCloseBoxRect(), point)) {
        closePressed_ = true;
        SetCapture();
        Invalidate();
        return;
    }
    if (!HitsRect(GetCaptionRect(), point))
        return;
    moving_ = true;
    grab_ = point;
    SetCapture();
}

void CustomMiniDockFrame::OnMouseMove(platform::UINT flags, POINT point) {
    if (!moving_ || !(flags & platform::MK_LBUTTON))
        return;
    // The point is relative to the window, which moves along, so it is converted to the screen
    // first. With the grab at (40, 8) and the mouse at screen (500, 300), the window goes to (460,
    // 292) and keeps its size.
    const POINT screen = ClientToScreen(point);
    const RECT now = GetWindowRect();
    MoveWindow(RECT{screen.x - grab_.x, screen.y - grab_.y, screen.x - grab_.x + now.Width(),
                    screen.y - grab_.y + now.Height()});
}

void CustomMiniDockFrame::OnLButtonUp(platform::UINT, POINT point) {
    // Worked out before the flags are cleared. A press that began on the box but ends outside it
    // closes nothing.
    const bool close = closePressed_ && HitsRect(GetCloseBoxRect(), point);
    moving_ = false;
    closePressed_ = false;
    ReleaseCapture();
    Invalidate();
    if (close)
        OnClose();
}

} // namespace TheTovrik
