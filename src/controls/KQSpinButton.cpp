/*
 * Turns mouse presses on a two-part arrow button into signed steps for a buddy. A press sends one
 * step and starts a timer; each timer message sends another until the button is released. The
 * direction doubles as the "held" state, so the timer, the release and a new press all go by it.
 * Range, step and value are only stored here.
 */
#include "controls/KQSpinButton.h"

#include "fields/BaseField.h"
#include "platform/Clock.h"
#include "platform/gui/DC.h"

namespace TheTovrik {

using namespace platform;

KQSpinButton::~KQSpinButton() {
    DestroyWindow();
}

bool KQSpinButton::Create(const RECT& rect, Window* parent) {
    return Window::Create(parent, rect, "");
}

void KQSpinButton::SetRange32(int minimum, int maximum) {
    rangeMin_ = minimum;
    rangeMax_ = maximum;
}

void KQSpinButton::GetRange32(int& minimum, int& maximum) const {
    minimum = rangeMin_;
    maximum = rangeMax_;
}

void KQSpinButton::SetRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // The integer range drops the fractions: 0.5 to 9.9 becomes 0 to 9, while the double limits
    // stay exact.
    SetRange32(static_cast<int>(minimum), static_cast<int>(maximum));
}

void KQSpinButton::SetAcceleration(int first, int second) {
    accelFirst_ = first;
    accelSecond_ = second;
}

void KQSpinButton::Delta(int delta) {
    if (buddy_)
        buddy_->OnDeltaPos(delta);
}

void KQSpinButton::OnLButtonDown(UINT, POINT point) {
    StopRepeating();
    // With a height of 20 the split is at 10: y = 9 steps up, y = 10 steps down.
    direction_ = point.y < GetClientRect().Height() / 2 ? 1 : -1;
    pressedAtMs_ = GetClock().NowMs();
    SetCapture();
    Delta(direction_ * accelFirst_);
    SetTimer(kRepeatTimer, kRepeatDelayMs);
}

void KQSpinButton::OnLButtonUp(UINT, POINT) {
    StopRepeating();
}

void KQSpinButton::OnTimer(UINT id) {
    if (id != kRepeatTimer || direction_ == 0)
        return;
    if (!repeating_) {
        repeating_ = true;
        SetTimer(kRepeatTimer, kRepeatIntervalMs);
    }
    // Measured from the press, not from the first repeat, so the 400 ms delay counts towards the
    // 2000 ms.
    const bool accelerated = GetClock().NowMs() - pressedAtMs_ >= kSecondAccelerationMs;
    Delta(direction_ * (accelerated ? accelSecond_ : accelFirst_));
}

void KQSpinButton::StopRepeating() {
    // Makes a release without a press harmless to the timer and the capture, neither of which is
    // then held.
    if (direction_ == 0)
        return;
    direction_ = 0;
    repeating_ = false;
    KillTimer(kRepeatTimer);
    ReleaseCapture();
}

void KQSpinButton::OnPaint(DC& dc) {
    RECT rect = GetClientRect();
    const int middle = rect.Height() / 2;
    RECT up{0, 0, rect.right, middle};
    RECT down{0, middle, rect.right, rect.bottom};
    BaseField::Paint3DButton(dc, up, BaseField::kColor3DLight, false);
    BaseField::Paint3DButton(dc, down, BaseField::kColor3DLight, false);
    const Brush arrow(GetSysColor(COLOR_BTNTEXT));
    const int cx = rect.Width() / 2;
    for (int row = 0; row < 3; ++row) {
        // Rows 0, 1 and 2 are 1, 3 and 5 pixels wide. With middle = 10 the up arrow fills y = 4 to
        // 6 downwards, while the down arrow starts with its tip at y = 16 and widens upwards to
        // 14.
        dc.FillRect(RECT{cx - row, middle / 2 - 1 + row, cx + row + 1, middle / 2 + row}, arrow);
        dc.FillRect(
            RECT{cx - row, middle + middle / 2 + 1 - row, cx + row + 1, middle + middle / 2 + 2 - row},
            arrow);
    }
}

void KQSpinButton::SetBuddy(SpinButtonBuddy* buddy) {
    buddy_.Reset(buddy);
}

} // namespace TheTovrik
