#include "peers/SpinButtonFieldNetworkIOPeer.h"

#include "fields/SpinButtonField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/SpinButtonGroups.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

namespace TheTovrik {

using Field = SpinButtonField;
using Groups = SpinButtonGroups;

void SpinButtonFieldNetworkIOPeer::LoadProperty(int bit, bool apply) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwiseUnpack* unpack = list ? list->GetCurrentUnpack() : nullptr;
    auto* field = dynamic_cast<Field*>(GetField());
    if (!unpack || !field || (!Groups::IsNumberBit(bit) && bit != Field::kDataTypeBit)) {
        BaseFieldNetworkIOPeer::LoadProperty(bit, apply);
        return;
    }
    if (bit == Field::kDataTypeBit) {
        const int32_t dataType = unpack->ReadInt();
        if (apply)
            field->SetDataType(dataType);
    } else if (field->GetDataType() == Field::kInteger) {
        const int32_t value = unpack->ReadInt();
        if (apply)
            Groups::SetInt(*field, bit, value);
    } else if (field->GetDataType() == Field::kDouble) {
        const double value = unpack->ReadDouble();
        if (apply)
            Groups::SetDouble(*field, bit, value);
    }
}

void SpinButtonFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const auto* field = dynamic_cast<const Field*>(GetField());
    if (!pack || !field || (!Groups::IsNumberBit(bit) && bit != Field::kDataTypeBit)) {
        BaseFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    if (bit == Field::kDataTypeBit)
        pack->WriteInt(field->GetDataType());
    else if (field->GetDataType() == Field::kInteger)
        pack->WriteInt(Groups::GetInt(*field, bit));
    else if (field->GetDataType() == Field::kDouble)
        pack->WriteDouble(Groups::GetDouble(*field, bit));
}

} // namespace TheTovrik
