/*
 * Turns raw control notifications into calls on the property bar. The list control serves two
 * roles and forwards each event to the handler for its role. The two editors collect typed text as
 * a pending edit tied to a row, and hand it over on Enter, on loss of focus or when SetRow moves
 * them to another row. Text set by the program is recorded first, so that it is not mistaken for
 * typing.
 */
#include "views/PropertyBarControls.h"

#include <algorithm>
#include <cctype>

namespace TheTovrik {

using platform::UINT;

// ---- SelectRowListCtrl ----

bool SelectRowListCtrl::PreTranslateKeyDown(UINT key) {
    if (role_ == Role::Fields)
        bar_.OnFieldListKeyDown(key);
    // The key is not consumed, so the list still does its own navigation with it.
    return false;
}

void SelectRowListCtrl::OnItemChanged(int item, bool selected) {
    if (role_ == Role::Fields)
        bar_.OnFieldItemChanged(item, selected);
    else
        bar_.OnPropertyItemChanged();
}

void SelectRowListCtrl::OnColumnClick(int column) {
    if (role_ == Role::Fields)
        bar_.OnFieldColumnClick(column);
    else
        bar_.OnPropertyColumnClick(column);
}

void SelectRowListCtrl::OnItemPress(int item, UINT, platform::POINT) {
    if (role_ == Role::Fields)
        bar_.OnFieldListPress(item);
}

// ---- PropertyEditCtrl ----

void PropertyEditCtrl::SetText(std::string_view text) {
    // Stored before the control changes, so that OnChange finds the same text and does not mark an
    // edit.
    pending_ = std::string(text);
    EditControl::SetText(text);
}

void PropertyEditCtrl::SetRow(int row) {
    // The pending text must go out while row_ still names the row it was typed for.
    if (row != row_)
        ApplyPending();
    row_ = row;
}

void PropertyEditCtrl::ApplyPending() {
    const bool apply = modified_ && !locked_;
    // The state is cleared before the callback because ApplyEdit can lead back into this editor
    // through ShowEditBox and SetRow, which would apply the same text twice.
    modified_ = false;
    const std::string text = std::move(pending_);
    pending_.clear();
    if (apply)
        bar_.ApplyEdit(row_, text);
}

void PropertyEditCtrl::OnChange() {
    std::string text = GetText();
    if (text == pending_)
        return;
    pending_ = std::move(text);
    modified_ = true;
}

bool PropertyEditCtrl::PreTranslateKeyDown(UINT key) {
    switch (key) {
    case platform::VK_RETURN:
        ApplyPending();
        return true;
    case platform::VK_ESCAPE:
        modified_ = false;
        bar_.RestoreEditText();
        pending_.clear();
        return true;
    default:
        return false;
    }
}

void PropertyEditCtrl::OnKillFocus(platform::Window*) {
    ApplyPending();
}

// ---- PropertyComboBoxCtrl ----

std::string PropertyComboBoxCtrl::FlagsForItem(const std::string& text, int itemCount, int item) {
    std::string flags = text;
    // The first item stands for no flags and turns all letters to lower case.
    if (item <= 0) {
        for (char& c : flags)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return flags;
    }
    // The other items each stand for one letter, so at most itemCount - 1 letters are kept.
    flags.resize(std::min(flags.size(), static_cast<size_t>(std::max(itemCount - 1, 0))));
    // Items run opposite to the letters. With 5 items and "abCd", item 1 is letter 3 and gives
    // "abCD", while item 4 is letter 0 and gives "AbCd". A position outside the text changes no
    // letter.
    const int letter = itemCount - 1 - item;
    if (letter < 0 || static_cast<size_t>(letter) >= flags.size())
        return flags;
    const auto c = static_cast<unsigned char>(flags[static_cast<size_t>(letter)]);
    flags[static_cast<size_t>(letter)] =
        static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
    return flags;
}

void PropertyComboBoxCtrl::SetRow(int row) {
    if (row != row_)
        ApplyPending();
    row_ = row;
}

void PropertyComboBoxCtrl::ShowText(std::string_view text) {
    current_ = std::string(text);
    committed_ = current_;
    modified_ = false;
    SetText(text);
}

void PropertyComboBoxCtrl::ApplyPending() {
    if (modified_)
        Apply(current_);
}

void PropertyComboBoxCtrl::Apply(const std::string& text) {
    // Cleared first, so that a loss of focus or row change during the callback does not apply the
    // text again.
    modified_ = false;
    bar_.ApplyEdit(row_, text);
}

void PropertyComboBoxCtrl::OnEditChange() {
    std::string text = GetText();
    if (text == current_)
        return;
    current_ = std::move(text);
    modified_ = true;
}

bool PropertyComboBoxCtrl::PreTranslateKeyDown(UINT key) {
    switch (key) {
    case platform::VK_RETURN:
        if (modified_)
            Apply(current_);
        // The entered text becomes the one Escape goes back to.
        committed_ = current_;
        return true;
    case platform::VK_ESCAPE:
        if (modified_)
            Apply(committed_);
        ShowText(committed_);
        return true;
    default:
        return false;
    }
}

void PropertyComboBoxCtrl::OnSelEndOk() {
    const int item = GetCurSel();
    if (item < 0)
        return;
    // In flags mode an item is a switch for one letter of the current text, not a value of its
    // own.
    const std::string value = flagsMode_ ? FlagsForItem(current_, GetCount(), item) : GetLBText(item);
    modified_ = false;
    bar_.ApplyChoice(value);
    // Puts the resulting value in place of the picked item's name and makes it the new committed
    // text.
    ShowText(value);
}

void PropertyComboBoxCtrl::OnSetFocus(platform::Window*) {
    // A flags text is the value itself; an item's name would not read as one.
    if (flagsMode_ || GetCount() == 0)
        return;
    const int item = GetCurSel();
    committed_ = GetLBText(item < 0 ? 0 : item);
}

void PropertyComboBoxCtrl::OnKillFocus(platform::Window*) {
    ApplyPending();
}

} // namespace TheTovrik
