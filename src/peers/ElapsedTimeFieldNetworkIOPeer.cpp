#include "peers/ElapsedTimeFieldNetworkIOPeer.h"

#include "fields/ElapsedTimeField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <string>

namespace TheTovrik {

namespace {

using Field = ElapsedTimeField;

bool IsOwnBit(int bit) {
    return bit == Field::F_YELLOWTHRESHOLD || bit == Field::F_REDTHRESHOLD || bit == Field::F_MESSAGE ||
           bit == Field::F_DISPLAYMASK;
}

} // namespace

void ElapsedTimeFieldNetworkIOPeer::LoadProperty(int bit, bool apply) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwiseUnpack* unpack = list ? list->GetCurrentUnpack() : nullptr;
    auto* field = dynamic_cast<Field*>(GetField());
    if (!IsOwnBit(bit) || !unpack || !field) {
        ValueFieldNetworkIOPeer::LoadProperty(bit, apply);
        return;
    }
    if (bit == Field::F_MESSAGE) {
        const std::string message = unpack->ReadString();
        if (apply)
            field->SetStringValue(message.c_str());
        return;
    }
    const int32_t value = unpack->ReadInt();
    if (!apply)
        return;
    if (bit == Field::F_YELLOWTHRESHOLD)
        field->SetYellowThreshold(value);
    else if (bit == Field::F_REDTHRESHOLD)
        field->SetRedThreshold(value);
    else
        field->SetDisplayMask(value);
}

void ElapsedTimeFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const auto* field = dynamic_cast<const Field*>(GetField());
    if (!IsOwnBit(bit) || !pack || !field) {
        ValueFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    if (bit == Field::F_YELLOWTHRESHOLD)
        pack->WriteInt(field->GetYellowThreshold());
    else if (bit == Field::F_REDTHRESHOLD)
        pack->WriteInt(field->GetRedThreshold());
    else if (bit == Field::F_MESSAGE)
        pack->WriteString(field->GetStringValue());
    else
        pack->WriteInt(field->GetDisplayMask());
}

} // namespace TheTovrik
