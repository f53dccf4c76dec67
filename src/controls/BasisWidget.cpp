/*
 * Edits one integer that packs a term and a day count as term * 100 + day count, through two entry
 * fields, or through a choice button that sets both and closes the editor. SetIntValue is where a
 * new basis is checked, stored and shown; HandleField sends field reports and quick choices
 * through it. The host takes the value while Close runs, so basis_ and state_ must be set before
 * that call.
 */
#include "controls/BasisWidget.h"

#include "controls/EditorLayouts.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "lists/StringMapping.h"
#include "platform/gui/MessageBox.h"

#include <cstdlib>

namespace TheTovrik {

namespace {

constexpr int32_t kDayCountScale = 100;

} // namespace

BasisWidget::BasisWidget(WidgetHost* host) : BaseWidget(host) {
    LoadInterface(EditorLayouts::kBasis);
    if (FieldList* list = GetFieldList()) {
        auto* holder = dynamic_cast<ButtonField*>(list->FindField(kChoiceHolder));
        for (int i = 0; holder && i < kChoices; ++i) {
            if (auto* button = dynamic_cast<ButtonField*>(list->FindField(kFirstChoice + i))) {
                if (button != holder)
                    button->SetListRef(holder->GetStringMappingRef());
                // A button's format is the list row it shows, and the rows don't follow the ids:
                // button 19 (i = 9) shows row 12.
                button->SetFormat(kChoiceItems[i]);
            }
        }
    }
    CreateAndShow(false);
}

void BasisWidget::SetIntValue(int32_t basis) {
    // The remainder takes the sign of the basis, hence abs: -603 splits into term -6 and day count
    // 3. An invalid part leaves basis_ and the fields untouched.
    const int dayCount = std::abs(basis % kDayCountScale);
    if (!BasisValue::IsValidDayCount(dayCount) || !TermValue::IsValid(basis / kDayCountScale))
        return;
    basis_.Set(basis);
    FieldList* list = GetFieldList();
    if (!list)
        return;
    if (BaseField* frequency = list->FindField(kFrequency))
        frequency->SetIntValue(basis_.GetTerm());
    if (BaseField* days = list->FindField(kDayCount))
        days->SetIntValue(basis_.GetDayCount());
    for (int id = kFirstChoice; id <= kLastChoice; ++id)
        if (auto* button = dynamic_cast<ButtonField*>(list->FindField(id)))
            button->SetSelectValue(basis_.Get());
    Invalidate();
}

void BasisWidget::OnFieldEvent(BaseField* field) {
    if (field)
        HandleField(field->GetId());
}

bool BasisWidget::HandleField(int id) {
    FieldList* list = GetFieldList();
    BaseField* field = list ? list->FindField(id) : nullptr;
    if (id == kFrequency || id == kDayCount) {
        if (!field)
            return true;
        const int32_t term = id == kFrequency ? field->GetIntValue() : basis_.GetTerm();
        const int32_t dayCount = id == kDayCount ? field->GetIntValue() : basis_.GetDayCount();
        // Checked before packing, because a day count of 100 or more would carry into the term: 6
        // and 150 give 750, which reads back as 7 and 50.
        if (!BasisValue::IsValidDayCount(dayCount))
            return true;
        // The day count moves away from zero with the term: -6 and 3 give -603. Adding 3 instead
        // would give -597, read back as -5 and 97.
        SetIntValue(term * kDayCountScale + (term < 0 ? -dayCount : dayCount));
        return true;
    }
    if (id == kOk) {
        state_ = BaseField::kStateNormal;
        Close(platform::IDOK);
        return true;
    }
    if (id == kCancel) {
        Close(platform::IDCANCEL);
        return true;
    }
    if (id >= kFirstChoice && id <= kLastChoice) {
        auto* button = dynamic_cast<ButtonField*>(field);
        const StringMapping* items = button ? button->GetStringMapping() : nullptr;
        if (!items)
            return true;
        SetIntValue(items->GetValue(button->GetFormat()));
        state_ = BaseField::kStateNormal;
        Close(platform::IDOK);
        return true;
    }
    return false;
}

} // namespace TheTovrik
