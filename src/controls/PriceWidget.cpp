/*
 * Runs the price editor, where a price is put together from keys, typed characters or a nested
 * keypad. The price lives in the kValue field in the shown scale; GetDoubleValue and
 * SetDoubleValue convert it for percentage hosts. Most changes go through ShowPrice, which writes
 * the fields first and then lets ShowParts select the matching keys. A format change must run
 * SetLayoutForFormat before ShowPrice, so that the keys fit the format when they are selected.
 */
#include "controls/PriceWidget.h"

#include "controls/EditorLayouts.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "fields/WidgetHost.h"
#include "lists/StringMapping.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace TheTovrik {

using namespace platform;

namespace {

constexpr int32_t kPercentFormatShift = 4000;
// Number of consecutive integers written into the whole-number list.
constexpr int kWholeListLength = 13;
// How far below the price the first window starts, so that lower integers are in reach as well.
constexpr int kFirstDisplayMargin = 6;
constexpr int kHundred = 100;
constexpr int kDigitKeys = 10;
constexpr int kEighthKeys = 8;
constexpr int kHeadFraction = 64010;
constexpr int kHeadSecond = 64011;
constexpr int kHeadThird = 64012;
constexpr char kEnterChar = '\r';
constexpr char kEscape = 0x1B;
constexpr char kBackSpaceChar = '\b';
// Must hold the separators PriceParts::Parse knows, because OnChar drops other characters before
// they reach it.
constexpr std::string_view kTypedSeparators = ".-'\";:@ ";

} // namespace

PriceWidget::PriceWidget(WidgetHost* host) : BaseWidget(host) {
    LoadInterface(EditorLayouts::kPrice);
    // The whole-number list has a holder id of its own; in the other groups the first key is the
    // holder.
    ShareButtonList(kWholeHolder, kFirstWhole, kWholeWindow);
    ShareButtonList(kFirstFraction, kFirstFraction, kFractionKeys);
    ShareButtonList(kFirstEighth, kFirstEighth, kEighthKeys);
    ShareButtonList(kFirstTenth, kFirstTenth, kDigitKeys);
    ShareButtonList(kFirstHundredth, kFirstHundredth, kDigitKeys);
    ShareButtonList(kFirstThird, kFirstThird, kDigitKeys);
    CreateAndShow(false);
}

double PriceWidget::GetShownPrice() const {
    FieldList* list = GetFieldList();
    BaseField* value = list ? list->FindField(kValue) : nullptr;
    return value ? value->GetDoubleValue() : 0.0;
}

// Undoes the scaling of SetDoubleValue. Without a value field, or with a host that is no
// BaseField, the result is 0.
double PriceWidget::GetDoubleValue() const {
    FieldList* list = GetFieldList();
    if (!list || !list->FindField(kValue) || !dynamic_cast<const BaseField*>(GetHost()))
        return 0.0;
    const double price = GetShownPrice();
    return HasPercentHost() ? price / kPercent : price;
}

// The cast cuts towards zero, so 99.75 gives 99.
int32_t PriceWidget::GetIntValue() const { return static_cast<int32_t>(GetDoubleValue()); }

// Passes the state on to both price fields, so that they and the editor agree; a blank price also
// has no selected keys.
void PriceWidget::SetState(int32_t state) {
    BaseWidget::SetState(state);
    if (FieldList* list = GetFieldList()) {
        for (int id : {kValue, kDecimalValue})
            if (BaseField* field = list->FindField(id))
                field->SetState(state);
    }
    if (state == BaseField::kStateBlank)
        ClearSelections();
}

