/*
 * Edits a packed term through buttons, steps and a nested key pad. Button ids arrive in
 * HandleField, which changes term_, the mode or the value field; SetMode fits the lists and
 * visible buttons to a unit, and UpdateLayout converts term_ into that unit, selects the matching
 * buttons and writes the value field. The field can differ from term_ after a conversion or a
 * negation, so count choices and steps first adopt the shown term, and OK stores it. SetMode does
 * not select a count, so UpdateLayout has to follow it.
 */
#include "controls/TermWidget.h"

#include "controls/EditorLayouts.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "fields/TermValue.h"
#include "lists/StringMapping.h"
#include "platform/gui/MessageBox.h"

#include <cstdlib>
#include <string>

namespace TheTovrik {

namespace {

constexpr double kDaysPerMonth = 30.42;
constexpr double kWeeksPerMonth = 4.33;
constexpr int kDaysPerYear = 365;
constexpr int kDaysPerWeek = 7;
constexpr int kWeeksPerYear = 52;
constexpr int kMonthsPerYear = 12;
constexpr int kMonthsWithinYear = 6;
constexpr int kCountButtons = 43;
// Id of the 31st count button: it offers 30 years in kYearsAndMonths and is hidden in the other
// modes, where its row is a filler.
constexpr int kGapButton = 40;

// Rounds half up by truncating, which holds for zero and above; UpdateLayout passes magnitudes.
// 2.96 and 3.29 both give 3.
int Rounded(double value) { return static_cast<int>(value + 0.5); }

// Builds rows 0 to 29, a nameless filler row for the gap button, then the extra counts with
// explicit values, since from there the row number no longer equals the count. lastName replaces
// name in the 180 entry alone; null keeps name throughout.
std::string CountList(const char* name, const char* lastName, const int* extra, int extraCount) {
    std::string text;
    for (int n = 0; n < 30; ++n)
        text += (n ? "|" : "") + std::to_string(n) + " " + name;
    text += "|=100";
    for (int i = 0; i < extraCount; ++i) {
        const char* shown = extra[i] == 180 && lastName ? lastName : name;
        text += "|" + std::to_string(extra[i]) + " " + shown + "=" + std::to_string(extra[i]);
    }
    return text;
}

const std::string& ModeList(TermWidget::Mode mode) {
    // Indexed by Mode, so the order must follow the enum; built once, on the first call.
    static const std::string lists[] = {
        [] {
            std::string text;
            for (int n = 0; n <= 30; ++n)
                text += (n ? "|" : "") + std::to_string(n) + " Year";
            return text;
        }(),
        [] {
            const int extra[] = {30, 31, 32, 33, 34, 35, 36, 48, 60, 72};
            return CountList("Month", nullptr, extra, 10);
        }(),
        [] {
            const int extra[] = {30, 31, 32, 33, 34, 35, 36, 40, 50, 52};
            return CountList("Week", nullptr, extra, 10);
        }(),
        [] {
            const int extra[] = {30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360};
            return CountList("Day", nullptr, extra, 12);
        }(),
        [] {
            const int extra[] = {30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360};
            return CountList("Bus Day", "Bus. Day", extra, 12);
        }(),
    };
    return lists[mode];
}

const char* kMonthsList = "0 Month|1 Month|2 Month|3 Month|4 Month|5 Month|6 Month|7 Month|8 Month|9 Month|"
                          "10 Month|11 Month";

// The unit of the value field's term in each mode.
constexpr int kModeUnits[TermWidget::kModeCount] = {TermValue::kMonths, TermValue::kMonthsOnly, TermValue::kWeeks,
                                                     TermValue::kDays, TermValue::kBusinessDays};

} // namespace

// Days and business days count alike, as do the two month units; a unit outside these families
// gives 0. Conversions to or from months by a factor are rounded, while days cut into weeks or
// years drop the rest: 100 days are 3 months (100 / 30.42 = 3.29) but 14 weeks (100 / 7).
int TermWidget::Convert(int c, int unit, int target) {
    const bool days = unit == TermValue::kDays || unit == TermValue::kBusinessDays;
    const bool months = unit == TermValue::kMonths || unit == TermValue::kMonthsOnly;
    const bool weeks = unit == TermValue::kWeeks;
    const bool years = unit == TermValue::kYears;
    switch (target) {
    case TermValue::kDays:
    case TermValue::kBusinessDays:
        return days ? c : weeks ? kDaysPerWeek * c : months ? Rounded(c * kDaysPerMonth) : years ? kDaysPerYear * c : 0;
    case TermValue::kWeeks:
        return days ? c / kDaysPerWeek : weeks ? c : months ? Rounded(c * kWeeksPerMonth) : years ? kWeeksPerYear * c : 0;
    case TermValue::kMonths:
    case TermValue::kMonthsOnly:
        return days    ? Rounded(c / kDaysPerMonth)
               : weeks ? Rounded(c / kWeeksPerMonth)
               : months ? c
               : years  ? kMonthsPerYear * c
                        : 0;
    // The remainder that goes with the kYears result: 15 months give 1 year there and 15 % 12 = 3
    // here. Whole years leave none.
    case kMonthsWithinYear:
        return years ? 0 : Convert(c, unit, TermValue::kMonths) % kMonthsPerYear;
    case TermValue::kYears:
        return days ? c / kDaysPerYear : weeks ? c / kWeeksPerYear : months ? c / kMonthsPerYear : years ? c : 0;
    default:
        return 0;
    }
}

TermWidget::TermWidget(WidgetHost* host) : BaseWidget(host) {
    LoadInterface(EditorLayouts::kTerm);
    ShareButtonList(kCountHolder, kFirstCount, kCountButtons);
    ShareButtonList(kMonthHolder, kFirstMonth, kMonthsPerYear);
    ShareButtonList(kModeHolder, kFirstMode, kModeCount);
    CreateAndShow(false);
}

void TermWidget::SetFormat(int32_t format) {
    format_ = format;
    if (FieldList* list = GetFieldList())
        if (BaseField* value = list->FindField(kValue))
            value->SetFormat(format);
}

// The value field is preferred to term_ because kNegative and UpdateLayout write only to the
// field; term_ serves when the field is absent.
int32_t TermWidget::ShownTerm() const {
    FieldList* list = GetFieldList();
    BaseField* value = list ? list->FindField(kValue) : nullptr;
    return value ? value->GetIntValue() : term_;
}

void TermWidget::ShowTerm(int32_t term, int32_t state) {
    if (FieldList* list = GetFieldList()) {
        if (BaseField* value = list->FindField(kValue)) {
            value->SetIntValue(term);
            value->SetState(state);
        }
    }
}

int TermWidget::SelectedValue(int holderId) const {
    ButtonField* holder = FindButton(holderId);
    return holder ? holder->GetIntValue() : 0;
}

void TermWidget::SetIntValue(int32_t term) {
    TermValue value;
    value.Set(term);
    term_ = PackTermValue(value.GetCount(), value.GetUnit(), false);
    FieldList* list = GetFieldList();
    if (!list)
        return;
    if (BaseField* clear = list->FindField(kClear))
        clear->SetEnabled(blankable_);
    if (ButtonField* negative = FindButton(kNegative))
        negative->SetIntValue(term_ < 0 ? 1 : 0);
    // Years and months share one mode, so 2 years open as 24 months in the field, while term_
    // keeps its own unit until an edit or OK adopts the shown term.
    switch (value.GetUnit()) {
    case TermValue::kDays:
        SetMode(kDays);
        break;
    case TermValue::kBusinessDays:
        SetMode(kBusinessDays);
        break;
    case TermValue::kWeeks:
        SetMode(kWeeks);
        break;
    case TermValue::kMonths:
    case TermValue::kYears:
        SetMode(kYearsAndMonths);
        break;
    case TermValue::kMonthsOnly:
        SetMode(kMonthsOnly);
        break;
    default:
        // The special term has no mode: the buttons stay as they are.
        break;
    }
    UpdateLayout();
    if (BaseField* field = list->FindField(kValue))
        field->SetState(state_);
}

void TermWidget::SetMode(Mode mode) {
    mode_ = mode;
    ReplaceButtonList(kCountHolder, ModeList(mode));
    const bool yearsAndMonths = mode == kYearsAndMonths;
    ReplaceButtonList(kMonthHolder, yearsAndMonths ? kMonthsList : "");
    // The last id matches the length of the mode's list: 31 rows end at id 40, 41 rows at id 50
    // and 43 rows at id 52.
    const int lastShown = yearsAndMonths                              ? kGapButton
                          : mode == kMonthsOnly || mode == kWeeks ? 50
                                                                      : kLastCount;
    for (int id = kFirstCount; id <= kLastCount; ++id)
        if (ButtonField* button = FindButton(id))
            button->SetVisible(id <= lastShown && (id != kGapButton || yearsAndMonths));
    for (int id = kFirstMonth; id <= kLastMonth; ++id)
        if (ButtonField* button = FindButton(id))
            button->SetVisible(yearsAndMonths);
    SelectButtonGroup(kModeHolder, mode);
    Invalidate();
}

// term_ is only read here, so mode changes do not pile up rounding: 1 month shows as 4 weeks and
// then as 30 days, not as the 28 days of 4 weeks.
void TermWidget::UpdateLayout() {
    TermValue value;
    value.Set(term_);
    const int count = std::abs(value.GetCount());
    const int sign = term_ < 0 ? -1 : 1;
    const int unit = value.GetUnit();
    int shownCount = 0;
    if (mode_ == kYearsAndMonths) {
        SelectButtonGroup(kCountHolder, Convert(count, unit, TermValue::kYears));
        SelectButtonGroup(kMonthHolder, Convert(count, unit, kMonthsWithinYear));
        shownCount = Convert(count, unit, TermValue::kMonths);
    } else {
        shownCount = Convert(count, unit, kModeUnits[mode_]);
        SelectButtonGroup(kCountHolder, shownCount);
    }
    ShowTerm(PackTermValue(sign * shownCount, kModeUnits[mode_], false), state_);
    Invalidate();
}

void TermWidget::ChooseCount(int id) {
    countColumn_ = id <= kLastCount;
    if (term_ != ShownTerm())
        term_ = ShownTerm();
    ButtonField* button = FindButton(id);
    const StringMapping* items = button ? button->GetStringMapping() : nullptr;
    if (!items)
        return;
    const int chosen = items->GetValue(button->GetFormat());
    const int sign = term_ < 0 ? -1 : 1;
    int count = chosen;
    if (mode_ == kYearsAndMonths) {
        // If the first edit is a year choice, it drops the months of the old term: at 1 year 6
        // months, choosing 2 gives 24 months. Later year choices keep the months, and a month
        // choice keeps the years.
        if (firstChoice_ && countColumn_)
            SelectButtonGroup(kMonthHolder, 0);
        const int years = countColumn_ ? chosen : SelectedValue(kCountHolder);
        const int months = countColumn_ ? SelectedValue(kMonthHolder) : chosen;
        // A negative group value counts as 0; 2 years and 3 months make 2 * 12 + 3 = 27.
        count = std::max(0, years) * kMonthsPerYear + std::max(0, months);
    }
    term_ = PackTermValue(sign * count, kModeUnits[mode_], false);
    state_ = BaseField::kStateNormal;
    UpdateLayout();
}

void TermWidget::KeyPad() {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    TermValue shown;
    shown.Set(ShownTerm());
    const bool inYears = mode_ == kYearsAndMonths;
    // With a pad already active, its entry is handed back and the whole editor closes with IDOK.
    // Otherwise a pad is opened below on the shown count; in years and months, 27 months start it
    // at 27 / 12 = 2.
    if (auto* pad = dynamic_cast<ValueWidget*>(list->GetActiveWidget())) {
        // The typed count is taken whatever the unit; in years and months it counts years.
        const int typed = pad->GetIntValue();
        term_ = inYears ? PackTermValue(typed * kMonthsPerYear, TermValue::kMonths, false)
                        : PackTermValue(typed, shown.GetUnit(), false);
        ShowTerm(term_, pad->GetState());
        state_ = pad->GetState();
        manual_ = pad->GetManual();
        Close(platform::IDOK);
        return;
    }
    if (ValueWidget* pad = OpenNestedKeyPad(kKeyPad))
        pad->SetIntValue(inYears ? shown.GetCount() / kMonthsPerYear : shown.GetCount());
}

void TermWidget::OnFieldEvent(BaseField* field) {
    if (field)
        HandleField(field->GetId());
}

bool TermWidget::HandleField(int id) {
    const bool counts = (id >= kFirstCount && id <= kLastCount) || (id >= kFirstMonth && id <= kLastMonth);
    // The upper bound is exclusive: mode ids run from 100 to 104, and 105 is kUp.
    const bool modes = id >= kFirstMode && id < kFirstMode + kModeCount;
    if (!counts && !modes && id != kOk && id != kCancel && id != kClear && id != kKeyPad && id != kNegative &&
        id != kUp && id != kDown)
        return false;
    // An edit ends the blank state; OK and the key pad leave it alone, so a cleared term confirmed
    // by OK stays blank.
    if (id != kOk && id != kCancel && id != kClear && id != kKeyPad)
        state_ = BaseField::kStateNormal;
    switch (id) {
    case kOk:
        // Goes through SetIntValue so that term_, which GetIntValue returns, takes over what the
        // field shows.
        SetIntValue(ShownTerm());
        Close(platform::IDOK);
        return true;
    case kCancel:
        Close(platform::IDCANCEL);
        return true;
    case kClear:
        if (blankable_) {
            state_ = BaseField::kStateBlank;
            term_ = 0;
            ShowTerm(0, BaseField::kStateBlank);
            firstChoice_ = false;
        }
        return true;
    case kNegative: {
        TermValue shown;
        shown.Set(ShownTerm());
        // Only the field changes; term_ catches up at the next count choice, step or OK.
        ShowTerm(PackTermValue(-shown.GetCount(), shown.GetUnit(), false), state_);
        firstChoice_ = false;
        return true;
    }
    case kUp:
    case kDown: {
        if (term_ != ShownTerm())
            term_ = ShownTerm();
        TermValue value;
        value.Set(term_);
        // Once UpdateLayout has written the field, its unit is the mode's, so kYearsAndMonths
        // steps by one month: 24 goes to 25, shown as 2 years 1 month. A step that lands below
        // zero is dropped.
        const int count = value.GetCount() + (id == kUp ? 1 : -1);
        firstChoice_ = false;
        if (count < 0)
            return true;
        term_ = PackTermValue(count, value.GetUnit(), false);
        UpdateLayout();
        ShowTerm(term_, BaseField::kStateNormal);
        return true;
    }
    case kKeyPad:
        KeyPad();
        return true;
    default:
        break;
    }
    if (modes) {
        SetMode(static_cast<Mode>(id - kFirstMode));
        UpdateLayout();
        return true;
    }
    ChooseCount(id);
    // Cleared after ChooseCount, which still has to see whether this was the first choice.
    firstChoice_ = false;
    return true;
}

} // namespace TheTovrik
