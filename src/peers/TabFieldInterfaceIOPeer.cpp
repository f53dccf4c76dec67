/*
 * Moves the data of tab, combo and combo box fields between the field and its element in an
 * interface, or from a source field. The combo peers form a chain: each calls its parent first and
 * then adds its own groups, so a combo box handles the list groups, the free text, the filter and
 * last the style. Each class supplies its own prototype, and the inherited code reaches it through
 * a virtual call. Tabs have a separate entry point, LoadTabs, for a field that already has its
 * window.
 */
#include "peers/TabFieldInterfaceIOPeer.h"

#include "fields/ComboBoxField.h"
#include "fields/ComboField.h"
#include "fields/FieldType.h"
#include "fields/TabField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"

#include <string>

namespace TheTovrik {

const BaseField& TabFieldInterfaceIOPeer::GetPrototypeField() const {
    static const TabField prototype(0, nullptr, FT_TABCTRL);
    return prototype;
}

bool TabFieldInterfaceIOPeer::LoadTabs(KQInterface* definition, TabField* field) {
    if (!definition || !field || !dynamic_cast<const TabField*>(&GetPrototypeField()) || !field->HasControl())
        return false;
    const char* tabs = nullptr;
    // A null string counts as missing list data even when GetString answers true.
    if (!definition->GetString(field->GetId(), kListDataProperty, &tabs) || !tabs)
        return false;
    return field->SetListText(tabs);
}

const BaseField& ComboFieldInterfaceIOPeer::GetPrototypeField() const {
    static const ComboField prototype(0, nullptr);
    return prototype;
}

// While no item is selected the string value of either combo class is its free text.
const ValueField& ComboFieldInterfaceIOPeer::Prototype() const {
    // The cast is not checked at run time, so a derived peer's prototype must be a ValueField. In
    // a combo box peer the virtual call yields the combo box prototype.
    return static_cast<const ValueField&>(GetPrototypeField());
}

bool ComboFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    // The list groups go first so that the check for kNoItem below sees the selection they leave
    // behind.
    const bool result = ListFieldInterfaceIOPeer::LoadFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<ValueField*>(GetField());
    // Without a current interface there is no element to read, and the answer of the list groups
    // stands.
    if (!list || !list->GetCurrentInterface() || !field)
        return result;
    const InterfaceProperty element(*list, field->GetId());
    if (field->GetIntValue() == ComboField::kNoItem && groups.Test(FieldFlags::F_VALUE)) {
        // The free text starts out empty, while the filter below starts from the prototype's.
        std::string text;
        if (element.LoadString(kStringValueProperty, text))
            field->SetStringValue(text.c_str());
    }
    if (groups.Test(FieldFlags::F_CUSTOM3)) {
        std::string filter = Prototype().GetFilterString();
        if (element.LoadString(kFilterStringProperty, filter))
            field->SetFilterString(filter.c_str());
    }
    return result;
}

bool ComboFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    const bool result = ListFieldInterfaceIOPeer::StoreFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const auto* field = dynamic_cast<const ValueField*>(GetField());
    if (!list || !list->GetCurrentInterface() || !field)
        return result;
    const InterfaceProperty element(*list, field->GetId());
    // An empty string is the default the free text is stored against, matching the empty start in
    // LoadFlags. With an item selected, the free text is not written.
    if (field->GetIntValue() == ComboField::kNoItem && groups.Test(FieldFlags::F_VALUE))
        element.StoreString(kStringValueProperty, field->GetStringValue(), std::string());
    if (groups.Test(FieldFlags::F_CUSTOM3))
        element.StoreString(kFilterStringProperty, field->GetFilterString(), Prototype().GetFilterString());
    return result;
}

bool ComboFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    const bool result = ListFieldInterfaceIOPeer::RefreshFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<ValueField*>(GetField());
    if (!list || !field)
        return result;
    // The source need not have a field of this id, and the one it has may be of another type; in
    // both cases the prototype takes its place. A combo field is therefore not filled from a combo
    // box field if their type codes differ.
    const auto* source = dynamic_cast<const ValueField*>(InterfaceProperty::SourceOf(*list, *field));
    if (!source || source->GetType() != field->GetType())
        source = &Prototype();
    // This runs after the list groups were refreshed, so the selection tested is the refreshed
    // one. A partial load leaves the free text alone, but the filter below is still copied.
    if (field->GetIntValue() == ComboField::kNoItem && groups.Test(FieldFlags::F_VALUE) &&
        !list->IsPartialLoad())
        field->SetStringValue(source->GetStringValue());
    if (groups.Test(FieldFlags::F_CUSTOM3))
        field->SetFilterString(source->GetFilterString());
    return result;
}

const BaseField& ComboBoxFieldInterfaceIOPeer::GetPrototypeField() const {
    static const ComboBoxField prototype(0, nullptr, FT_COMBOBOXCONTROL);
    return prototype;
}

bool ComboBoxFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    const bool result = ComboFieldInterfaceIOPeer::LoadFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    BaseField* field = GetField();
    if (!list || !list->GetCurrentInterface() || !field)
        return result;
    const InterfaceProperty element(*list, field->GetId());
    if (groups.Test(ComboBoxField::F_CONTROLSTYLE)) {
        // The style starts as the prototype's, and the field is set only when LoadInt answers
        // true.
        int32_t style = GetPrototypeField().GetControlStyle();
        if (element.LoadInt(kStyleProperty, style))
            field->SetControlStyle(style);
    }
    return result;
}

bool ComboBoxFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    const bool result = ComboFieldInterfaceIOPeer::StoreFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const BaseField* field = GetField();
    if (!list || !list->GetCurrentInterface() || !field)
        return result;
    const InterfaceProperty element(*list, field->GetId());
    // The prototype's style is passed as the default, the same one LoadFlags starts from.
    if (groups.Test(ComboBoxField::F_CONTROLSTYLE))
        element.StoreInt(kStyleProperty, field->GetControlStyle(), GetPrototypeField().GetControlStyle());
    return result;
}

bool ComboBoxFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    const bool result = ComboFieldInterfaceIOPeer::RefreshFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    BaseField* field = GetField();
    if (!list || !field)
        return result;
    const BaseField* source = InterfaceProperty::SourceOf(*list, *field);
    // The same fallback as in the combo refresh: a missing source field, or one of another type,
    // gives the field the prototype's style.
    if (!source || source->GetType() != field->GetType())
        source = &GetPrototypeField();
    field->SetControlStyle(source->GetControlStyle());
    return result;
}

} // namespace TheTovrik