void PriceWidget::SetDoubleValue(double value) {
    if (HasPercentHost())
        value *= kPercent;
    if (const auto* field = dynamic_cast<const BaseField*>(GetHost())) {
        int32_t code = field->GetFormat();
        // Percentage formats lie 4000 above the plain ones, so a code of 5202 in that range is
        // looked up as 1202.
        if (code >= kPercentFormatFirst && code <= kPercentFormatLast)
            code -= kPercentFormatShift;
        const int format = PriceParts::FormatOfCode(code);
        // A code that is no price format leaves the present format in force.
        if (format >= 0)
            format_ = format;
    }
    if (FieldList* list = GetFieldList())
        if (BaseField* choice = list->FindField(kFormatList))
            choice->SetIntValue(format_);
    SetLayoutForFormat();
    ShowPrice(value);
    // Cleared only after ShowPrice, which centres the whole-number window while the flag is set.
    // Later prices leave the window where it is.
    firstDisplay_ = false;
}

// Adapts titles, visibility and key meanings to format_ without touching the price. It relies on
// the order of the decimal format indexes: hundredths keys, for instance, show for kHundredths and
// everything above it.
void PriceWidget::SetLayoutForFormat() {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    const int denominator = PriceParts::Denominator(format_);
    const bool fraction = PriceParts::IsFraction(format_);
    if (BaseField* value = list->FindField(kValue))
        value->SetFormat(PriceParts::FormatCode(format_));
    if (fraction) {
        std::string text;
        // For a denominator of 4 the text is "0/4|1/4|2/4|3/4".
        for (int n = 0; n < denominator; ++n)
            text += (n ? "|" : "") + std::to_string(n) + "/" + std::to_string(denominator);
        ReplaceButtonList(kFirstFraction, text);
    }
    // The division gives 0 when one page has more keys than numerators, hence the minimum of 1.
    const int pages = fraction ? std::max(1, denominator / kFractionKeys) : 1;
    // A page left over from a finer fraction may not exist in the new format.
    page_ = std::clamp(page_, 0, pages - 1);
    for (int i = 0; i < kFractionKeys; ++i) {
        if (ButtonField* button = FindButton(kFirstFraction + i)) {
            button->SetVisible(fraction && i < denominator);
            // The button's format holds the numerator the key stands for, and ChoosePart reads it
            // back from there. Wherever page_ changes, these numbers must be set again.
            button->SetFormat(page_ * kFractionKeys + i);
        }
    }
    for (int i = 0; i < kEighthKeys; ++i)
        if (BaseField* button = list->FindField(kFirstEighth + i))
            button->SetVisible(format_ == PriceParts::kThirtySecondsPlus);
    const int f = format_;
    int thirdKeys = 0;
    if (f == PriceParts::kThousandths)
        thirdKeys = kDigitKeys;
    else if (f == PriceParts::kHalfSteps)
        thirdKeys = 2;
    else if (f == PriceParts::kQuarterSteps)
        thirdKeys = 4;
    for (int i = 0; i < kDigitKeys; ++i) {
        if (BaseField* button = list->FindField(kFirstTenth + i))
            button->SetVisible(f >= PriceParts::kTenths);
        if (BaseField* button = list->FindField(kFirstHundredth + i))
            button->SetVisible(f >= PriceParts::kHundredths);
        if (BaseField* button = list->FindField(kFirstThird + i))
            button->SetVisible(i < thirdKeys);
    }
    // The titles are the digits behind the hundredths, while the part itself is the key's index:
    // "75" is part 3.
    ReplaceButtonList(kFirstThird, f == PriceParts::kHalfSteps      ? "0|5"
                                   : f == PriceParts::kQuarterSteps ? "0|25|50|75"
                                                                    : "0|1|2|3|4|5|6|7|8|9");
    for (int id : {kPreviousPage, kNextPage})
        if (BaseField* key = list->FindField(id))
            key->SetVisible(pages > 1);
    const char* heads[3] = {"", "", ""};
    if (fraction) {
        heads[0] = "Fraction";
        if (f == PriceParts::kThirtySecondsPlus)
            heads[2] = "Sub Fraction";
    } else if (f >= PriceParts::kTenths) {
        heads[0] = ".1 Digit";
        if (f >= PriceParts::kHundredths)
            heads[1] = ".01 Digit";
        if (f == PriceParts::kThousandths)
            heads[2] = ".001 Digit";
        else if (f >= PriceParts::kHalfSteps)
            heads[2] = "Sub Fraction";
    }
    const int headIds[3] = {kHeadFraction, kHeadSecond, kHeadThird};
    for (int i = 0; i < 3; ++i) {
        if (BaseField* head = list->FindField(headIds[i])) {
            head->SetTitle(heads[i]);
            // An empty heading marks a column the format does not use.
            head->SetVisible(*heads[i] != '\0');
        }
    }
    Invalidate();
}

