/*
 * Holds a number of seconds and drives the count-down window laid over the field. The stored
 * number is the starting value, not the time left, since the counting is the window's business. A
 * value set before the window exists is only stored, and AfterCreate shows it and starts the
 * count. When the time is out, OnTimeOut reports a change to the container.
 */
#include "fields/TimerField.h"
#include "fields/FieldList.h"

#include "fields/ControlFactory.h"
#include "platform/gui/DC.h"

namespace TheTovrik {

TimerField::TimerField(int32_t id, FieldList* list, int32_t type) : ControlField(id, list, type) {
    SetIntValue(kDefaultSeconds);
    BaseField::SetWidth(kDefaultWidth);
    BaseField::SetHeight(kDefaultHeight);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> TimerField::Clone() const {
    return std::unique_ptr<BaseField>(new TimerField(*this));
}

bool TimerField::SetIntValue(int32_t seconds) {
    const bool changed = seconds != seconds_;
    if (changed) {
        if (IsControlCreated()) {
            if (IsControlInert())
                GetControl()->ShowRemaining(seconds);
            else
                GetControl()->Start(seconds);
        }
        seconds_ = seconds;
        Invalidate();
    }
    MarkChange(FieldFlags::F_VALUE, changed);
    SetState(kStateNormal);
    return changed;
}

bool TimerField::SetVisible(bool visible) {
    // The base comes first, so the field's own state is already up to date when the window is
    // shown or hidden.
    const bool changed = BaseField::SetVisible(visible);
    if (IsControlCreated())
        GetControl()->Show(visible);
    return changed;
}

bool TimerField::SetEnabled(bool enabled) {
    const bool changed = BaseField::SetEnabled(enabled);
    if (changed && IsControlCreated())
        GetControl()->Enable(enabled);
    return changed;
}

bool TimerField::SetTitle(const char* title) {
    if (!BaseField::SetTitle(title))
        return false;
    // The window shows the time left, not the title.
    FormatText();
    return true;
}

void TimerField::FormatText() {
    SetDisplayText(GetTitle());
}

void TimerField::Paint(platform::DC& dc) {
    PrintControlWindowOnWhite(dc);
}

void TimerField::OnTimeOut(int) {
    // The flag is set by hand because seconds_ stays the same, and SetIntValue with an equal value
    // would report no change.
    GetChangeFlags().Set(FieldFlags::F_VALUE);
    SetState(kStateNormal);
    NotifyContainer();
}

std::unique_ptr<TimerFieldControl> TimerField::MakeControl(ControlFactory& factory) {
    return factory.CreateTimer(*this);
}

bool TimerField::CreateWindow(TimerFieldControl& control, platform::Window* parent) {
    return control.Create(GetRect(), parent, kCentred);
}

void TimerField::AfterCreate(TimerFieldControl& control) {
    control.Show(IsVisible());
    control.Enable(IsEnabled());
    // Shown before any start, so that a window which will not count, being inert or holding 0 or
    // less, still displays its value.
    control.ShowRemaining(seconds_);
    if (!IsControlInert() && seconds_ > 0)
        control.Start(seconds_);
}

} // namespace TheTovrik
