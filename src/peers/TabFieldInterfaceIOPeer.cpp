#include "peers/TabFieldInterfaceIOPeer.h"

#include "fields/ComboBoxField.h"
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
    if (!definition->GetString(field->GetId(), kListDataProperty, &tabs) || !tabs)
        return false;
    return field->SetListText(tabs);
}

const BaseField& ComboBoxFieldInterfaceIOPeer::GetPrototypeField() const {
    static const ComboBoxField prototype(0, nullptr, FT_COMBOBOXCONTROL);
    return prototype;
}

bool ComboBoxFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    const bool result = ListFieldInterfaceIOPeer::LoadFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<ComboBoxField*>(GetField());
    const auto* prototype = dynamic_cast<const ComboBoxField*>(&GetPrototypeField());
    if (!list || !list->GetCurrentInterface() || !field || !prototype)
        return result;
    const InterfaceProperty element(*list, field->GetId());
    if (field->GetIntValue() == ComboBoxField::kNoItem && groups.Test(FieldFlags::F_VALUE)) {
        std::string text;
        if (element.LoadString(kStringValueProperty, text))
            field->SetStringValue(text.c_str());
    }
    if (groups.Test(FieldFlags::F_CUSTOM3)) {
        std::string filter = prototype->GetFilterString();
        if (element.LoadString(kFilterStringProperty, filter))
            field->SetFilterString(filter.c_str());
    }
    if (groups.Test(ComboBoxField::F_CONTROLSTYLE)) {
        int32_t style = prototype->GetControlStyle();
        if (element.LoadInt(kStyleProperty, style))
            field->SetControlStyle(style);
    }
    return result;
}

bool ComboBoxFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    const bool result = ListFieldInterfaceIOPeer::StoreFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const auto* field = dynamic_cast<const ComboBoxField*>(GetField());
    const auto* prototype = dynamic_cast<const ComboBoxField*>(&GetPrototypeField());
    if (!list || !list->GetCurrentInterface() || !field || !prototype)
        return result;
    const InterfaceProperty element(*list, field->GetId());
    if (field->GetIntValue() == ComboBoxField::kNoItem && groups.Test(FieldFlags::F_VALUE))
        element.StoreString(kStringValueProperty, field->GetFreeText(), std::string());
    if (groups.Test(FieldFlags::F_CUSTOM3))
        element.StoreString(kFilterStringProperty, field->GetFilterString(), prototype->GetFilterString());
    if (groups.Test(ComboBoxField::F_CONTROLSTYLE))
        element.StoreInt(kStyleProperty, field->GetControlStyle(), prototype->GetControlStyle());
    return result;
}

bool ComboBoxFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    const bool result = ListFieldInterfaceIOPeer::RefreshFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<ComboBoxField*>(GetField());
    if (!list || !field)
        return result;
    const auto* source = dynamic_cast<const ComboBoxField*>(InterfaceProperty::SourceOf(*list, *field));
    if (!source)
        source = dynamic_cast<const ComboBoxField*>(&GetPrototypeField());
    if (!source)
        return result;
    if (field->GetIntValue() == ComboBoxField::kNoItem && groups.Test(FieldFlags::F_VALUE) &&
        !list->IsPartialLoad())
        field->SetStringValue(source->GetFreeText().c_str());
    if (groups.Test(FieldFlags::F_CUSTOM3))
        field->SetFilterString(source->GetFilterString());
    field->SetControlStyle(source->GetControlStyle());
    return result;
}

} // namespace TheTovrik
