/*
 * Fills the rows of a dialog with the id, type and properties of one field taken from another
 * field list. Two lists are at work: GetFieldList() gives the dialog's own controls, which are
 * written to, and inspected_ is the list being read. Events change fieldId_ or page_ and then call
 * ShowField, which redraws everything from those two values or falls back to ShowNotFound.
 */
#include "controls/FieldInfoDialog.h"

#include "controls/EditorLayouts.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "util/TextCase.h"

#include <string>

namespace TheTovrik {

namespace {

// Types whose value row also shows the integer value behind its text.
bool ShowsIntegerValue(int32_t type) {
    return type == FT_LIST || type == FT_CYCLEBUTTON || type == FT_SELECTBUTTON || type == FT_CURRENCY ||
           type == FT_CURVE;
}

} // namespace

FieldInfoDialog::FieldInfoDialog(FieldList* inspected, int32_t fieldId)
    : BaseDialog(nullptr), inspected_(inspected), fieldId_(fieldId) {
    // LoadFieldList asks for the layout by name, so the layouts have to be registered before it
    // runs.
    EditorLayouts::Register();
    LoadFieldList(EditorLayouts::kFieldInfo, nullptr);
}

bool FieldInfoDialog::OnInitDialog() {
    BaseDialog::OnInitDialog();
    ShowField();
    return true;
}

void FieldInfoDialog::OnFieldEvent(BaseField* field) {
    FieldList* list = GetFieldList();
    if (!field || !list)
        return;
    switch (field->GetId()) {
    case kFindField:
        // A typed id is taken only while the list has an active widget; ShowField also writes to
        // this control, through SetIntValue.
        if (list->GetActiveWidget()) {
            fieldId_ = field->GetIntValue();
            page_ = 0;
            ShowField();
        }
        break;
    case kPageSwitch:
        page_ = field->GetIntValue();
        ShowField();
        break;
    case kOkButton:
        EndDialog(1);
        break;
    default:
        break;
    }
}

// Row 0 uses controls 1002 and 12, row 22 uses 1024 and 34. A null text hides its control, while
// an empty string leaves it visible.
void FieldInfoDialog::ShowRow(int row, const char* name, const char* text) {
    FieldList* list = GetFieldList();
    for (const auto& [id, value] :
         {std::pair{kFirstName + row, name}, std::pair{kFirstValueText + row, text}}) {
        if (BaseField* field = list->FindField(id)) {
            field->SetTitle(value);
            field->SetVisible(value != nullptr);
        }
    }
}

// Clears the rows too, since they may still show the field found before; fieldId_ keeps the id
// that failed.
void FieldInfoDialog::ShowNotFound() {
    FieldList* list = GetFieldList();
    if (BaseField* idText = list->FindField(kIdText))
        idText->SetTitle(kNotFound);
    if (BaseField* typeText = list->FindField(kTypeText))
        typeText->SetTitle(" ");
    for (int row = 0; row < kRowsPerPage; ++row)
        ShowRow(row, nullptr, nullptr);
    if (BaseField* pages = list->FindField(kPageSwitch))
        pages->SetVisible(false);
    page_ = 0;
}

void FieldInfoDialog::ShowField() {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    BaseField* field = nullptr;
    if (inspected_)
        field = fieldId_ == 0 ? &inspected_->GetRootField() : inspected_->FindField(fieldId_);
    if (!field) {
        ShowNotFound();
        return;
    }
    if (BaseField* idText = list->FindField(kIdText))
        idText->SetTitle(std::to_string(fieldId_).c_str());
    if (BaseField* typeText = list->FindField(kTypeText)) {
        const char* name = GetFieldTypeName(field->GetType());
        typeText->SetTitle(name ? name : "");
    }
    if (BaseField* find = list->FindField(kFindField))
        find->SetIntValue(fieldId_);
    const bool withInteger = ShowsIntegerValue(field->GetType());
    const int32_t integer = withInteger ? field->GetIntValue() : 0;
    BaseFieldPropertyPeer* peer = field->GetPropertyPeer();
    const int count = peer ? peer->GetPropertyCount() : 0;
    for (int row = 0; row < kRowsPerPage; ++row) {
        // With 23 rows a page, row 4 of page 1 is property 27.
        const int index = page_ * kRowsPerPage + row;
        if (index >= count) {
            ShowRow(row, nullptr, nullptr);
            continue;
        }
        const std::string name = peer->GetPropertyAt(index)->name + ":";
        std::string text;
        peer->GetPropertyText(index, text);
        // The name already ends in its colon here. A list field with the text "Open" and the
        // integer 2 reads "Open = 2".
        if (withInteger && EqualsIgnoringCase(name, "Value:"))
            text += " = " + std::to_string(integer);
        ShowRow(row, name.c_str(), text.c_str());
    }
    if (BaseField* pages = list->FindField(kPageSwitch)) {
        pages->SetIntValue(page_);
        // 23 properties fit on one page and hide the switch; 24 show it.
        pages->SetVisible(count > kRowsPerPage);
    }
}

} // namespace TheTovrik
