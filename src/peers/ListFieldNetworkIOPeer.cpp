/*
 * Carries a list field's item text and default string through a network record as long strings,
 * and leaves the other groups to the value field's peer. Reading and writing must agree on what
 * stands under each bit.
 */
#include "peers/ListFieldNetworkIOPeer.h"

#include "fields/ListField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <string>

namespace TheTovrik {

namespace {

bool IsListBit(int bit) {
    return bit == ListField::F_LISTDATA || bit == ListField::F_DEFAULTSTRING;
}

} // namespace

void ListFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    if (!IsListBit(bit) || !GetField()) {
        ValueFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    std::string text;
    // Read before apply is tested: a group that is not wanted must still be consumed, or the next
    // read would start inside it.
    in.ReadLongStringTo(text);
    auto* field = dynamic_cast<ListField*>(GetField());
    if (!apply || !field)
        return;
    if (bit == ListField::F_LISTDATA)
        field->SetListText(text.c_str());
    else
        field->SetDefaultString(text.c_str());
}

void ListFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    if (!IsListBit(bit) || !pack || !GetField()) {
        ValueFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    const auto* field = dynamic_cast<const ListField*>(GetField());
    // Stays empty for a field that is no list, so the reader still finds a string under this bit.
    std::string text;
    if (field && bit == ListField::F_LISTDATA)
        field->GetListText(text);
    else if (field)
        text = field->GetDefaultString();
    pack->WriteLongString(text);
}

} // namespace TheTovrik
