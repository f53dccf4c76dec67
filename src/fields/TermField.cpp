/*
 * Shows and edits a packed term. The value lives twice, as the integer of the base field and
 * decoded in term_, and each setter here ends in SetIntValue, which brings the two together.
 * FormatText takes the plain text from FormatTerm and then applies the rules for a zero count and
 * for the modifier. A click opens the popup editor, loaded by GiveTermEditorParameters, and
 * AcceptWidgetValue takes its result back.
 */
#include "fields/TermField.h"
#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "platform/gui/Window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace TheTovrik {

namespace {

// What Format / 100 makes of a zero count; any other value means "Spot".
constexpr int kZeroPlain = 1;
constexpr int kZeroToday = 2;
// The Formats whose zero count shows the short form.
constexpr int32_t kSpotNone = 2;
constexpr int32_t kSpotShort = 4;
// 202 and 204 are the "Today" rule, 2 in the hundreds, with style 2 or 4, just as 2 and 4 are the
// "Spot" rule with those styles.
constexpr int32_t kTodayNone = 202;
constexpr int32_t kTodayShort = 204;
// Units without a text of their own, and the special term under the plain zero rule.
constexpr const char* kNoTermText = "!Value";

std::string Printf(const char* format, int first) {
    // Counts have at most five digits, so the formats used here fit; snprintf would cut a longer
    // text short.
    char text[32];
    std::snprintf(text, sizeof text, format, first);
    return text;
}

std::string Printf(const char* format, int first, int second) {
    char text[32];
    std::snprintf(text, sizeof text, format, first, second);
    return text;
}

// The number and its noun, plural unless the number is 1.
std::string Counted(int number, const char* noun) {
    std::string text = Printf("%d ", number) + noun;
    if (number != 1)
        text += 's';
    return text;
}

} // namespace

void GiveTermEditorParameters(ValueField& field, ValueWidget& editor, bool withFormat) {
    editor.SetBlankable(field.IsBlankable());
    editor.SetManual(field.GetManual());
    editor.SetState(field.GetState());
    editor.SetManualSupportMask(field.GetManualSupportMask());
    if (withFormat)
        editor.SetFormat(field.GetFormat());
    editor.SetIntValue(field.GetIntValue());
    if (!field.GetTitle().empty())
        editor.SetTitle(field.GetTitle().c_str());
}

TermField::TermField(int32_t id, FieldList* list) : ValueField(id, list, FT_INTEGER) {
    SetType(FT_TERM);
    SetBlankable(false);
    SetIntValue(kDefaultTerm);
    SetFormat(kDefaultFormat);
    // Cleared last, because the setters above may mark the defaults as changes.
    GetChangeFlags().Clear();
}

// The decoded term is taken as it is: a term applied through the part setters need not be valid,
// and decoding it again would leave the copy showing another term than the value it carries.
TermField::TermField(const TermField& other) : ValueField(other), term_(other.term_) {}

std::unique_ptr<BaseField> TermField::Clone() const {
    return std::unique_ptr<BaseField>(new TermField(*this));
}

bool TermField::SetIntValue(int32_t value) {
    term_.Set(value);
    // The base gets the decoded term, not the argument. For 17, whose unit 7 is invalid, term_
    // keeps its old value and the base is set to that one again.
    return ValueField::SetIntValue(term_.Get());
}

bool TermField::SetTermCount(int count) {
    // The term is repacked before SetIntValue sees it. If the result is invalid, the check in Set
    // merely leaves term_ as it is, already holding the new value, so the base still receives it.
    term_.SetCount(count);
    return SetIntValue(term_.Get());
}

bool TermField::SetTermUnit(int unit) {
    term_.SetUnit(unit);
    return SetIntValue(term_.Get());
}

std::string TermField::FormatTerm(int style) const {
    // The sign is dropped here and comes back as parentheses at the end.
    const int n = std::abs(term_.GetCount());
    const int years = n / 12;
    const int months = n % 12;
    const bool terse = style == kStyleNone || style == kStyleShort;
    std::string text;
    switch (term_.GetUnit()) {
    case TermValue::kDays:
        text = terse ? Printf("%d D", n) : Counted(n, "Day");
        break;
    case TermValue::kBusinessDays:
        text = terse ? Printf("%d BD", n) : Counted(n, "Bus Day");
        break;
    case TermValue::kWeeks:
        text = terse ? Printf("%d W", n) : Counted(n, "Week");
        break;
    case TermValue::kMonths:
        // Value 183 is 18 months: "18" in style 2, "1Y6" in style 4 and "1 Y 6 M" otherwise. Whole
        // years drop the months, so zero months read "0Y" or "0 Years".
        if (style == kStyleNone)
            text = Printf("%d", n);
        else if (style == kStyleShort)
            text = months == 0  ? Printf("%dY", years)
                   : years != 0 ? Printf("%dY%d", years, months)
                                : Printf("%dM", months);
        else
            text = months == 0  ? Counted(years, "Year")
                   : years != 0 ? Printf("%d Y %d M", years, months)
                                : Counted(months, "Month");
        break;
    case TermValue::kYears:
        // Style 2 names no unit, so years are turned into months to match the other month units: 2
        // years give "24".
        text = style == kStyleNone    ? Printf("%d", n * 12)
               : style == kStyleShort ? Printf("%dY", n)
                                      : Counted(n, "Year");
        break;
    case TermValue::kMonthsOnly:
        text = style == kStyleNone    ? Printf("%d", n)
               : style == kStyleShort ? Printf("%dM", n)
                                      : Counted(n, "Month");
        break;
    default:
        // Returns at once, so this text never gets the parentheses of a negative term.
        return kNoTermText;
    }
    // -53 is a count of -5 with unit 3 and reads "(5 Months)" in the long style.
    return term_.Get() < 0 ? "(" + text + ")" : text;
}

void TermField::FormatText() {
    const int32_t format = GetFormat();
    std::string text = FormatTerm(format % 100);
    // The count alone decides, whatever the unit. The default term 3 under Format 100 keeps its
    // plain text, "0 Years"; under Format 0 it would read "Spot".
    if (term_.GetCount() == 0) {
        switch (format / 100) {
        case kZeroPlain:
            break;
        case kZeroToday:
            text = format == kTodayNone || format == kTodayShort ? "Td" : "Today";
            break;
        default:
            text = format == kSpotNone || format == kSpotShort ? "Sp" : "Spot";
            break;
        }
    }
    // The mark goes on last and so also precedes a zero-count text: 1000053 reads "~5 Months",
    // 1000003 under Format 0 "~Spot".
    SetDisplayText(term_.HasModifier() ? "~" + text : text);
}

void TermField::Click() {
    WidgetFactory* factory = GetWidgetFactory();
    // Without a factory, or when it makes no editor, the click does nothing.
    if (ValueWidget* editor = factory ? factory->CreateTermWidget(*this) : nullptr)
        GiveTermEditorParameters(*this, *editor, true);
}

void TermField::AcceptWidgetValue(platform::Window* widget) {
    AcceptIntegerEditorValue(*this, widget);
}

} // namespace TheTovrik
