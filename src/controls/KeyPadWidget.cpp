/*
 * Edits a number as text and turns it into a value only when it is read back. text_ is the number
 * being edited and the field merely shows it, so changes go through SetText, which keeps caret_
 * within the text. SetIntValue or SetDoubleValue chooses the mode and fills the text; button
 * presses go to OnKey by field id, and typed characters reach the same key actions through
 * OnCharKey. The small pad adds a visible caret, records edits in changed_ and lies over the host
 * field's value area.
 */
#include "controls/KeyPadWidget.h"

#include "controls/EditorLayouts.h"
#include "fields/FieldList.h"
#include "fields/ValueField.h"
#include "fields/WidgetHost.h"
#include "platform/gui/DC.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace TheTovrik {

using namespace platform;

namespace {

// Sixteen significant digits hide the rounding noise of a double: 0.1 + 0.2 is written as 0.3.
constexpr int kDoubleDigits = 16;

// An amount key's id is its amount plus 10, so 10 to 20 stand for 0 to 10, and 35 for 25.
constexpr int kDigitKeyFirst = 10;
constexpr int kDigitKeyLast = 20;
constexpr int kAmountKeys[] = {35, 60, 110, 260, 510};

// A leading sign and the digits up to the first other character; nothing past the 32-bit range.
bool ReadInteger(const std::string& text, int64_t& value) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + (text[at] - '0');
        // Stops long input before int64_t could overflow. The limit is wider than int32_t, so the
        // callers still test the exact range: 2147483648 passes here and is refused by FitsInt32.
        if (magnitude > int64_t{1} << 32)
            return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

bool FitsInt32(const std::string& text) {
    int64_t value = 0;
    return ReadInteger(text, value) && value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

// The text read as a number the way the C library reads one, 0.0 when it does not start with one.
double ReadDouble(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a minus but no plus, so the plus is skipped by hand.
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    if (std::from_chars(first, last, value).ec != std::errc())
        return 0.0;
    return value;
}

std::string FormatDouble(double value) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kDoubleDigits);
    return std::string(buffer, result.ptr);
}

} // namespace

KeyPadBase::KeyPadBase(WidgetHost* host, int valueFieldId) : BaseWidget(host), valueFieldId_(valueFieldId) {}

bool KeyPadBase::IsAmountKey(int id) {
    if (id >= kDigitKeyFirst && id <= kDigitKeyLast)
        return true;
    for (int amount : kAmountKeys) {
        if (id == amount)
            return true;
    }
    return false;
}

ValueField* KeyPadBase::GetValueField() const {
    FieldList* list = GetFieldList();
    return list ? dynamic_cast<ValueField*>(list->FindField(valueFieldId_)) : nullptr;
}

// caret_ is limited before the field gets it, but not moved forward: after a longer text the
// caller has to place it.
void KeyPadBase::SetText(std::string text) {
    text_ = std::move(text);
    if (caret_ > static_cast<int>(text_.size()))
        caret_ = static_cast<int>(text_.size());
    if (ValueField* field = GetValueField()) {
        field->SetStringValue(text_.c_str());
        field->SetCaretPos(caret_);
        field->Invalidate();
    }
}

// The mode must be set before this call, because it decides whether the decimal point key is
// enabled. A blank value is shown empty if it may be blank, whatever number was passed.
void KeyPadBase::ShowValue(std::string text) {
    FieldList* list = GetFieldList();
    if (BaseField* point = list ? list->FindField(kDecimalPoint) : nullptr)
        point->SetEnabled(!integerMode_);
    if (BaseField* clear = list ? list->FindField(kClear) : nullptr)
        clear->SetEnabled(blankable_);
    if (state_ == BaseField::kStateBlank && blankable_)
        text.clear();
    SetText(std::move(text));
}

void KeyPadBase::SetIntValue(int32_t value) {
    integerMode_ = true;
    ShowValue(std::to_string(value));
}

void KeyPadBase::SetDoubleValue(double value) {
    integerMode_ = false;
    // The factor is taken out again in GetDoubleValue, so the host gets its own scale back.
    if (HasPercentHost())
        value *= kPercent;
    ShowValue(FormatDouble(value));
}

int32_t KeyPadBase::GetIntValue() const {
    int64_t value = 0;
    if (!ReadInteger(text_, value))
        return 0;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(value);
}

double KeyPadBase::GetDoubleValue() const {
    const double value = ReadDouble(text_);
    return HasPercentHost() ? value / kPercent : value;
}

void KeyPadBase::UpdateDisplay() {
    if (!blankable_ && text_.empty())
        SetText("0");
}

bool KeyPadBase::Acceptable(const std::string& text) const {
    return !integerMode_ || FitsInt32(text);
}

