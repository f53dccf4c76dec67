/*
 * Splits a combo box field's record between the control style, handled here, and the other groups,
 * passed to the combo field peer. LoadProperty must read each group in the form SaveProperty wrote
 * it.
 */
#include "peers/ComboBoxFieldNetworkIOPeer.h"

#include "fields/ComboBoxField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

namespace TheTovrik {

// Narrows the base peer's test: through this peer even a plain combo field gets the list field's
// handling.
bool ComboBoxFieldNetworkIOPeer::IsOwnField(const BaseField* field) const {
    return dynamic_cast<const ComboBoxField*>(field) != nullptr;
}

void ComboBoxFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    auto* field = dynamic_cast<ComboBoxField*>(GetField());
    if (!field) {
        ComboFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    if (bit == ComboBoxField::F_CONTROLSTYLE) {
        // Read even when not applied, so that the next group starts at the right place.
        const int32_t style = in.ReadInt();
        if (apply)
            field->SetControlStyle(style);
        return;
    }
    ComboFieldNetworkIOPeer::LoadProperty(in, bit, apply);
    if (apply && bit == ListField::F_LISTDATA)
        field->RefreshItems();
}

void ComboBoxFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const auto* field = dynamic_cast<const ComboBoxField*>(GetField());
    if (pack && field && bit == ComboBoxField::F_CONTROLSTYLE)
        pack->WriteInt(field->GetControlStyle());
    else
        ComboFieldNetworkIOPeer::SaveProperty(bit);
}

} // namespace TheTovrik
