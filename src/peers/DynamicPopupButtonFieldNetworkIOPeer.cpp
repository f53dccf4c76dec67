/*
 * Carries two integer groups of a dynamic popup button's record and leaves the rest to the value
 * field peer. Each of the two groups takes exactly one integer, whatever the class of the field,
 * which keeps both directions in step.
 */
#include "peers/DynamicPopupButtonFieldNetworkIOPeer.h"

#include "fields/DynamicPopupButtonField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

namespace TheTovrik {

namespace {

// Both directions ask this test, so they agree on which groups are handled here. The arrow setting
// is not among them and goes to the base peer.
bool IsClassBit(int bit) {
    return bit == DynamicPopupButtonField::F_POPUPBUTTONFIELDID ||
           bit == DynamicPopupButtonField::F_POPUPSTATE;
}

} // namespace

void DynamicPopupButtonFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    if (!IsClassBit(bit) || !GetField()) {
        ValueFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    // Read before the class and apply tests, so that a group that is not applied is still
    // consumed.
    const int32_t value = in.ReadInt();
    auto* field = dynamic_cast<DynamicPopupButtonField*>(GetField());
    if (!apply || !field)
        return;
    if (bit == DynamicPopupButtonField::F_POPUPBUTTONFIELDID)
        field->SetPopupButtonFieldId(value);
    else
        field->SetPopupState(value);
}

void DynamicPopupButtonFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    if (!IsClassBit(bit) || !pack || !GetField()) {
        ValueFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    const auto* field = dynamic_cast<const DynamicPopupButtonField*>(GetField());
    // A field of another class writes 0 to keep the integer LoadProperty expects.
    int32_t value = 0;
    if (field)
        value = bit == DynamicPopupButtonField::F_POPUPBUTTONFIELDID ? field->GetPopupButtonFieldId()
                                                                     : field->GetPopupState();
    pack->WriteInt(value);
}

} // namespace TheTovrik
