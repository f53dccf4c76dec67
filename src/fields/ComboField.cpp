#include "fields/ComboField.h"

#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "lists/StringMapping.h"
#include "platform/gui/Window.h"

namespace TheTovrik {

ComboField::ComboField(int32_t id, FieldList* list) : ListField(id, list) {
    SetType(FT_COMBOLIST);
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> ComboField::Clone() const {
    return std::unique_ptr<BaseField>(new ComboField(*this));
}

const char* ComboField::GetStringValue() const {
    return GetIntValue() == kNoItem ? freeText_.c_str() : ListField::GetStringValue();
}

bool ComboField::SetStringValue(const char* text) {
    const std::string value = text ? text : "";
    const StringMapping* items = GetStringMapping();
    const int row = items ? items->FindRowByShortName(value) : -1;
    if (row != -1)
        return SelectIndex(row);
    SetIntValue(kNoItem);
    const bool changed = value != freeText_;
    if (changed) {
        freeText_ = value;
        StartBlinking();
        FormatText();
        Invalidate();
    }
    MarkChange(FieldFlags::F_VALUE, changed);
    SetState(kStateNormal);
    return changed;
}

void ComboField::FormatText() {
    if (GetIntValue() == kNoItem)
        SetDisplayText(freeText_);
    else
        ListField::FormatText();
}

bool ComboField::SetFilterString(const char* filter) {
    const std::string value = filter ? filter : "";
    const bool changed = value != filter_;
    if (changed) {
        filter_ = value;
        if (GetIntValue() != 0)
            StartBlinking();
        FormatText();
        Invalidate();
    }
    MarkChange(FieldFlags::F_CUSTOM3, changed);
    SetState(kStateNormal);
    return changed;
}

void ComboField::Click() {
    WidgetFactory* factory = GetWidgetFactory();
    ValueWidget* editor = factory ? factory->CreateComboWidget(*this) : nullptr;
    if (!editor)
        return;
    editor->SetBlankable(IsBlankable());
    editor->SetManual(GetManual());
    editor->SetState(GetState());
    editor->SetManualSupportMask(GetManualSupportMask());
    if (!GetTitle().empty())
        editor->SetTitle(GetTitle().c_str());
    // An empty list offers no item to keep selected: only a free text can be typed.
    std::string list;
    if (HasNoItems()) {
        editor->SetCombo("", kNoItem, freeText_.c_str(), filter_.c_str());
        return;
    }
    GetListText(list);
    editor->SetCombo(list.c_str(), GetIntValue(), freeText_.c_str(), filter_.c_str());
}

void ComboField::AcceptWidgetValue(platform::Window* widget) {
    auto* editor = dynamic_cast<ValueWidget*>(widget);
    if (!editor)
        return;
    if (editor->GetIntValue() == kNoItem) {
        const std::string text = editor->GetStringValue();
        const bool changed = text != freeText_;
        freeText_ = text;
        SetIntValue(kNoItem);
        if (changed) {
            FormatText();
            Invalidate();
            MarkChange(FieldFlags::F_VALUE, true);
        }
    } else {
        SetIntValue(editor->GetIntValue());
    }
    SetState(editor->GetState());
    SetManual(editor->GetManual());
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

} // namespace TheTovrik
