/*
 * Opens a combo popup on a click and takes its result back. Click fills the editor with the items,
 * the current value, the free text and the filter; AcceptWidgetValue later reads the editor and
 * notifies the container, whether or not anything changed. A new free text or a filter shown while
 * the value is not 0 makes the field blink.
 */
#include "fields/ComboField.h"

#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "platform/gui/Window.h"

namespace TheTovrik {

ComboField::ComboField(int32_t id, FieldList* list) : FreeTextListField(id, list) {
    SetType(FT_COMBOLIST);
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> ComboField::Clone() const {
    return std::unique_ptr<BaseField>(new ComboField(*this));
}

void ComboField::ShowFreeText() {
    StartBlinking();
    FormatText();
    Invalidate();
}

void ComboField::ShowFilter() {
    if (GetIntValue() != 0)
        StartBlinking();
    FormatText();
    Invalidate();
}

void ComboField::Click() {
    WidgetFactory* factory = GetWidgetFactory();
    ValueWidget* editor = factory ? factory->CreateComboWidget(*this) : nullptr;
    if (!editor)
        return;
    GiveCommonParameters(*editor);
    editor->SetManualSupportMask(GetManualSupportMask());
    if (!GetTitle().empty())
        editor->SetTitle(GetTitle().c_str());
    // An empty list offers no item to keep selected: only a free text can be typed.
    std::string list;
    // The editor gets kNoItem here whatever value the field holds.
    if (HasNoItems()) {
        editor->SetCombo("", kNoItem, GetFreeText().c_str(), GetFilterString());
        return;
    }
    GetListText(list);
    editor->SetCombo(list.c_str(), GetIntValue(), GetFreeText().c_str(), GetFilterString());
}

void ComboField::AcceptWidgetValue(platform::Window* widget) {
    auto* editor = dynamic_cast<ValueWidget*>(widget);
    if (!editor)
        return;
    if (editor->GetIntValue() == kNoItem) {
        // The value can be kNoItem before and after while only the text differs, so a changed text
        // does its own formatting, repainting and marking instead of relying on SetIntValue.
        const bool changed = StoreFreeText(editor->GetStringValue());
        SetIntValue(kNoItem);
        if (changed) {
            FormatText();
            Invalidate();
            MarkChange(FieldFlags::F_VALUE, true);
        }
    } else {
        SetIntValue(editor->GetIntValue());
    }
    // Set after the value, so the editor's state and manual flag have the last word over anything
    // storing the value did to them.
    SetState(editor->GetState());
    SetManual(editor->GetManual());
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

} // namespace TheTovrik
