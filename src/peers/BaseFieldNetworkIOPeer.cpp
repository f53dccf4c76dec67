/*
 * Writes a field as a mask of groups followed by the bare values of those groups, and reads such a
 * block back. The values carry no tags or lengths, so both sides must walk the bits in the same
 * direction and agree on each group's encoding. Storing can mark a field as sent; loading the next
 * block for it turns on tracking of all changes while the values are applied, then clears the
 * mark.
 */
#include "peers/BaseFieldNetworkIOPeer.h"

#include "fields/BaseField.h"
#include "fields/FieldType.h"
#include "peers/BasePropertyGroups.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <string>

namespace TheTovrik {

namespace {

using Encoding = BasePropertyGroups::Encoding;

} // namespace

// Visits the set bits from 0 to kLastWireBit, or in reverse when the class walks downward; bits
// above that limit are not visited. Loading and storing share this walk, which keeps their orders
// alike.
template <class Visit>
void BaseFieldNetworkIOPeer::ForEachWireBit(const FieldFlags& groups, Visit visit) const {
    if (WalksBitsDownward()) {
        for (int bit = kLastWireBit; bit >= 0; --bit)
            if (groups.Test(bit))
                visit(bit);
        return;
    }
    for (int bit = 0; bit <= kLastWireBit; ++bit)
        if (groups.Test(bit))
            visit(bit);
}

FieldNetworkIOPeerList* BaseFieldNetworkIOPeer::GetNetworkList() const {
    return FieldNetworkIOPeerList::Of(*this);
}

bool BaseFieldNetworkIOPeer::LoadFlags(FieldFlags& groups) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwiseUnpack* unpack = list ? list->GetCurrentUnpack() : nullptr;
    BaseField* field = GetField();
    if (!unpack || !field)
        return false;
    // The block's own mask says what is in the stream; the caller's groups merely choose what is
    // applied.
    FieldFlags block;
    block.ReadFrom(*unpack);
    if (list->IsDecoding()) {
        // While decoding, values are read past without changing the field, so that the stream ends
        // up behind this block.
        ForEachWireBit(block, [&](int bit) { LoadProperty(*unpack, bit, false); });
        return true;
    }
    // Has to be set before the values are applied, and is reset below together with the mark.
    if (list->IsMarkingSentChanges() && field->IsMarked())
        field->SetTrackAllChanges(true);
    ForEachWireBit(block, [&](int bit) { LoadProperty(*unpack, bit, groups.Test(bit)); });
    // Groups both sent and asked for: a block mask of 6 with requested groups 3 leaves 2. Without
    // this a caption value that was skipped would count as received.
    const FieldFlags applied(block.GetMask() & groups.GetMask());
    if ((applied.Test(FieldFlags::F_VALUE) || applied.Test(FieldFlags::F_STATE)) &&
        field->GetId() == FieldNetworkIOPeerList::kFrameCaptionFieldId) {
        list->SetCurrentData(field->GetFormat());
        list->SetCaptionText(field->GetStringValue());
        list->SetCaptionReceived(true);
    }
    field->SetTrackAllChanges(false);
    field->SetMarked(false);
    return true;
}

bool BaseFieldNetworkIOPeer::StoreFlags(FieldFlags& groups) {
    if (groups.IsEmpty())
        return true;
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    BaseField* field = GetField();
    if (!pack || !field)
        return false;
    groups.WriteTo(*pack);
    // Position behind the mask, compared later to tell whether any value followed it; a mask alone
    // does not mark the field.
    const int32_t afterMask = list->GetBlockBuffer().Tell();
    ForEachWireBit(groups, [&](int bit) { SaveProperty(bit); });
    const bool valueWritten = list->GetBlockBuffer().Tell() > afterMask;
    if (valueWritten && list->IsMarkingSentChanges() && !field->IsMarked() &&
        !IsPlainValueField(field->GetType()) && !field->GetClickCapture())
        field->SetMarked(true);
    return true;
}

// Reads the value even when it is not applied, since skipping the read would shift the values
// after it. A bit without a group consumes nothing, matching SaveProperty, which writes nothing
// for it.
void BaseFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    const BasePropertyGroups::Group* group = BasePropertyGroups::Find(bit);
    BaseField* field = GetField();
    if (!group || !field)
        return;
    switch (group->encoding) {
    case Encoding::Int: {
        const int32_t value = in.ReadInt();
        if (apply)
            BasePropertyGroups::SetInt(*field, bit, value);
        break;
    }
    case Encoding::Bool: {
        const char value = in.ReadChar();
        // Any nonzero byte becomes 1, just as SaveProperty reduces the value to 0 or 1.
        if (apply)
            BasePropertyGroups::SetInt(*field, bit, value != 0 ? 1 : 0);
        break;
    }
    case Encoding::String: {
        std::string text;
        in.ReadLongStringTo(text);
        if (apply)
            BasePropertyGroups::SetString(*field, bit, text.c_str());
        break;
    }
    }
}

// The encodings here must mirror LoadProperty case by case: an int, one char, or a long string.
void BaseFieldNetworkIOPeer::SaveProperty(int bit) {
    const BasePropertyGroups::Group* group = BasePropertyGroups::Find(bit);
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const BaseField* field = GetField();
    if (!group || !pack || !field)
        return;
    switch (group->encoding) {
    case Encoding::Int:
        pack->WriteInt(BasePropertyGroups::GetInt(*field, bit));
        break;
    case Encoding::Bool:
        pack->WriteChar(BasePropertyGroups::GetInt(*field, bit) != 0 ? 1 : 0);
        break;
    case Encoding::String:
        pack->WriteLongString(BasePropertyGroups::GetString(*field, bit));
        break;
    }
}

} // namespace TheTovrik
