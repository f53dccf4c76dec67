/*
 * Carries a timer's seconds between the field and its network record, one group bit at a time.
 */
#include "peers/TimerFieldNetworkIOPeer.h"

#include "fields/BaseField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

namespace TheTovrik {

void TimerFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    if (bit != FieldFlags::F_VALUE || !GetField())
        return;
    // The integer is read even when it is not applied, so that the unpacker stands at the next
    // value afterwards.
    const int32_t seconds = in.ReadInt();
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
