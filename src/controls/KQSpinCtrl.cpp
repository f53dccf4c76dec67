/*
 * Keeps an edit box, an arrow button and a field in step on one number. Typed text arrives in
 * OnChange, which checks its characters and range before storing the value and passing it to the
 * field; arrows and the Up and Down keys go through OnDeltaPos and StepValue instead. The current
 * value lives in the button, and lastValue_ is what a refused text is put back to. WriteValue
 * marks the box's own writes so that OnChange can tell them from typing. OnKillFocus sends the
 * value once more and tells the container.
 */
#include "controls/KQSpinCtrl.h"

#include "controls/ControlFieldLink.h"
#include "fields/BaseField.h"
#include "platform/gui/KeyState.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace TheTovrik {

using namespace platform;

KQSpinCtrl::KQSpinCtrl() = default;

KQSpinCtrl::~KQSpinCtrl() {
    DestroyWindow();
}

std::string KQSpinCtrl::FormatValue(double value) {
    char text[64];
    std::to_chars_result result;
    // The size test keeps the int32_t cast in range: 5.0 gives "5" and 2.5 gives "2.50", but
    // 3000000000 takes the other branch and gives "3000000000.00". A value too long for the buffer
    // gives an empty string.
    if (value == std::trunc(value) && std::fabs(value) < 2147483648.0)
        result = std::to_chars(text, text + sizeof text, static_cast<int32_t>(value));
    else
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

// Empty text passes, and characters past kMaxText are not looked at. A sign fails for both types;
// "1.5" passes for kDouble only, and "1.2.3" fails at its second point.
bool KQSpinCtrl::IsValidText(std::string_view text, int dataType) {
    bool point = false;
    for (char c : text.substr(0, kMaxText)) {
        if (c >= '0' && c <= '9')
            continue;
        if (c == '.' && dataType == kDouble && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

// Only the sign of delta is used, and 0 counts as up. A step past a limit is dropped, not clamped:
// value 9, step 2 and maximum 10 give none, so the value stays 9.
std::optional<double> KQSpinCtrl::StepValue(double value, double step, int delta, double minimum,
                                            double maximum) {
    if (delta < 0) {
        const double next = value - step;
        return next >= minimum ? std::optional<double>(next) : std::nullopt;
    }
    const double next = value + step;
    return next <= maximum ? std::optional<double>(next) : std::nullopt;
}

// Shares its dividing line with ButtonRect: a box from 0 to 100 splits at 84. When the box is
// narrower than the button, the edit part shrinks to zero width instead of turning negative.
RECT KQSpinCtrl::EditRect(const RECT& rect) const {
    return RECT{rect.left, rect.top, std::max(rect.left, rect.right - KQSpinButton::kWidth), rect.bottom};
}

RECT KQSpinCtrl::ButtonRect(const RECT& rect) const {
    return RECT{std::max(rect.left, rect.right - KQSpinButton::kWidth), rect.top, rect.right, rect.bottom};
}

bool KQSpinCtrl::Create(const RECT& rect, Window* parent, double minimum, double maximum, DWORD extraStyle,
                        double value, int dataType) {
    minimum_ = minimum;
    maximum_ = maximum;
    dataType_ = dataType;
    lastValue_ = value;
    if (!CreateEdit(parent, EditRect(rect), kControlId, extraStyle, FormatValue(value)))
        return false;
    if (!button_.Create(ButtonRect(rect), parent))
        return false;
    button_.SetRange(minimum, maximum);
    button_.SetValue(value);
    button_.SetBuddy(this);
    return true;
}

void KQSpinCtrl::SetRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    button_.SetRange(minimum, maximum);
}

void KQSpinCtrl::SetValue(double value) {
    // An unchanged value leaves the text and the caret as they are.
    if (value == button_.GetValue())
        return;
    button_.SetValue(value);
    WriteValue(value);
}

void KQSpinCtrl::SetStep(double step) {
    // The accelerations are whole numbers, so a step of 0.5 truncates to 0 and is raised to 1,
    // giving 1 and 2; a step of 5 gives 5 and 10. The exact step is kept separately and is the one
    // StepValue adds.
    int n = static_cast<int>(step);
    if (n == 0)
        n = 1;
    button_.SetAcceleration(n, 2 * n);
    button_.SetStep(step);
}

void KQSpinCtrl::SetBounds(const RECT& rect) {
    MoveWindow(EditRect(rect));
    button_.MoveWindow(ButtonRect(rect));
    button_.SetBuddy(this);
}

void KQSpinCtrl::Show(bool show) {
    ShowWindow(show);
    button_.ShowWindow(show);
}

void KQSpinCtrl::Enable(bool enable) {
    EnableWindow(enable);
    button_.EnableWindow(enable);
}

void KQSpinCtrl::WriteValue(double value) {
    lastValue_ = value;
    // Must cover the whole SetText call, since a change reported during it would otherwise be
    // judged as typing and undone.
    writing_ = true;
    SetText(FormatValue(value));
    writing_ = false;
    SetCaretToEnd();
}

// Text with nothing to parse, such as an empty box, reads as 0. HUGE_VAL stands for a number too
// large to hold, so the range check in OnChange refuses it against any finite maximum.
double KQSpinCtrl::ReadValue(const std::string& text) const {
    if (dataType_ == kDouble) {
        double value = 0.0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        return result.ec == std::errc::result_out_of_range ? HUGE_VAL : value;
    }
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // More digits than any integer holds: out of every range.
    return result.ec == std::errc::result_out_of_range ? HUGE_VAL : static_cast<double>(value);
}

void KQSpinCtrl::OnDeltaPos(int delta) {
    // Only the direction counts: the acceleration decides how often a held arrow notifies, and
    // each notification is one step.
    const std::optional<double> next = StepValue(button_.GetValue(), button_.GetStep(), delta, minimum_, maximum_);
    if (!next)
        return;
    button_.SetValue(*next);
    WriteValue(*next);
}

void KQSpinCtrl::OnChange() {
    const std::string text = GetText().substr(0, kMaxText);
    if (!writing_ && !IsValidText(text, dataType_)) {
        WriteValue(lastValue_);
        return;
    }
    // Set before the range check, so leaving the box tells the container even after a refused
    // number.
    changed_ = true;
    const double value = ReadValue(text);
    if (value > maximum_ || value < minimum_) {
        // With a maximum of 50 and a last value of 6, typing "69" brings back "6". The writing_
        // test stops a loop: a last value that is itself out of range would otherwise be written
        // back again and again.
        if (!writing_)
            WriteValue(lastValue_);
        return;
    }
    button_.SetValue(value);
    lastValue_ = value;
    if (!owner_)
        return;
    if (dataType_ == kDouble)
        owner_->SetDoubleValue(value);
    else
        owner_->SetIntValue(static_cast<int32_t>(value));
}

void KQSpinCtrl::OnKillFocus(Window* newFocus) {
    if (changed_ && owner_) {
        const double value = ReadValue(GetText().substr(0, kMaxText));
        if (dataType_ == kInteger)
            owner_->SetIntValue(static_cast<int32_t>(value));
        else
            owner_->SetDoubleValue(value);
        TellContainer(*owner_);
    }
    // Cleared with or without an owner, so one edit is reported at one loss of focus only.
    changed_ = false;
    EditControl::OnKillFocus(newFocus);
}

bool KQSpinCtrl::PreTranslateKeyDown(UINT key) {
    if (key == VK_UP || key == VK_DOWN) {
        OnDeltaPos(key == VK_UP ? button_.GetAcceleration(0) : -button_.GetAcceleration(0));
        return true;
    }
    if (key != VK_RETURN && key != VK_TAB)
        return false;
    // Enter and Tab count as a confirmation: the loss of focus that follows tells the container
    // even when nothing was typed.
    changed_ = true;
    if (owner_)
        MoveFocusFromControl(*owner_, IsKeyDown(VK_SHIFT), false);
    return true;
}

void KQSpinCtrl::SetOwner(BaseField* field) {
    owner_.Reset(field);
}

} // namespace TheTovrik
