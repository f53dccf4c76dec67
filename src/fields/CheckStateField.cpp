/*
 * Holds the check state and caption of a button field and keeps its window in step with them. The
 * setters store first and pass a change on only when the window exists; a window made later
 * receives the stored value and title through CreateWindow. Painting matters only for printing.
 */
#include "fields/CheckStateField.h"
#include "fields/FieldList.h"

#include "platform/gui/DC.h"

namespace TheTovrik {

CheckStateField::CheckStateField(int32_t id, FieldList* list, int32_t type, const char* title)
    : ControlField(id, list, type) {
    SetIntValue(0);
    SetTitle(title);
    BaseField::SetWidth(kDefaultWidth);
    BaseField::SetHeight(kDefaultHeight);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

CheckStateField::CheckStateField(const CheckStateField& other) : ControlField(other), value_(other.value_) {}

bool CheckStateField::SetIntValue(int32_t value) {
    const bool changed = value != value_;
    if (changed) {
        // Stored before the window is told, so a nested call with the same value finds no change.
        value_ = value;
        if (IsControlCreated())
            GetControl()->SetCheckState(value);
        Invalidate();
    }
    // Runs for an unchanged value too, with changed false, and the state returns to normal either
    // way.
    MarkChange(FieldFlags::F_VALUE, changed);
    SetState(kStateNormal);
    return changed;
}

void CheckStateField::FormatText() {
    SetDisplayText(GetTitle());
}

bool CheckStateField::SetTitle(const char* title) {
    const bool changed = BaseField::SetTitle(title);
    if (changed) {
        FormatText();
        if (IsControlCreated())
            GetControl()->SetCaption(GetTitle());
    }
    return changed;
}

bool CheckStateField::CreateWindow(ButtonFieldControl& control, platform::Window* parent) {
    return control.Create(GetRect(), parent, JustifyStyle(), value_, GetTitle());
}

void CheckStateField::Paint(platform::DC& dc) {
    PrintControlWindowOnWhite(dc);
}

} // namespace TheTovrik
