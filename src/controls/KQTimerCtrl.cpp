/*
 * Counts seconds down in a window and shows them as text. Start sets the count and the window
 * timer; each timer message is posted on as WM_COUNTDOWN_TICK, which reaches OnTick through
 * DefWindowProc. OnTick lowers the count and shows it through ShowRemaining, and at the end calls
 * either the time-out handler or the owner. running_ decides whether a tick counts.
 */
#include "controls/KQTimerCtrl.h"

#include "controls/ControlFieldLink.h"
#include "fields/BaseField.h"
#include "fields/FieldFlags.h"
#include "platform/gui/DC.h"

namespace TheTovrik {

using namespace platform;

namespace {

constexpr int kSecondsPerMinute = 60;

} // namespace

KQTimerCtrl::KQTimerCtrl() : backColor_(GetSysColor(COLOR_WINDOW)) {}

KQTimerCtrl::~KQTimerCtrl() {
    DestroyWindow();
}

// 0 gives "Time Out", 60 still gives "60 Sec", 61 gives "1 Min 1 Sec" and 120 gives "2 Min".
std::string KQTimerCtrl::FormatRemaining(int seconds) {
    if (seconds < 1)
        return kTimeOut;
    if (seconds <= kSecondsPerMinute)
        return std::to_string(seconds) + " Sec";
    const int minutes = seconds / kSecondsPerMinute;
    const int rest = seconds % kSecondsPerMinute;
    if (rest == 0)
        return std::to_string(minutes) + " Min";
    return std::to_string(minutes) + " Min " + std::to_string(rest) + " Sec";
}

bool KQTimerCtrl::Create(const RECT& rect, Window* parent, DWORD) {
    if (!Window::Create(parent, rect, ""))
        return false;
    shown_ = 0;
    SetBackgroundColor(backColor_);
    return true;
}

void KQTimerCtrl::SetOwner(BaseField* field) {
    owner_ = field;
    if (field)
        SetBackColor(ListBackgroundColor(*field));
}

void KQTimerCtrl::SetBackColor(COLORREF color) {
    backColor_ = color;
    SetBackgroundColor(color);
    Invalidate(true);
}

void KQTimerCtrl::Start(int seconds) {
    if (seconds < 1) {
        ShowRemaining(-1);
        StopTimer();
        return;
    }
    startValue_ = seconds;
    remaining_ = seconds;
    ShowRemaining(seconds);
    StopTimer();
    // Stays false when no timer could be set; the full count is then shown but does not go down.
    running_ = SetTimer(kTimerId, kTickMs) != 0;
}

void KQTimerCtrl::ShowRemaining(int seconds) {
    shown_ = seconds;
    text_ = FormatRemaining(seconds);
    SetWindowText(text_);
    Invalidate(true);
    // Applies to callers from outside too: showing a value below 1 ends a running count-down
    // without calling the handler or the owner.
    if (seconds < 1)
        StopTimer();
}

// Replaces only the text, so 90 reads "90 Sec" instead of "1 Min 30 Sec" until the next
// ShowRemaining.
void KQTimerCtrl::ShowSeconds() {
    text_ = std::to_string(shown_) + " Sec";
    SetWindowText(text_);
    Invalidate(true);
}

void KQTimerCtrl::StopTimer() {
    KillTimer(kTimerId);
    running_ = false;
}

void KQTimerCtrl::OnTimer(UINT id) {
    if (id == kTimerId)
        PostMessage(WM_COUNTDOWN_TICK);
}

LRESULT KQTimerCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COUNTDOWN_TICK)
        return Window::DefWindowProc(message, wParam, lParam);
    OnTick();
    return 1;
}

void KQTimerCtrl::OnTick() {
    // A tick still queued when the count-down was stopped or restarted belongs to no count.
    if (!running_)
        return;
    remaining_ -= 1;
    if (remaining_ > 0) {
        ShowRemaining(remaining_);
        return;
    }
    // The state is reset and the timer stopped before anyone is told, so a handler may call Start
    // again without its new count being overwritten here.
    startValue_ = -1;
    remaining_ = -1;
    ShowRemaining(-1);
    StopTimer();
    if (onTimeOut_) {
        onTimeOut_();
        // The handler replaces the owner's notification; the two are never both used.
        return;
    }
    if (!owner_)
        return;
    // The value flag is set before the container is told, so the change is already marked by then.
    owner_->GetChangeFlags().Set(FieldFlags::F_VALUE);
    owner_->Invalidate();
    TellContainer(*owner_);
}

bool KQTimerCtrl::OnEraseBkgnd(DC& dc) {
    dc.FillRect(GetClientRect(), Brush(backColor_));
    return true;
}

void KQTimerCtrl::OnPaint(DC& dc) {
    RECT rect = GetClientRect();
    // The sunken client edge.
    BaseField::PaintTopLeft(dc, rect, 1);
    BaseField::PaintBottomRight(dc, rect, 1);
    // Moves the text inside the edge just painted.
    rect.left += 2;
    rect.top += 2;
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text_, rect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace TheTovrik
