/*
 * Holds a value of a selectable type and keeps the edit box, once there is one, showing its text.
 * The setters store through the value field and then hand the new display text to the box; a
 * string is first read according to the value type and sent to the matching setter. Input from the
 * box takes the same setters and then notifies the container, so typed values and values set by
 * the program are stored in the same way.
 */
#include "fields/EditField.h"

#include "fields/ControlFactory.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/DC.h"
#include "platform/gui/EditControl.h"
#include "util/KQDate.h"
#include "util/KQException.h"
#include "util/ValueFormat.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

namespace TheTovrik {

namespace {

// The number parser skips no white space itself, so leading blanks are removed here. A line break
// is not, and a text that begins with one reads as 0.
std::string_view SkipSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// The leading decimal integer, held within the 32-bit range; 0 without one.
int32_t LeadingInteger(std::string_view text) {
    text = SkipSpaces(text);
    // The parser accepts a minus sign but no plus sign, so the plus is dropped first: "  +42 pcs"
    // becomes "42 pcs" and gives 42.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number does not even fit 64 bits and value was left untouched, so the sign in the text
    // decides which limit is returned.
    if (result.ec == std::errc::result_out_of_range)
        return !text.empty() && text.front() == '-' ? std::numeric_limits<int32_t>::min()
                                                    : std::numeric_limits<int32_t>::max();
    if (result.ec != std::errc())
        return 0;
    // A number may fit 64 bits and still be too large for the result: 3000000000 is held at
    // 2147483647.
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// The leading number, whatever the user's locale; 0 without one.
double LeadingDouble(std::string_view text) {
    text = SkipSpaces(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return !text.empty() && text.front() == '-' ? -std::numeric_limits<double>::max()
                                                    : std::numeric_limits<double>::max();
    // Reading stops at the first character that does not belong to the number, and only a point
    // separates decimals: "12.5 kg" gives 12.5, but "2,5" gives 2.
    return result.ec == std::errc() ? value : 0.0;
}

} // namespace

EditField::EditField(int32_t id, FieldList* list, int32_t)
    // Set up as a double field without a format, then the edit field's own code.
    : ControlField(id, list, FT_LISTROOT) {
    SetType(FT_EDIT);
    SetFormat(0);
    BaseField::SetWidth(kDefaultWidth);
    BaseField::SetHeight(kDefaultHeight);
    SetDisplayText("");
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> EditField::Clone() const {
    return std::unique_ptr<BaseField>(new EditField(*this));
}

bool EditField::SetControlStyle(int32_t style) {
    if (style & ES_MULTILINE) {
        style |= ES_WANTRETURN;
        if (IsControlCreated())
            GetControl()->SetMultiLine();
    }
    style_ = style;
    return true;
}

// When the value field reports no change, the box is left alone and keeps what the user typed:
// "007" in an integer field that already holds 7 is not rewritten.
bool EditField::ShowChange(bool changed) {
    if (changed && IsControlCreated())
        GetControl()->SetText(DisplayText());
    return changed;
}

bool EditField::SetIntValue(int32_t value) {
    return ShowChange(ValueField::SetIntValue(value));
}

bool EditField::SetDoubleValue(double value) {
    return ShowChange(ValueField::SetDoubleValue(value));
}

bool EditField::SetDateValue(const KQDate& date) {
    return ShowChange(ValueField::SetDateValue(date));
}

bool EditField::SetStringValue(const char* text) {
    // A null text is read as an empty one, which sets an integer or double field to 0.
    const std::string_view value = text ? text : "";
    switch (valueType_) {
    case kValueInteger:
        return SetIntValue(LeadingInteger(value));
    case kValueDouble:
        return SetDoubleValue(LeadingDouble(value));
    case kValueDate: {
        // The date is parsed into a local variable, so a failed parse touches neither the stored
        // value nor the box.
        KQDate date;
        try {
            ValueFormat::Instance().ParseDate(date, value);
        } catch (const ValueException&) {
            return false;
        }
        return SetDateValue(date);
    }
    default:
        return ShowChange(ValueField::SetStringValue(text));
    }
}

bool EditField::SetValueType(int32_t type) {
    const bool changed = type != valueType_;
    if (changed) {
        valueType_ = type;
        // An existing box is told at once, because otherwise the type reaches it only when its
        // window is created.
        if (IsControlCreated())
            GetControl()->SetValueType(type);
    }
    return MarkChange(F_DATATYPE, changed);
}

// For this and the other three control callbacks, the setter writes the formatted text back into
// the box if the value changed. The container is notified in either case, even when a typed date
// could not be read.
void EditField::OnControlDate(const KQDate& date) {
    SetDateValue(date);
    NotifyContainer();
}

void EditField::OnControlDouble(double value) {
    SetDoubleValue(value);
    NotifyContainer();
}

void EditField::OnControlText(const char* text) {
    SetStringValue(text);
    NotifyContainer();
}

void EditField::OnControlInt(int32_t value) {
    SetIntValue(value);
    NotifyContainer();
}

void EditField::Paint(platform::DC& dc) {
    PrintControlWindow(dc);
}

std::unique_ptr<EditFieldControl> EditField::MakeControl(ControlFactory& factory) {
    return factory.CreateEdit(*this);
}

bool EditField::CreateWindow(EditFieldControl& control, platform::Window* parent) {
    return control.Create(GetRect(), parent, JustifyStyle(), static_cast<platform::DWORD>(style_), DisplayText(),
                          valueType_);
}

platform::DWORD EditField::JustifyStyle() const {
    // Codes other than -1 and 0 align to the right, not just 1.
    switch (GetJustify()) {
    case -1:
        return platform::ES_LEFT;
    case 0:
        return platform::ES_CENTER;
    default:
        return platform::ES_RIGHT;
    }
}

void EditField::AfterCreate(EditFieldControl& control) {
    // A screen may hide or disable the field before its window exists.
    control.Show(IsVisible());
    control.Enable(IsEnabled());
    control.SetText(DisplayText());
}

} // namespace TheTovrik
