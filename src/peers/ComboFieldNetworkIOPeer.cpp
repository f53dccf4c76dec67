/*
 * Carries a combo field's value and filter string and leaves the other groups to the list field
 * peer. SaveProperty and LoadProperty use the same class test and the same layout per group, so a
 * change to one needs the matching change in the other.
 */
#include "peers/ComboFieldNetworkIOPeer.h"

#include "fields/ComboField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <string>

namespace TheTovrik {

bool ComboFieldNetworkIOPeer::IsOwnField(const BaseField* field) const {
    return dynamic_cast<const ComboField*>(field) != nullptr;
}

void ComboFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    // The cast goes only as far as ValueField, whose setters are enough here; the virtual
    // IsOwnField decides the class, so a derived peer can narrow it.
    auto* field = dynamic_cast<ValueField*>(GetField());
    if (!field || !IsOwnField(field)) {
        ListFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    if (bit == FieldFlags::F_VALUE) {
        // A value of 3 is a lone integer, while -1 has the free text behind it. That text must be
        // consumed before the apply test, or the next group would be read from the middle of it.
        const int32_t value = in.ReadInt();
        std::string text;
        if (value == ComboField::kNoItem)
            in.ReadLongStringTo(text);
        if (!apply)
            return;
        if (value == ComboField::kNoItem)
            field->SetStringValue(text.c_str());
        else
            field->SetIntValue(value);
    } else if (bit == FieldFlags::F_CUSTOM3) {
        std::string filter;
        in.ReadLongStringTo(filter);
        if (apply)
            field->SetFilterString(filter.c_str());
    } else {
        ListFieldNetworkIOPeer::LoadProperty(in, bit, apply);
    }
}

void ComboFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const auto* field = dynamic_cast<const ValueField*>(GetField());
    if (!pack || !field || !IsOwnField(field)) {
        ListFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    if (bit == FieldFlags::F_VALUE) {
        pack->WriteInt(field->GetIntValue());
        // While no item is selected the string value is the free text.
        if (field->GetIntValue() == ComboField::kNoItem)
            pack->WriteLongString(field->GetStringValue());
    } else if (bit == FieldFlags::F_CUSTOM3) {
        pack->WriteLongString(field->GetFilterString());
    } else {
        ListFieldNetworkIOPeer::SaveProperty(bit);
    }
}

} // namespace TheTovrik
