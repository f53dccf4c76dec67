/*
 * Checks what is typed into an edit box against a value kind and passes accepted text to the
 * field. The last accepted text is kept in text_, and a rejected change puts it back. Each
 * accepted change reaches the field at once, but the container is told only when the focus leaves,
 * which Enter and Tab bring about by moving it.
 */
#include "controls/KQEditCtrl.h"

#include "controls/ControlFieldLink.h"
#include "fields/BaseField.h"
#include "platform/gui/KeyState.h"

#include <cfloat>
#include <charconv>

namespace TheTovrik {

using namespace platform;

namespace {

// As the C runtime reads a number: what cannot be read counts as 0.
double ReadNumber(std::string_view text) {
    double value = 0.0;
    // Reads the leading number and ignores the rest, so "12/5" gives 12.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // DBL_MAX lies outside both number ranges tested in IsValidText, so such text is rejected.
    if (result.ec == std::errc::result_out_of_range)
        return DBL_MAX;
    return result.ec == std::errc() ? value : 0.0;
}

} // namespace

KQEditCtrl::KQEditCtrl() = default;

KQEditCtrl::~KQEditCtrl() {
    DestroyWindow();
}

bool KQEditCtrl::IsValidText(std::string_view text, int kind) {
    if (kind == kText)
        return true;
    // A full date has two separators; a sign leads a number of either kind.
    const int separatorsAllowed = kind == kDate ? 2 : 1;
    int separators = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '-' && i == 0 && (kind == kInteger || kind == kDouble))
            continue;
        const bool allowed = (c == '.' && kind == kDouble) || (c == '/' && kind == kDate);
        if (!allowed || ++separators > separatorsAllowed)
            return false;
    }
    // Empty text and a lone "-" read as 0 and pass, which lets the user clear the box or begin a
    // negative number.
    const double value = ReadNumber(text);
    if (kind == kInteger)
        return value >= -2147483648.0 && value <= 2147483647.0;
    if (kind == kDouble)
        return value < DBL_MAX && value > -DBL_MAX;
    return true;
}

bool KQEditCtrl::Create(const RECT& rect, Window* parent, DWORD styleBits, DWORD styleFlags,
                        const std::string& text, int kind) {
    text_ = text;
    kind_ = kind;
    if (styleFlags & ES_MULTILINE) {
        styleFlags |= ES_WANTRETURN;
        windowStyle_ |= kScrollBars;
    }
    if (!CreateEdit(parent, rect, kControlId, styleBits | styleFlags, text))
        return false;
    SetCaretToEnd();
    return true;
}

void KQEditCtrl::SetText(const std::string& text) {
    // OnChange updates text_ before it calls the field, so a field that echoes the same text back
    // stops here and the caret stays put.
    if (text == text_)
        return;
    text_ = text;
    EditControl::SetText(text);
    SetCaretToEnd();
}

void KQEditCtrl::SetMultiLine(bool multiLine) {
    if (!multiLine)
        return;
    windowStyle_ |= kMultiLineStyle;
    EditControl::SetMultiLine(true);
}

void KQEditCtrl::OnChange() {
    const std::string text = GetText();
    if (IsValidText(text, kind_)) {
        text_ = text;
        changed_ = true;
        if (owner_)
            owner_->SetStringValue(text.c_str());
        return;
    }
    // If the accepted text itself fails the check, as after a change of kind, this test keeps the
    // box from resetting the same text over and over.
    if (text != text_) {
        EditControl::SetText(text_);
        SetCaretToEnd();
    }
}

void KQEditCtrl::OnKillFocus(Window* newFocus) {
    if (changed_ && owner_) {
        owner_->SetStringValue(GetText().c_str());
        TellContainer(*owner_);
    }
    changed_ = false;
    EditControl::OnKillFocus(newFocus);
}

bool KQEditCtrl::OnDropText(const std::string& text, bool fromSelf) {
    if (fromSelf)
        return false;
    EditControl::SetText(text);
    SetCaretToEnd();
    // Posted, not called, so the focus moves only after the drop has been handled.
    PostMessage(WM_KEYDOWN, VK_RETURN);
    return true;
}

void KQEditCtrl::OnKeyDown(UINT key, UINT, UINT) {
    if (key == VK_RETURN)
        PreTranslateKeyDown(key);
}

bool KQEditCtrl::PreTranslateKeyDown(UINT key) {
    if (key != VK_RETURN && key != VK_TAB)
        return false;
    // Marks even untouched text as changed, so that leaving with Enter or Tab makes OnKillFocus
    // tell the container.
    changed_ = true;
    // Ctrl+Enter and Ctrl+Tab stay with a multi-line box.
    if (IsKeyDown(VK_CONTROL) && IsMultiLine())
        return false;
    if (owner_)
        MoveFocusFromControl(*owner_, IsKeyDown(VK_SHIFT), !IsKeyDown(VK_SHIFT));
    return true;
}

void KQEditCtrl::SetOwner(BaseField* field) {
    owner_.Reset(field);
}

} // namespace TheTovrik
