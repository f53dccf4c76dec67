/*
 * Pairs toggles with value fields a fixed id distance apart and turns the switched-on pairs into
 * one text and back. The constructor switches the toggles off, then applies the stored text;
 * toggle events go through UpdatePair, and OnOK rebuilds the text from the fields and stores it.
 * That text lives in one string shared by the static functions, so LoadDefaultsText must run
 * before a dialog is made if the dialog is to show the saved choices.
 */
#include "dialogs/ApplDefaultsDlg.h"

#include "dialogs/PreferenceLayouts.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "lists/StringMapping.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "util/LeadingDecimal.h"
#include "util/Profile.h"

namespace TheTovrik {

namespace {

constexpr const char* kValueProperty = "Value";
// The application's own section of the profile.
constexpr const char* kRootSection = "";

// Made on first use, so it is ready however early a static function is called.
std::string& DefaultsText() {
    static std::string text;
    return text;
}

bool IsToggle(int32_t id) {
    return id >= ApplDefaultsLayout::kFirstToggle && id <= ApplDefaultsLayout::kLastToggle;
}

// A value field's text as its property bar shows it; its plain text without a property peer.
std::string ValueText(BaseField& field) {
    if (BaseFieldPropertyPeer* peer = field.GetPropertyPeer()) {
        const int index = peer->FindPropertyByName(kValueProperty);
        if (index >= 0) {
            std::string text;
            peer->GetPropertyText(index, text);
            return text;
        }
    }
    const char* text = field.GetStringValue();
    return text ? text : "";
}

// Writes by the same route ValueText reads, the property first, so text saved from a field goes
// back in the form it was read.
void SetValueText(BaseField& field, const std::string& text) {
    if (BaseFieldPropertyPeer* peer = field.GetPropertyPeer()) {
        const int index = peer->FindPropertyByName(kValueProperty);
        if (index >= 0) {
            peer->SetPropertyText(index, text.c_str());
            return;
        }
    }
    field.SetStringValue(text.c_str());
}

} // namespace

const std::string& ApplDefaultsDlg::GetDefaultsText() {
    return DefaultsText();
}

void ApplDefaultsDlg::SetDefaultsText(const std::string& text) {
    DefaultsText() = text;
    WriteProfileString(kRootSection, kProfileValue, text.c_str());
}

void ApplDefaultsDlg::LoadDefaultsText() {
    DefaultsText() = GetProfileString(kRootSection, kProfileValue, "");
}

ApplDefaultsDlg::ApplDefaultsDlg()
    : SettingsDialog(nullptr, ApplDefaultsLayout::kOk, ApplDefaultsLayout::kCancel) {
    ApplDefaultsLayout::Register();
    LoadLayout(ApplDefaultsLayout::kName);
    FieldList* list = GetFieldList();
    if (!list)
        return;
    for (int i = 0; i < list->GetFieldCount(); ++i) {
        BaseField* field = list->GetFieldAt(i);
        if (field && IsToggle(field->GetId())) {
            // Pairs start off and disabled because the stored text lists only the chosen ones;
            // applying it only ever switches pairs on.
            field->SetIntValue(0);
            UpdatePair(field->GetId());
        }
    }
    if (!GetDefaultsText().empty())
        ApplyDefaultsText(GetDefaultsText());
}

void ApplDefaultsDlg::ApplyDefaultsText(const std::string& text) const {
    const StringMapping items(text.c_str());
    for (int row = 0; row < items.GetRowCount(); ++row) {
        // In an item such as "5=2" the value 2 is the toggle's distance from kFirstToggle and the
        // name 5 is the field's content.
        const int32_t index = items.GetValue(row);
        // An index with no toggle is skipped and the other rows still apply; if an index is
        // repeated, the last row wins.
        if (index < 0 || index > ApplDefaultsLayout::kLastToggle - ApplDefaultsLayout::kFirstToggle)
            continue;
        const int32_t toggleId = ApplDefaultsLayout::kFirstToggle + index;
        BaseField* toggle = Field(toggleId);
        BaseField* value = Field(toggleId - ApplDefaultsLayout::kToggleOffset);
        if (!toggle || !value)
            continue;
        toggle->SetIntValue(1);
        const std::string* name = items.GetShortName(row);
        const std::string shortName = name ? *name : std::string();
        if (value->GetValueType() == BaseField::kValueInteger)
            value->SetIntValue(ParseLeadingDecimal(shortName));
        else
            SetValueText(*value, shortName);
        UpdatePair(toggleId);
    }
}

void ApplDefaultsDlg::UpdatePair(int32_t toggleId) const {
    BaseField* toggle = Field(toggleId);
    BaseField* value = Field(toggleId - ApplDefaultsLayout::kToggleOffset);
    if (!toggle || !value)
        return;
    const bool on = toggle->GetIntValue() != 0;
    value->SetEnabled(on);
    // Off, the title covers the whole field: only "None" shows.
    value->SetTitleWidth(on ? 0 : value->GetWidth());
}

std::string ApplDefaultsDlg::BuildDefaultsText() const {
    std::string text;
    FieldList* list = GetFieldList();
    if (!list)
        return text;
    // Items come in field list order, but each carries its own index, so reading them back does
    // not depend on that order. The toggle at kFirstToggle + 2 with 5 in its integer field gives
    // "5=2".
    for (int i = 0; i < list->GetFieldCount(); ++i) {
        BaseField* toggle = list->GetFieldAt(i);
        if (!toggle || !IsToggle(toggle->GetId()) || toggle->GetIntValue() == 0)
            continue;
        BaseField* value = Field(toggle->GetId() - ApplDefaultsLayout::kToggleOffset);
        if (!value)
            continue;
        const std::string item = value->GetValueType() == BaseField::kValueInteger
                                     ? std::to_string(value->GetIntValue())
                                     : ValueText(*value);
        if (!text.empty())
            text += "|";
        text += item + "=" + std::to_string(toggle->GetId() - ApplDefaultsLayout::kFirstToggle);
    }
    return text;
}

void ApplDefaultsDlg::OnFieldEvent(BaseField* field) {
    // EndsDialog is asked first; a field it claims is not treated as a toggle.
    if (field && !EndsDialog(*field) && IsToggle(field->GetId()))
        UpdatePair(field->GetId());
}

void ApplDefaultsDlg::OnOK() {
    // The text is built from the fields and stored before the dialog ends.
    SetDefaultsText(BuildDefaultsText());
    EndDialog(1);
}

} // namespace TheTovrik
