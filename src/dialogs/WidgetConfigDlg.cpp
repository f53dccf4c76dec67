/*
 * Loads the choice between small and large editors from the profile into the dialog's fields and
 * writes it back on OK. Choice k lives in field kFirstChoice + k and in profile entry kEntries[k],
 * so the order of the fields and of that array must stay in step.
 */
#include "dialogs/WidgetConfigDlg.h"

#include "dialogs/PreferenceLayouts.h"
#include "fields/BaseField.h"
#include "fields/ValueField.h"
#include "util/Profile.h"

#include <string>

namespace TheTovrik {

namespace {

constexpr const char* kSmall = "Y";
constexpr const char* kLarge = "N";
constexpr int32_t kLargeIndex = 0;
constexpr int32_t kSmallIndex = 1;

} // namespace

WidgetConfigDlg::WidgetConfigDlg() : SettingsDialog(nullptr, WidgetLayout::kOk, WidgetLayout::kCancel) {
    WidgetLayout::Register();
    LoadLayout(WidgetLayout::kName);
    for (int k = 0; k < WidgetLayout::kChoiceCount; ++k) {
        std::string text = GetProfileString(ValueField::kSmallWidgetsSection, kEntries[k], "");
        if (text.empty()) {
            // A missing or empty entry is stored as large at once, even if OK is never pressed. It
            // also gives text[0] below a character to test.
            WriteProfileString(ValueField::kSmallWidgetsSection, kEntries[k], kLarge);
            text = kLarge;
        }
        SetIntValue(WidgetLayout::kFirstChoice + k,
                    text[0] == 'Y' || text[0] == 'y' ? kSmallIndex : kLargeIndex);
    }
}

void WidgetConfigDlg::OnFieldEvent(BaseField* field) {
    if (field)
        EndsDialog(*field);
}

void WidgetConfigDlg::OnOK() {
    for (int k = 0; k < WidgetLayout::kChoiceCount; ++k)
        WriteProfileString(ValueField::kSmallWidgetsSection, kEntries[k],
                           IntValue(WidgetLayout::kFirstChoice + k) != 0 ? kSmall : kLarge);
    EndDialog(1);
}

} // namespace TheTovrik
