/*
 * Reads and writes an edit field's control style and value type as one integer each in a network
 * record, and leaves the other groups to ValueFieldNetworkIOPeer. Loading and saving have to agree
 * on which groups are integers, so both ask IsEditBit.
 */
#include "peers/EditFieldNetworkIOPeer.h"

#include "fields/EditField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

namespace TheTovrik {

namespace {

bool IsEditBit(int bit) {
    return bit == EditField::F_CONTROLSTYLE || bit == EditField::F_DATATYPE;
}

} // namespace

void EditFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    auto* field = dynamic_cast<EditField*>(GetField());
    if (!IsEditBit(bit) || !field) {
        ValueFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    // Read before apply is looked at: a skipped property must still be consumed, or the next read
    // would start in the wrong place.
    const int32_t value = in.ReadInt();
    if (!apply) {
        // The field keeps its old type when nothing is applied, so the decoded type is noted
        // separately for the value that follows in the record.
        if (bit != EditField::F_CONTROLSTYLE)
            NoteDecodedValueType(value);
        return;
    }
    if (bit == EditField::F_CONTROLSTYLE)
        field->SetControlStyle(value);
    else
        field->SetValueType(value);
}

void EditFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const BaseField* field = GetField();
    if (!IsEditBit(bit) || !pack || !field) {
        ValueFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    pack->WriteInt(bit == EditField::F_CONTROLSTYLE ? field->GetControlStyle() : field->GetValueType());
}

} // namespace TheTovrik
