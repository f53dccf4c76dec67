#pragma once

#include "controls/BaseDialog.h"
#include "platform/Guarded.h"

#include <cstdint>

namespace TheTovrik {

// Shows the id, the type and every property of one field of a list, a page of rows at a time;
// another field is found by typing its id. GUI thread only.
class FieldInfoDialog : public BaseDialog {
public:
    static constexpr int kFindField = 1;
    static constexpr int kOkButton = 3;
    static constexpr int kPageSwitch = 4;
    static constexpr int kIdText = 10;
    static constexpr int kTypeText = 11;
    static constexpr int kFirstValueText = 12;
    static constexpr int kFirstName = 1002;
    static constexpr int kRowsPerPage = 23;
    static constexpr const char* kNotFound = "Field not found";

    // The list is borrowed; id 0 shows the list's root field.
    FieldInfoDialog(FieldList* inspected, int32_t fieldId);

    bool OnInitDialog() override;
    void OnFieldEvent(BaseField* field) override;

    int32_t GetFieldId() const { return fieldId_; }
    int GetPage() const { return page_; }
    // Shows the field of the current id on the current page.
    void ShowField();

private:
    void ShowNotFound();
    void ShowRow(int row, const char* name, const char* text);

    platform::Guarded<FieldList> inspected_;
    int32_t fieldId_;
    int page_ = 0;
};

} // namespace TheTovrik