// Adds the key's whole amount as digits: id 35 turns 1 into 125. A leading zero goes, so 0 and 5
// give 5, while 0.5 keeps it. In integer mode a result outside 32 bits is dropped: 214748364 and 8
// would give 2147483648, so the text stays.
void KeyPadBase::AppendKey(int id) {
    state_ = BaseField::kStateNormal;
    std::string text = replaceNext_ ? std::string() : text_;
    if (replaceNext_)
        SetReplaceNext(false);
    text += std::to_string(id - kDigitKeyFirst);
    if (text.size() > 1 && text[0] == '0' && text[1] != '.')
        text.erase(0, 1);
    if (Acceptable(text))
        SetText(std::move(text));
}

void KeyPadBase::DecimalPoint() {
    if (integerMode_)
        return;
    state_ = BaseField::kStateNormal;
    std::string text = replaceNext_ ? std::string() : text_;
    if (replaceNext_)
        SetReplaceNext(false);
    if (text.find('.') == std::string::npos)
        text += '.';
    SetText(std::move(text));
}

void KeyPadBase::ToggleSign() {
    if (ReadDouble(text_) == 0.0)
        return;
    SetText(!text_.empty() && text_[0] == '-' ? text_.substr(1) : "-" + text_);
}

void KeyPadBase::BackSpace() {
    std::string text = text_;
    if (!text.empty()) {
        text.pop_back();
        SetReplaceNext(false);
    }
    SetText(std::move(text));
    UpdateDisplay();
}

void KeyPadBase::Clear() {
    if (!blankable_)
        return;
    state_ = BaseField::kStateBlank;
    SetText(std::string());
    UpdateDisplay();
}

bool KeyPadBase::OnKey(int id) {
    switch (id) {
    case kOk:
        Close(IDOK);
        return true;
    case kCancel:
        Close(IDCANCEL);
        return true;
    case kClear:
        Clear();
        return true;
    case kDecimalPoint:
        DecimalPoint();
        return true;
    case kSign:
        ToggleSign();
        return true;
    default:
        if (!IsAmountKey(id))
            return false;
        AppendKey(id);
        return true;
    }
}

void KeyPadBase::OnFieldEvent(BaseField* field) {
    if (field)
        OnKey(field->GetId());
}

// Characters are turned into field ids, so that 7 becomes 17 and takes the same path as the
// button. Backspace is called directly, as OnKey has no case for it.
bool KeyPadBase::OnCharKey(unsigned code) {
    switch (code) {
    case '\b':
        BackSpace();
        return true;
    case '\t':
        return OnKey(kClear);
    case '\r':
        return OnKey(kOk);
    case 0x1B:
        return OnKey(kCancel);
    case '-':
        return OnKey(kSign);
    case '.':
        return OnKey(kDecimalPoint);
    default:
        if (code >= '0' && code <= '9')
            return OnKey(kDigitKeyFirst + static_cast<int>(code - '0'));
        return false;
    }
}

void KeyPadBase::OnChar(UINT code, UINT repeat, UINT flags) {
    // In focus mode the character is dropped, and the base class does not see it either.
    if (GetFieldList() && GetFieldList()->IsFocusMode())
        return;
    if (!OnCharKey(code))
        BaseWidget::OnChar(code, repeat, flags);
}

KeyPadWidget::KeyPadWidget(WidgetHost* host) : KeyPadBase(host, kValueField) {
    LoadInterface(EditorLayouts::kKeyPad);
    CreateAndShow(false);
}

// ---- SimpleKeyPadWidget ----

SimpleKeyPadWidget::SimpleKeyPadWidget(WidgetHost* host) : KeyPadBase(host, kValueField) {
    LoadInterface(EditorLayouts::kSimpleKeyPad);
    CreateAndShow(true);
}

bool SimpleKeyPadWidget::OnInitDialog() {
    BaseDialog::OnInitDialog();
    if (ValueField* field = GetValueField()) {
        field->ShowCaret(true);
        field->SetBlinkOn(IsReplaceNext());
    }
    return true;
}

// Also used by the small keyboard. The title width is in logical units, so it is multiplied by the
// zoom for the screen: with a title of 80 and a zoom of 1.5 the window starts 120 pixels further
// right. Without a host field in a list the window stays where it is.
void PlaceOverHostValue(BaseWidget& widget, int valueFieldId) {
    auto* host = dynamic_cast<BaseField*>(widget.GetHost());
    FieldList* list = widget.GetFieldList();
    FieldList* hostList = host ? host->GetFieldList() : nullptr;
    if (!host || !hostList)
        return;
    const double zoom = hostList->GetZoom();
    if (list) {
        list->SetZoom(zoom);
        // The value line covers the host's value area, no more: text and caret beyond the window
        // would never show.
        if (BaseField* field = list->FindField(valueFieldId))
            field->SetRect(field->GetLeft(), field->GetTop(),
                           host->GetWidth() - host->GetTitleWidth() - field->GetLeft(), host->GetHeight());
    }
    RECT rect = host->GetScreenRect();
    rect.left += static_cast<int>(host->GetTitleWidth() * zoom);
    widget.MoveWindow(rect);
}

void SimpleKeyPadWidget::PlaceWindow() {
    PlaceOverHostValue(*this, kValueField);
}