// The fields keep the price unrounded; only the key selection comes from rounded parts. They must
// be written first, because SetWholeWindow reads the price back from kValue.
void PriceWidget::ShowPrice(double price) {
    if (FieldList* list = GetFieldList()) {
        for (int id : {kValue, kDecimalValue})
            if (BaseField* field = list->FindField(id))
                field->SetDoubleValue(price);
    }
    ShowParts(PriceParts::Split(price, format_), price);
}

void PriceWidget::ClearSelections() {
    for (int holder : {kWholeHolder, kFirstFraction, kFirstEighth, kFirstTenth, kFirstHundredth, kFirstThird})
        SelectButtonGroup(holder, -1);
}

// Shows consecutive integers from base, never below 0, and selects the key of the present price.
// With base 98 the list runs from 98 to 110, and a price of 104 has offset 6. A price outside the
// window selects nothing.
void PriceWidget::SetWholeWindow(int base) {
    base_ = std::max(0, base);
    std::string text;
    for (int i = 0; i < kWholeListLength; ++i)
        text += (i ? "|" : "") + std::to_string(base_ + i);
    ReplaceButtonList(kWholeHolder, text);
    const int64_t whole = PriceParts::Split(GetShownPrice(), format_).whole;
    SelectButtonGroup(kWholeHolder, whole >= base_ && whole < base_ + kWholeWindow ? static_cast<int>(whole - base_) : -1);
}

void PriceWidget::ShowParts(const PriceParts& parts, double price) {
    // A price of zero has no sign, so the minus key is released.
    if (price == 0.0 && parts.whole == 0 && parts.first == 0 && parts.second == 0 && parts.third == 0)
        if (ButtonField* negative = FindButton(kNegative))
            negative->SetIntValue(0);
    if (firstDisplay_) {
        // A whole part of 104 starts the window at 98, and one of 3 starts it at 0. centredBase_
        // is kept as the base for kHundredUp.
        centredBase_ = static_cast<int>(std::max<int64_t>(0, parts.whole - kFirstDisplayMargin));
        base_ = centredBase_;
    }
    SetWholeWindow(base_);
    ClearSelections();
    // ClearSelections has also dropped the whole-number choice, so the window is set again to
    // bring it back.
    SetWholeWindow(base_);
    const int f = format_;
    if (PriceParts::IsFraction(f)) {
        SelectButtonGroup(kFirstFraction, parts.first);
        if (f == PriceParts::kThirtySecondsPlus)
            SelectButtonGroup(kFirstEighth, parts.second);
        const int denominator = PriceParts::Denominator(f);
        if (denominator > kFractionKeys) {
            // Turns to the page that contains the selected numerator.
            page_ = parts.first / kFractionKeys;
            for (int i = 0; i < kFractionKeys; ++i)
                if (ButtonField* button = FindButton(kFirstFraction + i))
                    button->SetFormat(page_ * kFractionKeys + i);
        }
    } else if (f >= PriceParts::kTenths) {
        SelectButtonGroup(kFirstTenth, parts.first);
        if (f >= PriceParts::kHundredths)
            SelectButtonGroup(kFirstHundredth, parts.second);
        if (f >= PriceParts::kThousandths)
            SelectButtonGroup(kFirstThird, parts.third);
    }
    // A blank editor may still hold a number in its fields, but no key may look chosen.
    if (state_ == BaseField::kStateBlank)
        ClearSelections();
    Invalidate();
}

