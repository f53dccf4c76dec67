/*
 * Moves three property groups of an export/import file field to and from the network record, and
 * hands the other groups to the binary field peer. Reading gets its unpack as an argument, while
 * writing fetches the pack from the network list that owns the peer. The two switches must stay in
 * step: a group read as a long string or an integer has to be written as the same type.
 */
#include "peers/ExportImportFileFieldNetworkIOPeer.h"

#include "fields/ExportImportFileField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <string>

namespace TheTovrik {

void ExportImportFileFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    auto* field = dynamic_cast<ExportImportFileField*>(GetField());
    if (!field) {
        BinaryFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    switch (bit) {
    case FieldFlags::F_CUSTOM1: {
        // Read outside the apply test, so that the stream moves past the value even when nothing
        // is applied; otherwise the next group would start at the wrong byte.
        const std::string name = in.ReadLongString();
        if (apply) {
            field->SetFileName(name);
            // Called after the new name is in the field, and only when applying, so a trial decode
            // opens no file.
            field->OpenReceivedFile();
        }
        break;
    }
    case FieldFlags::F_CUSTOM2: {
        const std::string path = in.ReadLongString();
        if (apply)
            field->SetFilePath(path);
        break;
    }
    case FieldFlags::F_CUSTOM3: {
        const int32_t type = in.ReadInt();
        if (apply)
            field->SetFileActionType(type);
        break;
    }
    default:
        BinaryFieldNetworkIOPeer::LoadProperty(in, bit, apply);
    }
}

void ExportImportFileFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const auto* field = dynamic_cast<const ExportImportFileField*>(GetField());
    // The list has a pack only while its StoreAll runs; a store at another time goes to the base
    // class whatever the bit.
    if (!pack || !field) {
        BinaryFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    switch (bit) {
    case FieldFlags::F_CUSTOM1:
        pack->WriteLongString(field->GetFileName());
        break;
    case FieldFlags::F_CUSTOM2:
        pack->WriteLongString(field->GetFilePath());
        break;
    case FieldFlags::F_CUSTOM3:
        pack->WriteInt(field->GetFileActionType());
        break;
    default:
        BinaryFieldNetworkIOPeer::SaveProperty(bit);
    }
}

} // namespace TheTovrik
