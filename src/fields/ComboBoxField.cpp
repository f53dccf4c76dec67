/*
 * Ties a combo box window to a list field that also accepts free text. Changes from the program go
 * through SetIntValue, which moves the window's selection; the user's choices arrive through
 * OnControlInt or OnControlText, which store them and then notify the container. The window need
 * not exist, as the value is held by the field.
 */
#include "fields/ComboBoxField.h"

#include "fields/ControlFactory.h"
#include "lists/StringMapping.h"
#include "platform/gui/DC.h"

namespace TheTovrik {

ComboBoxField::ComboBoxField(int32_t id, FieldList* list, int32_t type) : ControlField(id, list) {
    SetType(type);
    BaseField::SetWidth(kDefaultWidth);
    BaseField::SetHeight(kDefaultHeight);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> ComboBoxField::Clone() const {
    return std::unique_ptr<BaseField>(new ComboBoxField(*this));
}

void ComboBoxField::ShowFilter() {
    // With value 0 the displayed text is left as it is.
    if (GetIntValue() != 0)
        FormatText();
}

bool ComboBoxField::SetControlStyle(int32_t style) {
    // Only stored here; CreateWindow hands it to the control, so it has to be set before the
    // window is created.
    style_ = style;
    return true;
}

bool ComboBoxField::SetIntValue(int32_t value) {
    const bool changed = ListField::SetIntValue(value);
    if (changed && IsControlCreated())
        GetControl()->SelectByValue(value);
    return changed;
}

bool ComboBoxField::SelectIndex(int row) {
    const StringMapping* items = GetStringMapping();
    // A missing list and a row whose value is kNoItem end alike: nothing is selected and the
    // answer is false. Free text therefore cannot be chosen by row.
    const int32_t value = items ? items->GetValue(row) : kNoItem;
    if (value == kNoItem)
        return false;
    return SetIntValue(value);
}

void ComboBoxField::Paint(platform::DC& dc) {
    PrintControlWindow(dc);
}

void ComboBoxField::RefreshItems() {
    if (IsControlCreated())
        GetControl()->RefreshItems();
}

void ComboBoxField::OnControlText(const char* text) {
    SetStringValue(text);
    NotifyContainer();
}

void ComboBoxField::OnControlInt(int32_t value) {
    SetIntValue(value);
    NotifyContainer();
}

std::unique_ptr<ComboFieldControl> ComboBoxField::MakeControl(ControlFactory& factory) {
    return factory.CreateComboBox(*this);
}

bool ComboBoxField::CreateWindow(ComboFieldControl& control, platform::Window* parent) {
    return control.Create(GetRect(), parent, static_cast<platform::DWORD>(style_));
}

} // namespace TheTovrik
