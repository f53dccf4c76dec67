/*
 * Sends each field access of a derived dialog through Field(), whose null result the helpers
 * check, so a layout may lack an id. The lookups search the loaded field list, so LoadLayout comes
 * first. Events go to EndsDialog before the dialog's own handling.
 */
#include "dialogs/SettingsDialog.h"

#include "dialogs/MessageBoxBitmaps.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"

namespace TheTovrik {

void SettingsDialog::LoadLayout(const char* name) {
    MessageBoxBitmaps::Register();
    LoadFieldList(name, nullptr);
}

// True tells the caller the field has been dealt with, whatever OnOK or OnCancel then did.
bool SettingsDialog::EndsDialog(const BaseField& field) {
    if (field.GetId() == okId_)
        OnOK();
    else if (field.GetId() == cancelId_)
        OnCancel();
    else
        return false;
    return true;
}

BaseField* SettingsDialog::Field(int32_t id) const {
    FieldList* list = GetFieldList();
    return list ? list->FindField(id) : nullptr;
}

void SettingsDialog::Show(int32_t id, bool visible) const {
    if (BaseField* field = Field(id))
        field->SetVisible(visible);
}

void SettingsDialog::Enable(int32_t id, bool enabled) const {
    if (BaseField* field = Field(id))
        field->SetEnabled(enabled);
}

int32_t SettingsDialog::IntValue(int32_t id) const {
    BaseField* field = Field(id);
    return field ? field->GetIntValue() : 0;
}

void SettingsDialog::SetIntValue(int32_t id, int32_t value) const {
    if (BaseField* field = Field(id))
        field->SetIntValue(value);
}

} // namespace TheTovrik
