#include "peers/TimerFieldNetworkIOPeer.h"

#include "fields/BaseField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

namespace TheTovrik {

void TimerFieldNetworkIOPeer::LoadProperty(int bit, bool apply) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwiseUnpack* unpack = list ? list->GetCurrentUnpack() : nullptr;
    if (bit != FieldFlags::F_VALUE || !unpack || !GetField())
        return;
    const int32_t seconds = unpack->ReadInt();
    if (apply)
        GetField()->SetIntValue(seconds);
}

void TimerFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    if (!pack || !GetField())
        return;
    if (bit == FieldFlags::F_VALUE)
        pack->WriteInt(GetField()->GetIntValue());
    else if (bit == FieldFlags::F_CUSTOM1)
        pack->WriteInt(0);
}

} // namespace TheTovrik
