/*
 * Handles two group bits of a dynamic list field's record and passes the others to the value field
 * peer. Both directions test the same bits and use the same form for each, so LoadProperty finds
 * what SaveProperty wrote.
 */
#include "peers/DynamicListFieldNetworkIOPeer.h"

#include "fields/DynamicListField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <string>

namespace TheTovrik {

void DynamicListFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    auto* field = dynamic_cast<DynamicListField*>(GetField());
    if (!field || (bit != DynamicListField::F_LISTDATAID && bit != DynamicListField::F_DEFAULTSTRING)) {
        ValueFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    if (bit == DynamicListField::F_LISTDATAID) {
        // Taken from the stream before apply is looked at: a group that is only skipped must still
        // be consumed, or the next one would be read from the wrong place.
        const int32_t id = in.ReadInt();
        if (apply)
            field->SetListDataId(id);
        return;
    }
    std::string text;
    in.ReadLongStringTo(text);
    if (apply)
        field->SetDefaultString(text.c_str());
}

void DynamicListFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const auto* field = dynamic_cast<const DynamicListField*>(GetField());
    // Without a pack or a field of this class the base peer decides what happens, before anything
    // is written here.
    if (!pack || !field ||
        (bit != DynamicListField::F_LISTDATAID && bit != DynamicListField::F_DEFAULTSTRING)) {
        ValueFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    if (bit == DynamicListField::F_LISTDATAID)
        pack->WriteInt(field->GetListDataId());
    else
        pack->WriteLongString(field->GetDefaultString());
}

} // namespace TheTovrik
