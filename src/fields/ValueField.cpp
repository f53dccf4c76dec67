/*
 * Holds one number, date or string as a field. A single double carries the integer, the double,
 * the date serial or, for a string, the length limit; the string itself lives in the display text.
 * A value setter compares, stores, remakes the text through OnValueChanged, then marks the change
 * group and resets the state. Painting draws that text, or a word for the state, with blink and
 * caret. A click opens an editor chosen by type and format, and AcceptWidgetValue brings its
 * result back through the same setters.
 */
#include "fields/ValueField.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldTypeCodes.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/Pen.h"
#include "platform/gui/Window.h"
#include "util/DoublesNearlyEqual.h"
#include "util/KQException.h"
#include "util/Profile.h"
#include "util/ValueFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace TheTovrik {

using platform::DC;
using platform::POINT;
using platform::RECT;

namespace {

// Both int limits are exact as doubles, so TruncateToInt can compare with them before its cast.
// They are also the bounds of a new integer field.
constexpr double kIntMin = -2147483648.0;
constexpr double kIntMax = 2147483647.0;
constexpr double kDoubleMax = std::numeric_limits<double>::max();
constexpr int32_t kDefaultIntegerFormat = 1000;
constexpr int32_t kDefaultFallbackDoubleFormat = 1003;
constexpr int32_t kDefaultDateFormat = 2000;
constexpr int kCaretWidth = 2;
// Currency fields of ids from here on serve every block of the screen.
constexpr int32_t kGlobalCurrencyIds = 100000000;
constexpr int32_t kIdBlock = 10000;

// Months count from 0, as DateNumber shows by adding 1, so 11 is December.
KQDate LastDate() {
    return KQDate(KQDate::kMaxYear, 11, 31);
}

// The date of a serial, or the fallback when the serial makes no date.
KQDate DateOf(double serial, const KQDate& fallback) {
    try {
        return KQDate(serial);
    } catch (const ValueException&) {
        return fallback;
    }
}

// Packs a date into one int so that the range message can print it: 5 March 2024, whose month is
// 2, gives 2024 * 10000 + 3 * 100 + 5 = 20240305.
int DateNumber(const KQDate& date) {
    return date.GetYear() * 10000 + (date.GetMonth() + 1) * 100 + date.GetDay();
}

// Picks the profile key for UseSmallEditor from the hundreds of the format. The remainder by 4000
// folds codes that lie 4000 apart together: 1205 and 5205 both give 12 and so "Price".
const char* NumberEditorKey(int32_t code) {
    switch ((code % 4000) / 100) {
    case 12:
        return "Price";
    case 13:
    case 14:
    case 16:
        return "Fraction";
    case 15:
        return "Bondprice";
    default:
        return "Regular";
    }
}

// Gives null for a window that is no value editor, and for null itself; the accepting functions
// then do nothing.
ValueWidget* AsEditor(platform::Window* widget) {
    return dynamic_cast<ValueWidget*>(widget);
}

} // namespace

int32_t TruncateToInt(double value) {
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value <= kIntMin)
        return std::numeric_limits<int32_t>::min();
    if (value >= kIntMax)
        return std::numeric_limits<int32_t>::max();
    // The cast drops the fraction toward zero, so -2.7 gives -2. Values beyond the int range were
    // clamped above, since casting them would be undefined; 3e9 has already returned 2147483647.
    return static_cast<int32_t>(value);
}

// The upper band is the lower one plus 4000, the same distance that NumberEditorKey folds away.
bool IsPriceFormat(int32_t code) {
    return (code >= 1200 && code <= 1999) || (code >= 5200 && code <= 5999);
}

bool IsDateFormat(int32_t code) {
    return code >= 2000 && code <= 2999;
}

bool UseSmallEditor(const char* key) {
    // Ctrl held asks for the compact editor whatever the profile says.
    if (platform::IsKeyDown(platform::VK_CONTROL))
        return true;
    // The empty default makes a missing entry look like an empty one, and both get N written for
    // them.
    std::string value = GetProfileString(ValueField::kSmallWidgetsSection, key, "");
    if (value.empty()) {
        // The entry is written so that users find it to edit.
        WriteProfileString(ValueField::kSmallWidgetsSection, key, "N");
        value = GetProfileString(ValueField::kSmallWidgetsSection, key, "N");
    }
    // Just the first letter counts, so "Yes" and "y" both choose the compact editor.
    return !value.empty() && (value[0] == 'Y' || value[0] == 'y');
}

