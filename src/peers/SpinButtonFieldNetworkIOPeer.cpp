/*
 * Reads and writes a spin button field's numbers and data type in network records, one property
 * per call. The field's data type at the time of the call picks integer or double encoding, and
 * the number carries no mark of which was used. Other bits, and fields of another class, go to the
 * base peer.
 */
#include "peers/SpinButtonFieldNetworkIOPeer.h"

#include "fields/SpinButtonField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/SpinButtonGroups.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

namespace TheTovrik {

using Groups = SpinButtonGroups;

void SpinButtonFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    auto* field = dynamic_cast<SpinButtonField*>(GetField());
    if (!field || (!Groups::IsNumberBit(bit) && bit != SpinButtonField::kDataTypeBit)) {
        BaseFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    if (bit == SpinButtonField::kDataTypeBit) {
        // The value is read even when apply is false, so that the reader moves past it and the
        // next property starts in the right place.
        const int32_t dataType = in.ReadInt();
        if (apply)
            field->SetDataType(dataType);
    } else if (field->GetDataType() == SpinButtonField::kInteger) {
        const int32_t value = in.ReadInt();
        if (apply)
            Groups::SetInt(*field, bit, value);
    } else if (field->GetDataType() == SpinButtonField::kDouble) {
        const double value = in.ReadDouble();
        if (apply)
            Groups::SetDouble(*field, bit, value);
    }
}

void SpinButtonFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const auto* field = dynamic_cast<const SpinButtonField*>(GetField());
    if (!pack || !field || (!Groups::IsNumberBit(bit) && bit != SpinButtonField::kDataTypeBit)) {
        BaseFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    // A data type that is neither integer nor double writes no number, just as LoadProperty reads
    // none for it.
    if (bit == SpinButtonField::kDataTypeBit)
        pack->WriteInt(field->GetDataType());
    else if (field->GetDataType() == SpinButtonField::kInteger)
        pack->WriteInt(Groups::GetInt(*field, bit));
    else if (field->GetDataType() == SpinButtonField::kDouble)
        pack->WriteDouble(Groups::GetDouble(*field, bit));
}

} // namespace TheTovrik
