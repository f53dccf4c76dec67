/*
 * Maps three zoom lists to the stored factors and back. OnInitDialog reads the owner's record and
 * selects the matching rows through ShowFactor; OnOK reads the rows through ReadFactor and hands
 * the owner an edited copy. ListValueOfFactor and FactorOfListValue convert between whole
 * percentages and factors, with two values set aside for the window states. Without an owner the
 * lists are left as loaded and OK saves nothing.
 */
#include "app/ZoomConfigDialog.h"

#include "app/WorkstationSettingsOwner.h"
#include "dialogs/PreferenceLayouts.h"
#include "fields/ListField.h"
#include "lists/StringMapping.h"

namespace TheTovrik {

namespace {

constexpr int32_t kMaximizedValue = 1;
constexpr int32_t kMinimizedValue = 0;
constexpr double kPercent = 100.0;

} // namespace

ZoomConfigDialog::ZoomConfigDialog(WorkstationSettingsOwner* owner, platform::Window* parent)
    : SettingsDialog(parent, ZoomLayout::kOk, ZoomLayout::kCancel), owner_(owner) {
    ZoomLayout::Register();
    LoadLayout(ZoomLayout::kName);
}

// A list value of 150 gives 1.5, while 1 and 0 give -1 and -2, so neither can stand for a
// percentage.
double ZoomConfigDialog::FactorOfListValue(int32_t value) {
    if (value == kMaximizedValue)
        return kMaximized;
    if (value == kMinimizedValue)
        return kMinimized;
    return value / kPercent;
}

int32_t ZoomConfigDialog::ListValueOfFactor(double factor) {
    if (factor == kMaximized)
        return kMaximizedValue;
    if (factor == kMinimized)
        return kMinimizedValue;
    return static_cast<int32_t>(factor * kPercent);
}

double ZoomConfigDialog::ReadFactor(int32_t id) const {
    auto* list = dynamic_cast<ListField*>(Field(id));
    return list ? FactorOfListValue(list->GetIntValue()) : 1.0;
}

void ZoomConfigDialog::ShowFactor(int32_t id, double factor) const {
    auto* list = dynamic_cast<ListField*>(Field(id));
    const StringMapping* items = list ? list->GetStringMapping() : nullptr;
    if (!items)
        return;
    // A factor with no row of its own shows the first row, and OK then stores that row's factor
    // unless another is chosen.
    const int row = items->FindRowByValue(ListValueOfFactor(factor));
    list->SelectIndex(row >= 0 ? row : 0);
}

bool ZoomConfigDialog::OnInitDialog() {
    const bool result = SettingsDialog::OnInitDialog();
    if (!owner_)
        return result;
    const WorkstationSettings& settings = owner_->GetSettings();
    if (!settings.MaxOnViews)
        for (int32_t id : {ZoomLayout::kFactor1, ZoomLayout::kFactor2})
            if (auto* list = dynamic_cast<ListField*>(Field(id)))
                if (StringMapping* items = list->GetStringMapping(); items && items->GetRowCount() > 0) {
                    // Done before the ShowFactor calls below, so that their row search runs on the
                    // shortened list.
                    items->DeleteRows(items->GetRowCount() - 1, 1);
                    list->FormatText();
                }
    ShowFactor(ZoomLayout::kDefault, settings.ZoomDefault);
    ShowFactor(ZoomLayout::kFactor1, settings.ZoomFactor1);
    ShowFactor(ZoomLayout::kFactor2, settings.ZoomFactor2);
    return result;
}

// Choosing in the lists changes nothing until OK.
void ZoomConfigDialog::OnFieldEvent(BaseField* field) {
    if (field)
        EndsDialog(*field);
}

void ZoomConfigDialog::OnOK() {
    if (owner_) {
        // Edits a copy, since SaveSettings takes a whole record and the other settings must go
        // back unchanged.
        WorkstationSettings settings = owner_->GetSettings();
        settings.ZoomDefault = ReadFactor(ZoomLayout::kDefault);
        settings.ZoomFactor1 = ReadFactor(ZoomLayout::kFactor1);
        settings.ZoomFactor2 = ReadFactor(ZoomLayout::kFactor2);
        owner_->SaveSettings(settings);
    }
    EndDialog(1);
}

} // namespace TheTovrik