// Shrinks rect by one pixel on each side and fills points with an arrow, starting at the tip and
// going round the head and the shaft. The result is the number of corners, or 0 with points left
// alone when fewer than 4 pixels remain in either direction; callers must not draw then.
int ArrowPolygon(std::array<POINT, 7>& points, RECT& rect, bool down) {
    rect = RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    const int w = rect.Width();
    const int h = rect.Height();
    if (w < 4 || h < 4)
        return 0;
    const int left = rect.left;
    int x1 = left + w / 3;
    // Each x is pushed past the one before it, because the divisions can make neighbours meet.
    // With w = 4, x2 and x3 both come to left + 2, so x3 moves to left + 3 and x4 to left + 4.
    if (x1 <= left)
        x1 = left + 1;
    int x2 = left + w / 2;
    if (x2 <= x1)
        x2 = x1 + 1;
    int x3 = x1 + w / 3;
    if (x3 <= x2)
        x3 = x2 + 1;
    int x4 = left + w - 1;
    if (x4 <= x3)
        x4 = x3 + 1;
    // For a down arrow in a rect from 0,0 to 14,14 the shrunk one runs from 1 to 13 with h = 12:
    // the tip is at y 12, the shoulders at 12 - 6 = 6 and the end of the shaft at 2.
    int apex, shoulder, foot;
    if (down) {
        apex = rect.bottom - 1;
        shoulder = apex - h / 2;
        foot = rect.top + 1;
    } else {
        apex = rect.top;
        shoulder = rect.top + h / 2;
        foot = rect.bottom - 1;
    }
    points = {POINT{x2, apex}, POINT{left, shoulder}, POINT{x1, shoulder}, POINT{x1, foot},
              POINT{x3, foot}, POINT{x3, shoulder},   POINT{x4, shoulder}};
    return static_cast<int>(points.size());
}