// Splits the shown price, replaces the one part the key stands for and composes the price again.
// In hundredths, -99.75 with the tenths key 2 becomes -99.25. Since the parts are rounded to the
// format, digits finer than it are lost here.
void PriceWidget::ChoosePart(int id) {
    const double shown = GetShownPrice();
    PriceParts parts = PriceParts::Split(shown, format_);
    if (id >= kFirstWhole && id <= kLastWhole) {
        ButtonField* button = FindButton(id);
        // The integer is read from the key, because its meaning shifts with the window.
        parts.whole = button ? ShownNumber(*button) : parts.whole;
        // As the first key, an integer starts a new price: 101 chosen over 99.75 gives 101. After
        // another key has cleared firstKey_, it gives 101.75.
        if (firstKey_)
            parts.first = parts.second = parts.third = 0;
    } else if (id >= kFirstFraction && id <= kLastFraction) {
        ButtonField* button = FindButton(id);
        parts.first = button ? button->GetFormat() : parts.first;
    } else if (id >= kFirstEighth && id < kFirstEighth + kEighthKeys) {
        parts.second = id - kFirstEighth;
    } else if (id >= kFirstTenth && id < kFirstTenth + kDigitKeys) {
        parts.first = id - kFirstTenth;
    } else if (id >= kFirstHundredth && id < kFirstHundredth + kDigitKeys) {
        parts.second = id - kFirstHundredth;
    } else {
        parts.third = id - kFirstThird;
    }
    const double composed = parts.Compose(format_);
    // Split and Compose work without a sign, so it is put back here.
    ShowPrice(shown < 0 ? -composed : composed);
    firstKey_ = false;
}

void PriceWidget::OpenKeypad() {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    // With a pad already open, this call takes over its value, state and manual mark and closes
    // the whole editor with OK. Otherwise a pad is opened with the shown price, so no percentage
    // scaling is needed in either direction.
    if (auto* pad = dynamic_cast<ValueWidget*>(list->GetActiveWidget())) {
        const double value = pad->GetDoubleValue();
        if (BaseField* field = list->FindField(kValue))
            field->SetDoubleValue(value);
        SetState(pad->GetState());
        SetManual(pad->GetManual());
        Close(IDOK);
        return;
    }
    if (ValueWidget* pad = OpenNestedKeyPad(kKeypad))
        pad->SetDoubleValue(GetShownPrice());
}

void PriceWidget::OnFieldEvent(BaseField* field) {
    if (field)
        HandleField(field->GetId());
}

