/*
 * Moves list-wide settings through the network record of the root field. A block is a mask of
 * groups followed by the values of the set bits in ascending order, with no tags or lengths to
 * tell them apart, so loading and storing must visit the bits alike and agree on each value's
 * form. Values are taken from and applied to the field list that the peer's network list refers
 * to, while the pack or unpack in use comes from that network list.
 */
#include "peers/InfoFieldNetworkIOPeer.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "peers/BaseFieldNetworkIOPeer.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <string>

namespace TheTovrik {

namespace {

// Together with IsIntBit this fixes the form of a value on the wire: long string or integer. A bit
// in neither set carries no bytes in either direction.
bool IsStringBit(int bit) {
    return bit == FieldFlags::F_TITLE || bit == FieldFlags::F_FONTNAME;
}

bool IsIntBit(int bit) {
    switch (bit) {
    case FieldFlags::F_FORECOLOR:
    case FieldFlags::F_BACKCOLOR:
    case FieldFlags::F_TITLEFORECOLOR:
    case FieldFlags::F_TITLEBACKCOLOR:
    case FieldFlags::F_FONTTYPE:
    case FieldFlags::F_FONTSIZE:
    case FieldFlags::F_FONTSTYLE:
        return true;
    default:
        return false;
    }
}

// Must cover the same bits as IsIntBit and GetListInt. A bit missing here would be read and then
// dropped, and one missing in GetListInt would be sent as 0.
void SetListInt(FieldList& list, int bit, int32_t value) {
    switch (bit) {
    case FieldFlags::F_FORECOLOR:
        list.SetForeColor(value);
        break;
    case FieldFlags::F_BACKCOLOR:
        list.SetBackColor(value);
        break;
    case FieldFlags::F_TITLEFORECOLOR:
        list.SetForegroundColorIndex(value);
        break;
    case FieldFlags::F_TITLEBACKCOLOR:
        list.SetBackgroundColorIndex(value);
        break;
    case FieldFlags::F_FONTTYPE:
        list.SetFontType(value);
        break;
    case FieldFlags::F_FONTSIZE:
        list.SetFontSize(value);
        break;
    case FieldFlags::F_FONTSTYLE:
        list.SetFontStyle(value);
        break;
    default:
        break;
    }
}

int32_t GetListInt(const FieldList& list, int bit) {
    switch (bit) {
    case FieldFlags::F_FORECOLOR:
        return list.GetForeColor();
    case FieldFlags::F_BACKCOLOR:
        return list.GetBackColor();
    case FieldFlags::F_TITLEFORECOLOR:
        return list.GetForegroundColorIndex();
    case FieldFlags::F_TITLEBACKCOLOR:
        return list.GetBackgroundColorIndex();
    case FieldFlags::F_FONTTYPE:
        return list.GetFontType();
    case FieldFlags::F_FONTSIZE:
        return list.GetFontSize();
    case FieldFlags::F_FONTSTYLE:
        return list.GetFontStyle();
    default:
        return 0;
    }
}

} // namespace

FieldList* InfoFieldNetworkIOPeer::GetTargetList() const {
    FieldNetworkIOPeerList* list = FieldNetworkIOPeerList::Of(*this);
    return list ? list->GetFieldList() : nullptr;
}

bool InfoFieldNetworkIOPeer::LoadFlags(FieldFlags& groups) {
    FieldNetworkIOPeerList* list = FieldNetworkIOPeerList::Of(*this);
    MemberwiseUnpack* unpack = list ? list->GetCurrentUnpack() : nullptr;
    if (!unpack)
        return false;
    FieldFlags block;
    block.ReadFrom(*unpack);
    // The mask in the block decides what is read; the caller's groups decide only what is applied.
    // Skipping the read of an unwanted value would shift all values after it.
    for (int bit = 0; bit <= BaseFieldNetworkIOPeer::kLastWireBit; ++bit)
        if (block.Test(bit))
            LoadProperty(*unpack, bit, groups.Test(bit));
    return true;
}

bool InfoFieldNetworkIOPeer::StoreFlags(FieldFlags& groups) {
    // With nothing to send, not even a mask is written.
    if (groups.IsEmpty())
        return true;
    FieldNetworkIOPeerList* list = FieldNetworkIOPeerList::Of(*this);
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    if (!pack)
        return false;
    groups.WriteTo(*pack);
    // Position just after the mask, used to tell whether a value followed. If the mask ends at 12
    // and the set bits carry no value, the position stays 12 and the root is not marked.
    const int32_t afterMask = list->GetBlockBuffer().Tell();
    for (int bit = 0; bit <= BaseFieldNetworkIOPeer::kLastWireBit; ++bit)
        if (groups.Test(bit))
            SaveProperty(bit);
    BaseField* root = GetField();
    if (list->GetBlockBuffer().Tell() > afterMask && root && !root->IsMarked() && !root->GetClickCapture())
        root->SetMarked(true);
    return true;
}

void InfoFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    FieldList* list = GetTargetList();
    if (IsStringBit(bit)) {
        // The value is consumed before the checks, so the stream stays in step even when it is
        // discarded.
        std::string text;
        in.ReadLongStringTo(text);
        if (!apply || !list)
            return;
        if (bit == FieldFlags::F_TITLE)
            list->SetTitle(text.c_str());
        else
            list->SetFontName(text.c_str());
    } else if (IsIntBit(bit)) {
        const int32_t value = in.ReadInt();
        if (apply && list)
            SetListInt(*list, bit, value);
    }
}

// A missing pack or list writes nothing, though the mask may already name the bit; StoreFlags
// checks the pack beforehand.
void InfoFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* peers = FieldNetworkIOPeerList::Of(*this);
    MemberwisePack* pack = peers ? peers->GetCurrentPack() : nullptr;
    const FieldList* list = GetTargetList();
    if (!pack || !list)
        return;
    if (bit == FieldFlags::F_TITLE)
        pack->WriteLongString(list->GetTitle());
    else if (bit == FieldFlags::F_FONTNAME)
        pack->WriteLongString(list->GetFontName());
    else if (IsIntBit(bit))
        pack->WriteInt(GetListInt(*list, bit));
}

} // namespace TheTovrik