// A type outside the run from FT_INTEGER to FT_STRING is replaced by FT_DOUBLE, so the switch
// below works on a type of that run.
ValueField::ValueField(int32_t id, FieldList* list, int32_t type)
    : BaseField(id, list, type >= FT_INTEGER && type <= FT_STRING ? type : FT_DOUBLE) {
    SetEnabled(true);
    SetTitleJustify(1);
    switch (GetType()) {
    case FT_INTEGER:
        min_ = kIntMin;
        max_ = kIntMax;
        break;
    case FT_DOUBLE:
        SetFormat(kDefaultDoubleFormat);
        // The negated maximum is the lowest double; numeric_limits<double>::min() would be the
        // smallest positive normal number.
        min_ = -kDoubleMax;
        max_ = kDoubleMax;
        break;
    case FT_DATE:
        value_ = KQDate().AsDouble();
        min_ = KQDate::MinValue();
        max_ = KQDate::MaxValue();
        break;
    default:
        break;
    }
    SetHeight(kValueFieldHeight);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

// The members are copied by name, so a member added to the class must be added here too, or clones
// start with its default.
ValueField::ValueField(const ValueField& other)
    : BaseField(other), value_(other.value_), min_(other.min_), max_(other.max_), market_(other.market_),
      caret_(other.caret_), caretShown_(other.caretShown_), validityCheck_(other.validityCheck_),
      filter_(other.filter_), clickCapture_(other.clickCapture_) {}

std::unique_ptr<BaseField> ValueField::Clone() const {
    return std::unique_ptr<BaseField>(new ValueField(*this));
}

// Types without a case of their own count as double, so a field whose type was changed after
// construction still has a value type.
int32_t ValueField::GetValueType() const {
    switch (GetType()) {
    case FT_INTEGER:
        return kValueInteger;
    case FT_DATE:
        return kValueDate;
    case FT_STRING:
        return kValueString;
    default:
        return kValueDouble;
    }
}

int ValueField::StringLength() const {
    // A negative length limits nothing.
    return std::max(0, TruncateToInt(value_));
}

// Must run after value_ has its new content, because FormatText builds the display text from it.
void ValueField::OnValueChanged() {
    StartBlinking();
    FormatText();
    InvalidateValue();
}

// Asks for a repaint of the part right of the title where that is enough, so a changing value
// leaves the title alone. A field from 10 to 110 with a title 40 wide repaints 50 to 110. Without
// a list, or while hidden, nothing is requested.
void ValueField::InvalidateValue() {
    FieldList* list = GetFieldList();
    if (!list || !IsVisible())
        return;
    const platform::RECT& field = GetRect();
    const platform::RECT area{field.left + GetTitleWidth(), field.top, field.right, field.bottom};
    // A caret may stand past the area, and a highlight covers the whole field.
    if (!ShowsChangesInValueArea() || GetTitleWidth() <= 0 || area.Width() < 1 || IsCaretShown() ||
        IsHighlighted()) {
        Invalidate();
        return;
    }
    list->InvalidateRect(&area);
}

// For a string field this is the length limit kept in value_. Doubles and dates read as 0 instead
// of being truncated.
int32_t ValueField::GetIntValue() const {
    const int32_t type = GetValueType();
    return type == kValueInteger || type == kValueString ? TruncateToInt(value_) : 0;
}

// An equal integer neither reformats nor blinks, but it still sets the state to normal, so sending
// the same number again ends an error or blank state. The result tells whether the number
// differed.
bool ValueField::SetIntValue(int32_t value) {
    const int32_t type = GetValueType();
    if (type == kValueInteger) {
        const bool changed = value != TruncateToInt(value_);
        if (changed) {
            value_ = value;
            OnValueChanged();
        }
        MarkChange(FieldFlags::F_VALUE, changed);
        SetState(kStateNormal);
        return changed;
    }
    if (type == kValueString) {
        const bool changed = value != TruncateToInt(value_);
        if (changed) {
            // The new limit has to be stored before the text is set again, since SetStringValue
            // reads it through StringLength. Going from 5 to 3 turns "ABCDE" into "ABC"; a limit
            // of 0 cuts nothing.
            value_ = value;
            // Cuts the text to the new length.
            const std::string text = DisplayText();
            SetStringValue(text.c_str());
        }
        return MarkChange(F_STRINGLENGTH, changed);
    }
    return false;
}

double ValueField::GetDoubleValue() const {
    return GetValueType() == kValueDouble ? value_ : 0.0;
}

bool ValueField::SetDoubleValue(double value) {
    if (GetValueType() != kValueDouble)
        return false;
    // Nearly equal numbers count as unchanged and value_ then keeps its old content, so rounding
    // noise does not make the field blink.
    const bool changed = !DoublesNearlyEqual(value, value_);
    if (changed) {
        value_ = value;
        OnValueChanged();
    }
    MarkChange(FieldFlags::F_VALUE, changed);
    SetState(kStateNormal);
    return changed;
}

KQDate ValueField::GetDateValue() const {
    if (GetValueType() != kValueDate)
        return BaseField::GetDateValue();
    return DateOf(value_, KQDate());
}

bool ValueField::SetDateValue(const KQDate& date) {
    if (GetValueType() != kValueDate)
        return BaseField::SetDateValue(date);
    const double serial = date.AsDouble();
    // Serials are compared exactly, unlike the numbers in SetDoubleValue, so the smallest
    // difference is a change.
    const bool changed = serial != value_;
    if (changed) {
        value_ = serial;
        OnValueChanged();
    }
    MarkChange(FieldFlags::F_VALUE, changed);
    SetState(kStateNormal);
    return changed;
}

// Null for other value types, so callers must test it as SetCaretPos does. The pointer leads into
// the display text and must not be kept past the next change of that text.
const char* ValueField::GetStringValue() const {
    return GetValueType() == kValueString ? DisplayText().c_str() : nullptr;
}

bool ValueField::SetStringValue(const char* text) {
    if (GetValueType() != kValueString)
        return false;
    std::string value(text ? text : "");
    const size_t length = static_cast<size_t>(StringLength());
    // The second test serves SetIntValue, which passes the shown text back after lowering the
    // limit: the text equals itself but still has to be cut.
    const bool changed = value != DisplayText() || (length != 0 && length < value.size());
    if (changed) {
        if (length != 0 && value.size() > length)
            value.resize(length);
        SetDisplayText(std::move(value));
        OnValueChanged();
    }
    MarkChange(FieldFlags::F_VALUE, changed);
    SetState(kStateNormal);
    return changed;
}

// With the validity check off the widest int is reported, although min_ keeps its stored bound for
// when the check is turned on again.
int32_t ValueField::GetMinInt() const {
    return validityCheck_ && GetValueType() == kValueInteger ? TruncateToInt(min_)
                                                             : std::numeric_limits<int32_t>::min();
}

int32_t ValueField::GetMaxInt() const {
    return validityCheck_ && GetValueType() == kValueInteger ? TruncateToInt(max_)
                                                             : std::numeric_limits<int32_t>::max();
}

// Moves the bound without testing the value already held; bounds are applied in AcceptWidgetValue,
// when an editor hands over a new value.
bool ValueField::SetMinInt(int32_t value) {
    if (GetValueType() != kValueInteger)
        return false;
    const bool changed = value != TruncateToInt(min_);
    if (changed)
        min_ = value;
    return MarkChange(F_MINVALUE, changed);
}

bool ValueField::SetMaxInt(int32_t value) {
    if (GetValueType() != kValueInteger)
        return false;
    const bool changed = value != TruncateToInt(max_);
    if (changed)
        max_ = value;
    return MarkChange(F_MAXVALUE, changed);
}

// Unlike GetMinInt, this gives the stored bound whether or not the validity check is on. A string
// field has no bounds, as value_ is its length, and reports the lowest double.
double ValueField::GetMinValue() const {
    const int32_t type = GetValueType();
    return type == kValueInteger || type == kValueDouble || type == kValueDate ? min_ : -kDoubleMax;
}

double ValueField::GetMaxValue() const {
    const int32_t type = GetValueType();
    return type == kValueInteger || type == kValueDouble || type == kValueDate ? max_ : kDoubleMax;
}

// A bound given as a double goes to the setter of the field's own value type.
bool ValueField::SetBound(double value, double& bound, int group, bool (ValueField::*setInt)(int32_t),
                          bool (ValueField::*setDate)(const KQDate&)) {
    switch (GetValueType()) {
    case kValueDouble: {
        const bool changed = !DoublesNearlyEqual(value, bound);
        if (changed)
            bound = value;
        return MarkChange(group, changed);
    }
    case kValueInteger:
        // The setter called here compares, stores and marks by itself, and bound and group go
        // unused. The member functions passed in must therefore belong to the same bound as they
        // do. A bound of 2.9 becomes 2.
        return (this->*setInt)(TruncateToInt(value));
    case kValueDate:
        try {
            return (this->*setDate)(KQDate(value));
        } catch (const ValueException&) {
            // A serial that makes no date is refused: the old bound stays and nothing is marked.
            return false;
        }
    default:
        return false;
    }
}

bool ValueField::SetMinValue(double value) {
    return SetBound(value, min_, F_MINVALUE, &ValueField::SetMinInt, &ValueField::SetMinDate);
}

bool ValueField::SetMaxValue(double value) {
    return SetBound(value, max_, F_MAXVALUE, &ValueField::SetMaxInt, &ValueField::SetMaxDate);
}

KQDate ValueField::GetMinDate() const {
    return GetValueType() == kValueDate ? DateOf(min_, KQDate()) : KQDate();
}

// Falls back to the last day of the highest year, both for other value types and for a max_ that
// makes no date.
KQDate ValueField::GetMaxDate() const {
    return GetValueType() == kValueDate ? DateOf(max_, LastDate()) : LastDate();
}

bool ValueField::SetMinDate(const KQDate& date) {
    if (GetValueType() != kValueDate)
        return false;
    const double serial = date.AsDouble();
    const bool changed = serial != min_;
    if (changed)
        min_ = serial;
    return MarkChange(F_MINVALUE, changed);
}

bool ValueField::SetMaxDate(const KQDate& date) {
    if (GetValueType() != kValueDate)
        return false;
    const double serial = date.AsDouble();
    const bool changed = serial != max_;
    if (changed)
        max_ = serial;
    return MarkChange(F_MAXVALUE, changed);
}

const char* ValueField::GetFilterString() const {
    return GetValueType() == kValueString ? filter_.c_str() : nullptr;
}

bool ValueField::SetFilterString(const char* filter) {
    if (GetValueType() != kValueString)
        return false;
    std::string value(filter ? filter : "");
    const bool changed = value != filter_;
    if (changed) {
        filter_ = std::move(value);
        if (StringLength() != 0)
            StartBlinking();
        FormatText();
        Invalidate();
    }
    MarkChange(F_FILTERSTRING, changed);
    SetState(kStateNormal);
    return changed;
}

// Turning the check on does not test the value held now; the next number or date accepted from an
// editor is the first to meet it.
bool ValueField::SetValidityCheck(bool check) {
    const bool changed = check != validityCheck_;
    validityCheck_ = check;
    return MarkChange(F_VALIDITYCHECK, changed);
}

void ValueField::SetClickCapture(bool capture) {
    const bool changed = capture != clickCapture_;
    clickCapture_ = capture;
    MarkChange(F_CLICKCAPTURE, changed);
    SetState(kStateNormal);
}

// An index equal to the length puts the caret behind the last character. Anything outside the text
// is ignored rather than clamped, and a field that holds no string accepts just 0.
void ValueField::SetCaretPos(int index) {
    const char* text = GetStringValue();
    const int length = text ? static_cast<int>(std::char_traits<char>::length(text)) : 0;
    if (index >= 0 && index <= length)
        caret_ = index;
}

// Makes the display text from value_, with format code 0 standing for the default of the type. A
// value that the format refuses gives an empty text, so the ValueException does not reach the
// setter that called.
void ValueField::FormatText() {
    const ValueFormat& format = ValueFormat::Instance();
    const int32_t code = GetFormat();
    switch (GetValueType()) {
    case kValueInteger:
        try {
            SetDisplayText(format.FormatInt(TruncateToInt(value_), code != 0 ? code : kDefaultIntegerFormat));
        } catch (const ValueException&) {
            SetDisplayText({});
        }
        break;
    case kValueDouble:
        try {
            const int32_t used = code != 0 ? code : kDefaultFallbackDoubleFormat;
            // Rounding touches the shown text alone. value_ keeps its full precision for
            // GetDoubleValue and for the editors.
            const double shown = IsRoundToFormat() ? ValueFormat::RoundForFormat(value_, used) : value_;
            SetDisplayText(format.FormatValue(shown, used));
        } catch (const ValueException&) {
            SetDisplayText({});
        }
        break;
    case kValueDate:
        try {
            SetDisplayText(format.FormatDate(KQDate(value_), code != 0 ? code : kDefaultDateFormat));
        } catch (const ValueException&) {
            SetDisplayText({});
        }
        break;
    // The display text is itself the value here, put there by SetStringValue, so there is nothing
    // to build.
    case kValueString:
        break;
    default:
        SetDisplayText("!Type");
        break;
    }
}

void ValueField::Paint(DC& dc) {
    PaintTitleAndValue(dc);
}

void ValueField::PaintTitle(DC& dc) {
    const RECT& field = GetRect();
    // The title ends at the field's right edge even when its width is larger: a field from 0 to 50
    // with a title width of 80 gets a title area of 50.
    const RECT area{field.left, field.top, std::min(field.left + GetTitleWidth(), field.right), field.bottom};
    if (area.Width() < 1 || area.Height() < 1)
        return;
    ColorManager& colors = ColorManager::Instance();
    const bool monochrome = IsMonochromePrint(dc) && ColorStyle() == ColorManager::DarkBackground;
    const std::string& title = GetTitle();
    // Text clipped to an area the paint's clip misses would draw nothing: it is neither laid out
    // nor drawn.
    if (!dc.IsPrinting() && !dc.RectPixelsVisible(area)) {
        if (!title.empty())
            PaintFrame(dc);
        return;
    }
    POINT origin{area.left, area.top};
    if (!title.empty()) {
        PaintFrame(dc);
        origin = TextOrigin(dc, area, title, GetTitleJustify(), GetAlign(), TitleLayout());
        colors.SetTextColor(dc, monochrome ? kColorMonochromePrintBlack : TitleForeColorOrDefault());
    }
    // Needed for an empty title as well, since the opaque text call below then fills the title
    // area with this colour.
    colors.SetBkColor(dc, monochrome ? kColorMonochromePrintWhite : TitleBackColorOrDefault());
    dc.ExtTextOut(origin.x, origin.y, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &area, title, TitleLayout());
}

// The state replaces the value on the screen and not in the field: value_ and the display text
// stay, and show again once the state is normal.
std::string ValueField::ShownText() const {
    switch (GetState()) {
    case kStateError:
        return "Error";
    case kStateNotAvailable:
        return "N/A";
    case kStateBlank:
        return {};
    default:
        break;
    }
    std::string text = GetText();
    // One star stands for each char, so "ABCD" becomes "****". Keeping the size lets a caret index
    // into the display text fit the masked text too.
    if (GetFormat() == kPasswordFormat && GetValueType() == kValueString)
        text.assign(text.size(), '*');
    return text;
}

// An empty text has nothing to align and gets 0,0, so it gives no usable place for a caret;
// PaintValue handles that case by itself.
POINT ValueField::ValueTextOrigin(DC& dc, const RECT& area, const std::string& text) const {
    return text.empty() ? POINT{} : TextOrigin(dc, area, text, GetJustify(), GetAlign(), ValueLayout());
}

void ValueField::PaintValue(DC& dc) {
    const RECT& field = GetRect();
    RECT area{field.left + GetTitleWidth(), field.top, field.right, field.bottom};
    if (area.Width() < 1 || area.Height() < 1)
        return;
    // The value and its frame lie within the area (a caret may stand past it): a paint whose clip
    // misses the area skips both.
    if (!dc.IsPrinting() && !IsCaretShown() && !dc.RectPixelsVisible(area))
        return;
    const std::string text = ShownText();
    // Worked out from the full area, before the Windows scheme pulls the edges in by one pixel, so
    // that scheme shrinks the filled part without moving the text.
    const POINT origin = ValueTextOrigin(dc, area, text);
    const int style = ColorStyle();
    if (style == ColorManager::WindowsScheme)
        area = RECT{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};

    const bool printing = dc.IsPrinting();
    int32_t fore;
    if (style == ColorManager::WindowsScheme)
        fore = kColorButtonFore;
    else if (IsMonochromePrint(dc))
        fore = kColorMonochromePrintBlack;
    else
        fore = ValueForeColor();

    // The order is the priority: a mark hides the focus colour, and focus hides the state colour.
    // On paper the plain back colour takes the place of the state colour.
    int32_t back;
    if (IsMarked())
        back = kColorPending;
    else if (HasFocusMark())
        back = kColorFocus;
    else if (printing)
        back = BackColorOrDefault();
    else
        back = GetStateColor();

    // delta stays 0 unless the blink works by shifting the back colour, as in the Windows scheme;
    // other styles swap the two colours. It is kept in a variable because the caret branch has to
    // set the back colour a second time.
    int delta = 0;
    if (IsBlinkOn()) {
        if (style == ColorManager::WindowsScheme)
            delta = kBlinkDarkening;
        else
            std::swap(fore, back);
    }
    ColorManager& colors = ColorManager::Instance();
    colors.SetTextColor(dc, fore);
    colors.SetBkColorShifted(dc, back, delta);

    constexpr platform::UINT kOpaqueClipped = platform::ETO_OPAQUE | platform::ETO_CLIPPED;
    if (!IsCaretShown()) {
        dc.ExtTextOut(origin.x, origin.y, kOpaqueClipped, &area, text, ValueLayout());
    } else {
        // The setters leave caret_ alone when the text gets shorter, so it is limited here: a
        // caret at 5 in "ABC" is drawn behind the C.
        const size_t caret = std::min(static_cast<size_t>(std::max(caret_, 0)), text.size());
        const std::string before = text.substr(0, caret);
        const std::string after = text.substr(caret);
        // The area is drawn as three strips: the text before the caret, the bar, and the rest
        // moved right by the width of the bar. With origin.x at 20 and 15 pixels of text before
        // the caret, the bar covers 35 to 37 and the rest starts at 37.
        int firstRight;
        // The origin of an empty text is 0,0 and not a place in the field, so the bar is placed
        // from the left edge of the area.
        if (text.empty())
            firstRight = area.left + kCaretWidth;
        else if (caret == 0)
            firstRight = origin.x;
        else
            firstRight = origin.x + dc.GetTextExtent(before).cx;
        const RECT first{area.left, area.top, firstRight, area.bottom};
        const RECT bar{firstRight, area.top, firstRight + kCaretWidth, area.bottom};
        const RECT third{bar.right, area.top, area.right, area.bottom};
        dc.ExtTextOut(origin.x, origin.y, kOpaqueClipped, &first, before);
        colors.SetBkColorBlend(dc, back, 1, fore, 3);
        FillWithBackground(dc, bar);
        // The bar was filled with a blended colour; the value's own back colour, with its blink
        // shift, has to return before the last strip is filled.
        colors.SetBkColorShifted(dc, back, delta);
        dc.ExtTextOut(third.left, origin.y, kOpaqueClipped, &third, after);
    }
    // Comes last, because the opaque fills above would paint over the frame.
    PaintFrame(dc);
}

// The sign gives the direction and the outline colour, and 0 counts as upward. A value of 1 or -1
// fills the arrow with the outline colour; others, such as 2 or -3, get a white inside. With skip
// set nothing is drawn at all.
void ValueField::PaintArrow(DC& dc, const RECT& rect, int value, int skip) {
    if (skip != 0)
        return;
    const bool down = value < 0;
    std::array<POINT, 7> points;
    RECT inner = rect;
    if (ArrowPolygon(points, inner, down) == 0)
        return;
    ColorManager& colors = ColorManager::Instance();
    const int outline = down ? kColorSignalNegativeLight : kColorSignalPositiveLight;
    const int fill = value == 1 || value == -1 ? outline : kColorMonochromePrintWhite;
    const platform::Pen oldPen = dc.SelectPen(platform::Pen(platform::PS_SOLID, 1, colors.GetColor(outline)));
    const platform::Brush oldBrush = dc.SelectBrush(platform::Brush(colors.GetColor(fill)));
    dc.Polygon(points);
    // The former brush and pen go back in, so later drawing on this DC does not pick up the
    // colours of the arrow.
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// The background is filled before skip is tested, so a skipped call wipes a disc drawn earlier.
// PaintArrow, in contrast, leaves the rect untouched.
void ValueField::PaintSignal(DC& dc, const RECT& rect, int value, int skip) {
    FillWithBackground(dc, rect);
    if (skip != 0)
        return;
    int color;
    switch (value) {
    case -3:
        color = kColorSignalNegativeDark;
        break;
    case -2:
        color = kColorSignalNeutralDark;
        break;
    case -1:
        color = kColorSignalPositiveDark;
        break;
    case 1:
        color = kColorSignalPositiveLight;
        break;
    case 2:
        color = kColorSignalNeutralLight;
        break;
    case 3:
        color = kColorSignalNegativeLight;
        break;
    default:
        color = kColorBlank;
        break;
    }
    const platform::COLORREF rgb = ColorManager::Instance().GetColor(color);
    const platform::Pen oldPen = dc.SelectPen(platform::Pen(platform::PS_SOLID, 1, rgb));
    const platform::Brush oldBrush = dc.SelectBrush(platform::Brush(rgb));
    // The disc keeps 3 pixels free on each side: a rect of 20 by 20 gets a disc in 14 by 14.
    dc.Ellipse(RECT{rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3});
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void ValueField::Click() {
    // A disabled field opens no editor but still reports the click to the container.
    if (!IsEnabled()) {
        if (FieldList* list = GetFieldList())
            list->NotifyContainer();
        return;
    }
    switch (GetValueType()) {
    case kValueInteger:
    case kValueDouble: {
        // A number can carry a date format in the digits above the last four or in the last four:
        // 20010000 / 10000 and 12001 % 10000 both give 2001 and open the date editor. Price
        // formats are tested first, and whatever is left gets the keypad.
        const int32_t code = GetFormat();
        if (IsPriceFormat(code))
            OpenPriceEditor();
        else if (IsDateFormat(code / 10000) || IsDateFormat(code % 10000))
            OpenDateEditor();
        else
            OpenKeypadEditor();
        break;
    }
    case kValueDate:
        OpenDateEditor();
        break;
    case kValueString:
        OpenTextEditor();
        break;
    default:
        break;
    }
}

// Stores a text in the member it is given and marks the group in bit; null counts as empty. The
// member is set before FormatText runs, so a text built from it is up to date. The state is
// cleared even when the text is the same.
bool ValueField::StoreDefaultString(std::string& member, const char* text, int bit) {
    const std::string value = text ? text : "";
    const bool changed = value != member;
    if (changed) {
        member = value;
        StartBlinking();
        FormatText();
        Invalidate();
    }
    MarkChange(bit, changed);
    ClearState();
    return changed;
}

// State and manual are what AcceptWidgetValue later reads back from the editor, so an opener that
// left this out would overwrite the field's own with whatever the editor holds.
void ValueField::GiveCommonParameters(ValueWidget& editor) {
    editor.SetBlankable(IsBlankable());
    editor.SetManual(GetManual());
    editor.SetState(GetState());
}

void ValueField::OpenNumberEditor(bool price) {
    WidgetFactory* factory = GetWidgetFactory();
    if (!factory)
        return;
    // The compact editor takes precedence over the price editor. Without a factory, or when it
    // gives no editor, the click has no effect. The pointer is used here but not owned.
    ValueWidget* editor = UseSmallEditor(NumberEditorKey(GetFormat()))
                              ? factory->CreateSimpleKeyPadWidget(*this)
                          : price ? factory->CreatePriceWidget(*this)
                                  : factory->CreateKeyPadWidget(*this);
    if (!editor)
        return;
    GiveCommonParameters(*editor);
    editor->SetManualSupportMask(GetManualSupportMask());
    if (!GetTitle().empty())
        editor->SetTitle(GetTitle().c_str());
    if (GetValueType() == kValueInteger)
        editor->SetIntValue(GetIntValue());
    else
        editor->SetDoubleValue(GetDoubleValue());
}

void ValueField::OpenPriceEditor() {
    OpenNumberEditor(true);
}

void ValueField::OpenKeypadEditor() {
    OpenNumberEditor(false);
}

// Sets market_ from a currency field on the top-level screen before the calendar opens. A currency
// in this field's own id block wins, wherever it stands in the list; otherwise the first one with
// a global id is used. With neither, or with a currency value of 0, market_ stays as it is.
void ValueField::FindMarket() {
    WidgetFactory* factory = GetWidgetFactory();
    FieldList* screen = factory ? factory->GetTopLevelFieldList(*this) : GetFieldList();
    if (!screen)
        return;
    // The integer division drops the last four digits: id 31234 gives 30000, so its block runs
    // from 30000 to 39999.
    const int32_t blockStart = GetId() / kIdBlock * kIdBlock;
    const BaseField* currency = nullptr;
    const BaseField* global = nullptr;
    for (int i = 0; i < screen->GetFieldCount() && !currency; ++i) {
        const BaseField* field = screen->GetFieldAt(i);
        if (field->GetType() != FT_CURRENCY)
            continue;
        if (field->GetId() >= blockStart && field->GetId() <= blockStart + kIdBlock - 1)
            currency = field;
        else if (!global && field->GetId() >= kGlobalCurrencyIds)
            global = field;
    }
    if (!currency)
        currency = global;
    if (!currency || currency->GetIntValue() == 0)
        return;
    try {
        market_.SetId(currency->GetIntValue());
    } catch (const ValueException&) {
        // No market of that id: the calendar stays on the market shown last.
    }
}

void ValueField::OpenDateEditor() {
    WidgetFactory* factory = GetWidgetFactory();
    if (!factory)
        return;
    if (UseSmallEditor("Date")) {
        ValueWidget* editor = factory->CreateSimpleKeyBoardWidget(*this, "SimpleKeyBoardWidget");
        if (!editor)
            return;
        GiveCommonParameters(*editor);
        editor->SetFormat(GetFormat());
        editor->SetManualSupportMask(GetManualSupportMask());
        editor->SetDateValue(GetDateValue());
        return;
    }
    // Has to come before CreateDateWidget, which is handed market_.
    FindMarket();
    ValueWidget* editor = factory->CreateDateWidget(*this, market_);
    if (!editor)
        return;
    GiveCommonParameters(*editor);
    editor->SetManualSupportMask(GetManualSupportMask());
    if (!GetTitle().empty())
        editor->SetTitle(GetTitle().c_str());
    // A number field with a date format gets here too. GetDateValue would pass such a field on to
    // BaseField, so its number is read as a date serial instead.
    editor->SetDateValue(GetValueType() == kValueDate ? GetDateValue() : DateOf(value_, KQDate()));
}

void ValueField::OpenTextEditor() {
    WidgetFactory* factory = GetWidgetFactory();
    if (!factory)
        return;
    ValueWidget* editor = UseSmallEditor("String")
                              ? factory->CreateSimpleKeyBoardWidget(*this, "SimpleKeyBoardWidget")
                              : factory->CreateKeyBoardWidget(*this, "KeyBoardWidget");
    if (!editor)
        return;
    GiveCommonParameters(*editor);
    editor->SetManualSupportMask(GetManualSupportMask());
    editor->SetFormat(GetFormat());
    // The int value of a text editor carries the length limit, with 0 for none.
    editor->SetIntValue(StringLength());
    const std::string& text = DisplayText();
    // The editor gets the real text and not ShownText, so neither password stars nor the word for
    // a state can end up as the value.
    editor->SetStringValue(text.c_str(), static_cast<int>(text.size()), filter_.c_str());
    if (!GetTitle().empty())
        editor->SetTitle(GetTitle().c_str());
}

// True means the value is out of range and was turned down. Both bounds belong to the range: with
// 1 to 10, 10 passes and 11 does not. String fields are never rejected.
bool ValueField::CheckRange(double value) {
    bool rejected = false;
    int low = 0;
    int high = 0;
    switch (GetValueType()) {
    case kValueInteger: {
        const int32_t n = TruncateToInt(value);
        rejected = n > TruncateToInt(max_) || n < TruncateToInt(min_);
        low = TruncateToInt(min_);
        high = TruncateToInt(max_);
        break;
    }
    case kValueDouble:
        rejected = value > max_ || value < min_;
        // The message takes ints, so bounds of 0.5 and 9.9 are shown as 0 and 9 while the test
        // above uses the exact numbers.
        low = TruncateToInt(min_);
        high = TruncateToInt(max_);
        break;
    case kValueDate:
        rejected = value > max_ || value < min_;
        low = DateNumber(DateOf(min_, KQDate()));
        high = DateNumber(DateOf(max_, LastDate()));
        break;
    default:
        break;
    }
    if (!rejected)
        return false;
    FieldList* list = GetFieldList();
    // Without a list or a container there is no message, but the value is rejected all the same.
    if (FieldListContainer* container = list ? list->GetContainer() : nullptr) {
        char message[128];
        std::snprintf(message, sizeof message, kRangeMessage, low, high);
        container->PostClientCommand(message, kRangeCaption);
    }
    return true;
}

// Takes over value, state and manual from an editor, then tells the container. A window of another
// kind is ignored.
void ValueField::AcceptWidgetValue(platform::Window* widget) {
    ValueWidget* editor = AsEditor(widget);
    if (!editor)
        return;
    const int32_t state = editor->GetState();
    const int32_t manual = editor->GetManual();
    switch (GetValueType()) {
    case kValueInteger: {
        const int32_t n = editor->GetIntValue();
        // A rejected number leaves at once: value, state and manual stay as they were, and the
        // container is not notified of a change.
        if (validityCheck_ && CheckRange(n))
            return;
        SetIntValue(n);
        break;
    }
    case kValueDouble: {
        const double x = editor->GetDoubleValue();
        if (validityCheck_ && CheckRange(x))
            return;
        SetDoubleValue(x);
        break;
    }
    case kValueDate: {
        const KQDate date = editor->GetDateValue();
        if (validityCheck_ && CheckRange(date.AsDouble()))
            return;
        SetDateValue(date);
        break;
    }
    case kValueString: {
        const std::string text = editor->GetStringValue();
        SetStringValue(text.c_str());
        break;
    }
    default:
        break;
    }
    // Must follow the value setter, which sets the state to normal; the other way round, a blank
    // or error state chosen in the editor would be lost.
    SetState(state);
    SetManual(manual);
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

void ValueField::SetCaretFromPoint(POINT point) {
    if (GetValueType() != kValueString)
        return;
    const RECT& field = GetRect();
    const int valueLeft = field.left + GetTitleWidth();
    FieldList* list = GetFieldList();
    // A point on the title, or a field without a list, leaves the caret where it was; the repaint
    // at the end is still requested.
    if (point.x >= valueLeft && list) {
        if (std::unique_ptr<DC> dc = list->GetDC()) {
            const std::string text = DisplayText();
            // Text widths depend on the selected font, so the field's own font is put in before
            // measuring and taken out before the DC is given back.
            const FontSelection font = SelectFont(*dc);
            const RECT area{valueLeft, field.top, field.right, field.bottom};
            const POINT origin = ValueTextOrigin(*dc, area, ShownText());
            if (point.x <= origin.x) {
                caret_ = 0;
            } else {
                const int wanted = point.x - valueLeft;
                size_t index = 0;
                while (index < text.size() &&
                       dc->GetTextExtent(std::string_view(text).substr(0, index + 1)).cx < wanted)
                    ++index;
                caret_ = static_cast<int>(index);
            }
            RestoreFont(*dc, font);
            list->ReleaseDC(std::move(dc));
        }
    }
    Invalidate();
}

// Takes an editor's int into the field without the range check that AcceptWidgetValue makes. The
// state is again set after the value, because SetIntValue puts an integer field's state back to
// normal.
void AcceptIntegerEditorValue(ValueField& field, platform::Window* widget) {
    ValueWidget* editor = AsEditor(widget);
    if (!editor)
        return;
    field.SetIntValue(editor->GetIntValue());
    field.SetState(editor->GetState());
    field.SetManual(editor->GetManual());
    if (FieldList* list = field.GetFieldList())
        list->NotifyContainer();
}

} // namespace TheTovrik
