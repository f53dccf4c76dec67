/*
 * Moves a binary value through a network record as a length followed by its bytes. ReadValueLength
 * checks the length before a byte is read, and ReadBlock then gathers the bytes, so the field is
 * set after the whole value has arrived. Bits other than the value go to the base peer.
 */
#include "peers/BinaryFieldNetworkIOPeer.h"

#include "fields/BaseField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/KQException.h"
#include "util/KQStream.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace TheTovrik {

namespace {

// A stream that cannot tell its size is read in pieces, so that memory follows the bytes that
// really arrive rather than the length announced.
constexpr int32_t kReadPiece = 64 * 1024;

std::vector<uint8_t> ReadBlock(MemberwiseUnpack& unpack, int32_t length) {
    std::vector<uint8_t> bytes;
    for (int32_t done = 0; done < length;) {
        // A length of 150000 is read as pieces of 65536, 65536 and 18928 bytes.
        const int32_t piece = std::min(length - done, kReadPiece);
        bytes.resize(static_cast<size_t>(done) + static_cast<size_t>(piece));
        unpack.ReadBytes(bytes.data(), done, piece);
        done += piece;
    }
    return bytes;
}

int32_t ReadValueLength(const FieldNetworkIOPeerList& list, MemberwiseUnpack& unpack) {
    const int32_t length = unpack.ReadInt();
    if (length < 0)
        KQ_THROW_STREAM(kStreamBadFormat);
    const KQStream* stream = list.GetCurrentStream();
    // A negative result, or no stream, means the size is unknown; there is then nothing to compare
    // the length with, and ReadBlock's pieces keep memory in step with arrival.
    const int64_t remaining = stream ? stream->Remaining() : -1;
    if (remaining >= 0 && length > remaining)
        KQ_THROW_STREAM(kStreamPastEnd);
    return length;
}

} // namespace

std::vector<uint8_t> BinaryFieldNetworkIOPeer::ReadValueBytes(MemberwiseUnpack& in) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    if (!list)
        return {};
    return ReadBlock(in, ReadValueLength(*list, in));
}

void BinaryFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    if (bit != FieldFlags::F_VALUE) {
        BaseFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    FieldNetworkIOPeerList* list = GetNetworkList();
    BaseField* field = GetField();
    if (!list || !field)
        return;
    if (!apply) {
        // The value is consumed even when it is not applied, since the next property starts right
        // behind it.
        in.ReadBytes(nullptr, 0, ReadValueLength(*list, in));
        return;
    }
    // Reading comes before either SetBinaryValue, so a throw here leaves the field untouched.
    const std::vector<uint8_t> bytes = ReadValueBytes(in);
    const auto length = static_cast<int32_t>(bytes.size());
    // The resize marks the value as received even when the bytes are the same.
    field->SetBinaryValue(nullptr, length);
    if (length != 0)
        field->SetBinaryValue(bytes.data(), length);
}

void BinaryFieldNetworkIOPeer::SaveProperty(int bit) {
    if (bit != FieldFlags::F_VALUE) {
        BaseFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const BaseField* field = GetField();
    if (!pack || !field)
        return;
    int length = 0;
    const uint8_t* bytes = field->GetBinaryValue(length);
    // A null pointer is written as length 0, so the length matches the bytes that follow.
    if (!bytes)
        length = 0;
    pack->WriteInt(length);
    if (length != 0)
        pack->WriteBytes(bytes, 0, length);
}

} // namespace TheTovrik