// Handles one key and returns whether the id was known.
bool PriceWidget::HandleField(int id) {
    // Other keys end the typed number, so the next character starts a new one instead of extending
    // old text.
    if (id != kOk && id != kCancel && id != kHundredUp)
        typed_.clear();
    // Using a key other than these makes a blank price normal again. OK, Cancel and the keypad
    // must leave the state as it is, and kClear sets it itself.
    if (id != kOk && id != kCancel && id != kClear && id != kKeypad && state_ != BaseField::kStateNormal)
        SetState(BaseField::kStateNormal);
    switch (id) {
    case kOk:
        Close(IDOK);
        return true;
    case kCancel:
        Close(IDCANCEL);
        return true;
    case kClear:
        if (blankable_) {
            // Set before ShowPrice, so that ShowParts sees the blank state and leaves the keys
            // unselected.
            SetState(BaseField::kStateBlank);
            ShowPrice(0.0);
            ClearSelections();
            firstKey_ = false;
        }
        return true;
    case kFormatList: {
        FieldList* list = GetFieldList();
        BaseField* choice = list ? list->FindField(kFormatList) : nullptr;
        const int format = choice ? choice->GetIntValue() : format_;
        if (format >= 0 && format < PriceParts::kFormatCount)
            format_ = format;
        SetLayoutForFormat();
        // The price itself stays; only its display and the selected keys follow the new format.
        ShowPrice(GetShownPrice());
        return true;
    }
    case kLess:
    case kMore:
        // Moves only the window, not the price; SetWholeWindow stops it at 0.
        SetWholeWindow(base_ + (id == kMore ? kWholeWindow : -kWholeWindow));
        return true;
    case kNegative: {
        const double price = -GetShownPrice();
        ShowPrice(price);
        // Negating zero is not below zero, so the key stays off for a zero price.
        if (ButtonField* negative = FindButton(kNegative))
            negative->SetIntValue(price < 0 ? 1 : 0);
        firstKey_ = false;
        return true;
    }
    case kHundredUp:
        // Counts from the centred base, not the present one, so a second press changes nothing: 98
        // leads to 198 both times.
        SetWholeWindow(centredBase_ + kHundred);
        firstKey_ = false;
        return true;
    case kPreviousPage:
    case kNextPage: {
        const int pages = std::max(1, PriceParts::Denominator(format_) / kFractionKeys);
        const int page = page_ + (id == kNextPage ? 1 : -1);
        // Pages do not wrap around; at either end the key has no effect.
        if (PriceParts::IsFraction(format_) && page >= 0 && page < pages) {
            page_ = page;
            for (int i = 0; i < kFractionKeys; ++i)
                if (ButtonField* button = FindButton(kFirstFraction + i))
                    button->SetFormat(page_ * kFractionKeys + i);
            Invalidate();
        }
        return true;
    }
    case kUp:
    case kDown:
        // One step follows the format: 1/32 for 32nds with eighths, 0.01 for half and quarter
        // steps.
        ShowPrice(GetShownPrice() + (id == kUp ? 1 : -1) * PriceParts::Unit(format_));
        firstKey_ = false;
        return true;
    case kKeypad:
        OpenKeypad();
        return true;
    default:
        break;
    }
    // The last range runs from the eighths through the third-part keys in one piece, so it depends
    // on their ids lying in that order. ChoosePart takes what its earlier branches leave as a
    // third part.
    if ((id >= kFirstWhole && id <= kLastWhole) || (id >= kFirstFraction && id <= kLastFraction) ||
        (id >= kFirstEighth && id < kFirstThird + kDigitKeys)) {
        ChoosePart(id);
        return true;
    }
    return false;
}

void PriceWidget::TakeTyped() {
    double value = 0.0;
    // Text that is no number yet stays in typed_: in a decimal format a lone "-" changes nothing,
    // and a following 5 makes it -5.
    if (!PriceParts::Parse(typed_, format_, value))
        return;
    if (state_ != BaseField::kStateNormal)
        SetState(BaseField::kStateNormal);
    // Typed prices are in the shown scale already: a percentage is not scaled a second time.
    ShowPrice(value);
}

void PriceWidget::OnChar(UINT code, UINT, UINT) {
    FieldList* list = GetFieldList();
    // In focus mode characters are ignored here.
    if (list && list->IsFocusMode())
        return;
    const char c = static_cast<char>(code);
    if (c == kEnterChar) {
        Close(IDOK);
    } else if (c == kEscape) {
        Close(IDCANCEL);
    } else if ((c >= '0' && c <= '9') || kTypedSeparators.find(c) != std::string_view::npos) {
        typed_ += c;
        TakeTyped();
    } else if (c == kBackSpaceChar) {
        if (!typed_.empty())
            typed_.pop_back();
        // With fewer than two characters left the text is emptied without being parsed, so the
        // shown price stays and the next digit begins a new number.
        if (typed_.size() < 2)
            typed_.clear();
        else
            TakeTyped();
    }
}

} // namespace TheTovrik
