/*
 * Keeps a number, its range and its step as doubles whatever the data type, and passes them on to
 * an edit-and-arrows control while one exists. The typed setters check the data type and hand over
 * to StoreValue or StoreStep, which update the control only on a change. In the other direction
 * OnSpinValue stores what the control reports and then notifies the container. For printing, Paint
 * moves the live windows, copies their pictures to the page and moves them back.
 */
#include "fields/SpinButtonField.h"

#include "fields/ControlFactory.h"
#include "fields/FieldList.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DC.h"
#include "platform/gui/Window.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace TheTovrik {

SpinButtonField::SpinButtonField(int32_t id, FieldList* list, int32_t type) : ControlField(id, list, type) {
    BaseField::SetWidth(kDefaultWidth);
    BaseField::SetHeight(kDefaultHeight);
    FormatText();
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

SpinButtonField::SpinButtonField(const SpinButtonField& other)
    : ControlField(other), lower_(other.lower_), upper_(other.upper_), value_(other.value_),
      step_(other.step_), dataType_(other.dataType_) {}

std::unique_ptr<BaseField> SpinButtonField::Clone() const {
    return std::unique_ptr<BaseField>(new SpinButtonField(*this));
}

int32_t SpinButtonField::Truncate(double value) {
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, whose
    // result is then undefined.
    if (std::isnan(value))
        return 0;
    // Limits are tested before the cast because converting a double outside the target range is
    // undefined. So 3e9 gives 2147483647, while -2.9 gives -2.
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

int32_t SpinButtonField::GetIntValue() const {
    return Truncate(value_);
}

// Text, control and repainting follow only a real change, but the state returns to normal even
// when the same number is stored again.
bool SpinButtonField::StoreValue(double value) {
    const bool changed = value != value_;
    if (changed) {
        value_ = value;
        if (IsControlCreated())
            GetControl()->SetValue(value);
        FormatText();
        Invalidate();
    }
    MarkChange(FieldFlags::F_VALUE, changed);
    SetState(kStateNormal);
    return changed;
}

bool SpinButtonField::SetIntValue(int32_t value) {
    // False means either that the field has another data type, in which case nothing is touched,
    // or that the number was already stored.
    return dataType_ == kInteger && StoreValue(value);
}

bool SpinButtonField::SetDoubleValue(double value) {
    return dataType_ == kDouble && StoreValue(value);
}

bool SpinButtonField::SetDataType(int32_t type) {
    const bool changed = type != dataType_;
    dataType_ = type;
    MarkChange(kDataTypeBit, changed);
    return changed || IsTrackingAllChanges();
}

void SpinButtonField::FormatText() {
    // The longest finite double has 309 digits before the point; with sign, point, two decimals
    // and the terminator that makes 314 characters.
    char text[400];
    // A stored 2.5 reads "2" in an integer field and "2.50" otherwise.
    if (dataType_ == kInteger)
        std::snprintf(text, sizeof text, "%d", Truncate(value_));
    else
        std::snprintf(text, sizeof text, "%.2lf", value_);
    SetDisplayText(text);
}

std::unique_ptr<SpinFieldControl> SpinButtonField::MakeControl(ControlFactory& factory) {
    return factory.CreateSpin(*this);
}

bool SpinButtonField::CreateWindow(SpinFieldControl& control, platform::Window* parent) {
    // Justify -1 gives style 0, 0 gives 1, and any other value keeps 2.
    platform::DWORD style = 2;
    if (GetJustify() == -1)
        style = 0;
    else if (GetJustify() == 0)
        style = 1;
    return control.Create(GetRect(), parent, lower_, upper_, style, value_, dataType_);
}

void SpinButtonField::Paint(platform::DC& dc) {
    if (!dc.IsPrinting() || !IsControlCreated())
        return;
    // Both windows are printed in logical units, then put back on the screen.
    const platform::RECT& rect = GetRect();
    // From here on no path may return early, or the windows would stay at their unzoomed place;
    // the last line of the method moves them back.
    MoveControl(rect.left, rect.top, rect.right, rect.bottom);
    const int saved = dc.SaveDC();
    const FontSelection font = SelectFont(dc);
    if (platform::Window* edit = GetControl()->GetWindow()) {
        const platform::RECT area = edit->GetWindowRect();
        PrintWindowAt(dc, *edit, area.Width(), area.Height(), rect.left, rect.top);
    }
    // The arrows sit at the field's right edge and top.
    if (platform::Window* button = GetControl()->GetButtonWindow()) {
        // A client rectangle starts at 0, so its right edge is the button's width: 16 pixels in a
        // field ending at 175 are printed from 159.
        const platform::RECT area = button->GetClientRect();
        PrintWindowAt(dc, *button, area.Width(), area.Height(), rect.right - area.right, rect.top);
    }
    RestoreFont(dc, font);
    dc.RestoreDC(saved);
    MoveControlToZoomedRect();
}

void SpinButtonField::PrintWindowAt(platform::DC& dc, platform::Window& window, int width, int height,
                                    int left, int top) {
    if (width <= 0 || height <= 0)
        return;
    std::unique_ptr<platform::DC> memory = platform::DC::CreateCompatibleDC();
    std::unique_ptr<platform::Bitmap> bitmap = platform::Bitmap::CreateCompatible(width, height);
    // If the bitmap or the window's picture cannot be had, this part of the page is left as it is.
    if (!bitmap || !window.PrintWindow(*bitmap))
        return;
    memory->SelectBitmap(bitmap.get());
    dc.BitBlt(left, top, width, height, *memory, 0, 0);
    // Locals are destroyed in reverse order, the bitmap before the DC, so it must be deselected
    // while both still exist.
    memory->SelectBitmap(nullptr);
}

void SpinButtonField::RangeToControl() {
    if (IsControlCreated())
        GetControl()->SetRange(lower_, upper_);
}

// Raises the value along with the minimum: with a value of 5, a new minimum of 10 makes it 10. A
// lower minimum leaves the value alone.
void SpinButtonField::SetMinInt(int32_t value) {
    if (dataType_ != kInteger)
        return;
    lower_ = value;
    if (lower_ > value_)
        SetIntValue(value);
    RangeToControl();
}

void SpinButtonField::SetMaxInt(int32_t value) {
    if (dataType_ != kInteger)
        return;
    upper_ = value;
    // Pulls the value down to the new maximum: 50 becomes 20 when the maximum is set to 20.
    if (upper_ < value_)
        SetIntValue(value);
    RangeToControl();
}

void SpinButtonField::SetMinDouble(double value) {
    if (dataType_ != kDouble)
        return;
    lower_ = value;
    if (lower_ > value_)
        SetDoubleValue(value);
    RangeToControl();
}

void SpinButtonField::SetMaxDouble(double value) {
    if (dataType_ != kDouble)
        return;
    upper_ = value;
    if (upper_ < value_)
        SetDoubleValue(value);
    RangeToControl();
}

int32_t SpinButtonField::GetMinInt() const {
    // In a double field the fraction is dropped, so a minimum of 0.5 reads as 0.
    return Truncate(lower_);
}

int32_t SpinButtonField::GetMaxInt() const {
    return Truncate(upper_);
}

// A step set before the control exists is only stored; AfterCreate passes it on when the control
// is made.
bool SpinButtonField::StoreStep(double step) {
    const bool changed = step != step_;
    if (changed) {
        step_ = step;
        if (IsControlCreated())
            GetControl()->SetStep(step);
    }
    return MarkChange(FieldFlags::F_CUSTOM3, changed);
}

bool SpinButtonField::SetStepInt(int32_t step) {
    return dataType_ == kInteger && StoreStep(step);
}

bool SpinButtonField::SetStepDouble(double step) {
    return dataType_ == kDouble && StoreStep(step);
}

int32_t SpinButtonField::GetStepInt() const {
    return Truncate(step_);
}

// The setter's result is ignored, so the container is notified even if the number did not change.
// An integer field stores 3.7 as 3; with any other data type than the two known ones nothing is
// stored or reported.
void SpinButtonField::OnSpinValue(double value) {
    if (dataType_ == kInteger)
        SetIntValue(Truncate(value));
    else if (dataType_ == kDouble)
        SetDoubleValue(value);
    else
        return;
    NotifyContainer();
}

} // namespace TheTovrik
