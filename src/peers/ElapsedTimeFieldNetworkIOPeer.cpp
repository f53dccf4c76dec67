/*
 * Carries an elapsed-time field's thresholds and display mask as integers and its message as a
 * string in a network record. IsOwnBit decides for loading and saving alike which groups are
 * handled here; the others go to ValueFieldNetworkIOPeer. The type read for a group must match the
 * type written for it, or the rest of the record is misread.
 */
#include "peers/ElapsedTimeFieldNetworkIOPeer.h"

#include "fields/ElapsedTimeField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <string>

namespace TheTovrik {

namespace {

// The display mask shares its group number with the tool tip of other fields, so it has to be
// caught here before the base class sees it.
bool IsOwnBit(int bit) {
    return bit == ElapsedTimeField::F_YELLOWTHRESHOLD || bit == ElapsedTimeField::F_REDTHRESHOLD ||
           bit == ElapsedTimeField::F_MESSAGE || bit == ElapsedTimeField::F_DISPLAYMASK;
}

} // namespace

void ElapsedTimeFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    auto* field = dynamic_cast<ElapsedTimeField*>(GetField());
    if (!IsOwnBit(bit) || !field) {
        ValueFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    if (bit == ElapsedTimeField::F_MESSAGE) {
        // The string is taken from the record even when it is not applied, which keeps the
        // following groups in step.
        const std::string message = in.ReadString();
        if (apply)
            field->SetStringValue(message.c_str());
        return;
    }
    const int32_t value = in.ReadInt();
    if (!apply)
        return;
    // The message has already returned above, so the last branch can only be the display mask.
    if (bit == ElapsedTimeField::F_YELLOWTHRESHOLD)
        field->SetYellowThreshold(value);
    else if (bit == ElapsedTimeField::F_REDTHRESHOLD)
        field->SetRedThreshold(value);
    else
        field->SetDisplayMask(value);
}

void ElapsedTimeFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const auto* field = dynamic_cast<const ElapsedTimeField*>(GetField());
    if (!IsOwnBit(bit) || !pack || !field) {
        ValueFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    if (bit == ElapsedTimeField::F_YELLOWTHRESHOLD)
        pack->WriteInt(field->GetYellowThreshold());
    else if (bit == ElapsedTimeField::F_REDTHRESHOLD)
        pack->WriteInt(field->GetRedThreshold());
    else if (bit == ElapsedTimeField::F_MESSAGE)
        pack->WriteString(field->GetStringValue());
    else
        pack->WriteInt(field->GetDisplayMask());
}

} // namespace TheTovrik
