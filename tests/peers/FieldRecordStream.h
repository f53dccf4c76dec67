#pragma once

#include "PeerTestSupport.h"
#include "fields/BaseField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/NetworkIOPeerCreator.h"
#include "util/BufferStream.h"
#include "util/MemberwisePack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace TheTovrik::testing {

// The bytes of an image record stream with one record: the field id, the block's length, the
// block (the mask of the bits, then what write puts after it), and the end mark.
inline std::vector<uint8_t> RecordStream(int32_t id, std::initializer_list<int> bits,
                                         const std::function<void(MemberwisePack&)>& write) {
    uint64_t mask = 0;
    for (int bit : bits)
        mask |= uint64_t{1} << bit;
    BufferStream block(0, true);
    MemberwisePack blockPack(&block);
    FieldFlags(mask).WriteTo(blockPack);
    write(blockPack);
    BufferStream stream(0, true);
    MemberwisePack pack(&stream);
    pack.WriteInt(id);
    pack.WriteInt(block.GetSize());
    stream.Write(block.GetBuffer(), block.GetSize());
    pack.WriteInt(-1);
    const uint8_t* data = stream.GetBuffer();
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

// A list with one field of a class and the network peers that read and write its records.
template <class Field> class OneFieldRecords {
public:
    OneFieldRecords(int32_t type, int32_t id) : id_(id) {
        field = static_cast<Field*>(BaseField::Create(type, id, &list));
        std::unique_ptr<FieldIOPeerList> made = NetworkIOPeerCreator().CreatePeerList(&list);
        peers.reset(static_cast<FieldNetworkIOPeerList*>(made.release()));
    }

    bool Load(const std::vector<uint8_t>& bytes) {
        ByteStream in(bytes);
        return peers->LoadAll(&in, nullptr);
    }
    // The groups given, as changes of a field whose last send was answered.
    std::vector<uint8_t> Store(std::initializer_list<int> bits) {
        FieldFlags mask;
        for (int bit : bits)
            mask.Set(bit);
        peers->FindPeer(id_)->SetMask(mask);
        field->GetChangeFlags() = mask;
        field->SetMarked(false);
        BufferStream out(0, true);
        EXPECT_TRUE(peers->StoreAll(&out, nullptr));
        return BytesOf(out);
    }

    FieldList list{1};
    Field* field = nullptr;
    std::unique_ptr<FieldNetworkIOPeerList> peers;

private:
    int32_t id_;
};

} // namespace TheTovrik::testing