// Blinking tells the user that the next key replaces the whole value, so it is switched together
// with the flag.
void SimpleKeyPadWidget::SetReplaceNext(bool replaceNext) {
    KeyPadBase::SetReplaceNext(replaceNext);
    if (ValueField* field = GetValueField())
        field->SetBlinkOn(replaceNext);
}

// A place outside the text is ignored, so the Left key at 0 and the Right key at the end leave the
// caret alone.
void SimpleKeyPadWidget::MoveCaret(int caret) {
    if (caret < 0 || caret > static_cast<int>(text_.size()))
        return;
    caret_ = caret;
    if (ValueField* field = GetValueField()) {
        field->SetCaretPos(caret_);
        field->Invalidate();
    }
}

void SimpleKeyPadWidget::AppendKey(int id) {
    changed_ = true;
    const bool replacing = IsReplaceNext();
    const std::string before = text_;
    KeyPadBase::AppendKey(id);
    if (text_ != before || replacing)
        MoveCaret(replacing ? 1 : std::min(caret_ + 1, static_cast<int>(text_.size())));
}

void SimpleKeyPadWidget::DecimalPoint() {
    if (IsIntegerMode())
        return;
    changed_ = true;
    state_ = BaseField::kStateNormal;
    const size_t caret = static_cast<size_t>(caret_);
    std::string first = IsReplaceNext() ? std::string() : text_.substr(0, caret);
    const std::string second = text_.substr(std::min(caret, text_.size()));
    SetReplaceNext(false);
    // A point on either side of the caret rules out a second one. Otherwise 125 with the caret at
    // 1 becomes 1.25, and the caret follows the point to 2.
    if (first.find('.') != std::string::npos || second.find('.') != std::string::npos)
        return;
    first += '.';
    const int newCaret = static_cast<int>(first.size());
    SetText(first + second);
    MoveCaret(newCaret);
}

void SimpleKeyPadWidget::ToggleSign() {
    changed_ = true;
    SetReplaceNext(false);
    if (!text_.empty() && text_[0] == '-') {
        SetText(text_.substr(1));
        MoveCaret(std::max(caret_ - 1, 0));
    } else {
        // Unlike in the base, an empty text or 0 takes the sign too, so a negative number can be
        // begun with the minus. The caret moves along with the text, from 1 in 5 to 2 in -5.
        SetText("-" + text_);
        MoveCaret(caret_ + 1);
    }
}

void SimpleKeyPadWidget::BackSpace() {
    changed_ = true;
    std::string text = text_;
    // A copy, since SetText limits caret_ to the shorter text: for 123 with the caret at 3 it is
    // already 2 afterwards, and counting down from there would give 1.
    int caret = caret_;
    if (caret > 0 && caret <= static_cast<int>(text.size())) {
        text.erase(static_cast<size_t>(caret - 1), 1);
        --caret;
        SetReplaceNext(false);
    }
    SetText(std::move(text));
    MoveCaret(caret);
    UpdateDisplay();
}

void SimpleKeyPadWidget::Clear() {
    if (!IsBlankable())
        return;
    changed_ = true;
    KeyPadBase::Clear();
}

void SimpleKeyPadWidget::OnKeyDown(UINT key, UINT, UINT) {
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        SetReplaceNext(false);
        MoveCaret(caret_ + (key == VK_LEFT ? -1 : 1));
        break;
    case VK_HOME:
    case VK_END:
        SetReplaceNext(false);
        MoveCaret(key == VK_HOME ? 0 : static_cast<int>(text_.size()));
        break;
    case VK_DELETE:
        if (IsKeyDown(VK_CONTROL)) {
            if (!IsBlankable() || state_ == BaseField::kStateBlank) {
                MessageBeep(MB_ICONWARNING);
                break;
            }
            changed_ = true;
            SetReplaceNext(false);
            state_ = BaseField::kStateBlank;
            caret_ = 0;
            SetText(std::string());
            break;
        }
        changed_ = true;
        SetReplaceNext(false);
        if (caret_ < static_cast<int>(text_.size())) {
            std::string text = text_;
            text.erase(static_cast<size_t>(caret_), 1);
            const int caret = caret_;
            SetText(std::move(text));
            MoveCaret(caret);
        }
        break;
    default:
        break;
    }
}

void SimpleKeyPadWidget::OnLButtonUp(UINT flags, POINT point) {
    FieldList* list = GetFieldList();
    auto* field = list ? dynamic_cast<ValueField*>(list->HitTest(point, nullptr)) : nullptr;
    if (field && field->GetId() == kValueField) {
        SetReplaceNext(false);
        field->SetCaretFromPoint(list->DeviceToLogicalPoint(point));
        // The field works out the place from the click; it is read back because the edits here use
        // caret_, not the field's caret.
        caret_ = field->GetCaretPos();
    }
    BaseDialog::OnLButtonUp(flags, point);
}

// An edit counts as accepted when the focus goes elsewhere, unless Escape is held; without an edit
// the pad is cancelled.
int SimpleKeyPadWidget::ResultOnFocusLoss() const {
    return changed_ && !IsKeyDown(VK_ESCAPE) ? IDOK : IDCANCEL;
}

} // namespace TheTovrik
