#include "peers/ComboBoxFieldNetworkIOPeer.h"

#include "fields/ComboBoxField.h"
#include "fields/EditField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <string>

namespace TheTovrik {

void ComboBoxFieldNetworkIOPeer::LoadProperty(int bit, bool apply) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwiseUnpack* unpack = list ? list->GetCurrentUnpack() : nullptr;
    auto* field = dynamic_cast<ComboBoxField*>(GetField());
    if (!unpack || !field) {
        ListFieldNetworkIOPeer::LoadProperty(bit, apply);
        return;
    }
    if (bit == FieldFlags::F_VALUE) {
        const int32_t value = unpack->ReadInt();
        std::string text;
        if (value == ComboBoxField::kNoItem)
            unpack->ReadLongStringTo(text);
        if (!apply)
            return;
        if (value == ComboBoxField::kNoItem)
            field->SetStringValue(text.c_str());
        else
            field->SetIntValue(value);
    } else if (bit == FieldFlags::F_CUSTOM3) {
        std::string filter;
        unpack->ReadLongStringTo(filter);
        if (apply)
            field->SetFilterString(filter.c_str());
    } else if (bit == ComboBoxField::F_CONTROLSTYLE) {
        const int32_t style = unpack->ReadInt();
        if (apply)
            field->SetControlStyle(style);
    } else {
        ListFieldNetworkIOPeer::LoadProperty(bit, apply);
        if (apply && bit == ListField::F_LISTDATA)
            field->RefreshItems();
    }
}

void ComboBoxFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const auto* field = dynamic_cast<const ComboBoxField*>(GetField());
    if (!pack || !field) {
        ListFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    if (bit == FieldFlags::F_VALUE) {
        pack->WriteInt(field->GetIntValue());
        if (field->GetIntValue() == ComboBoxField::kNoItem)
            pack->WriteLongString(field->GetFreeText());
    } else if (bit == FieldFlags::F_CUSTOM3) {
        pack->WriteLongString(field->GetFilterString());
    } else if (bit == ComboBoxField::F_CONTROLSTYLE) {
        pack->WriteInt(field->GetControlStyle());
    } else {
        ListFieldNetworkIOPeer::SaveProperty(bit);
    }
}

} // namespace TheTovrik
