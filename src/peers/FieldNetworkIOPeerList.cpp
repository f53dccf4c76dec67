/*
 * Reads and writes an image's fields as records of id, length and property block. On a stream that
 * can tell and seek, a load makes three passes: the framing, a trial decode that sets nothing, and
 * the applying pass; other streams get only the last. The trial notes bad records by their place
 * in the stream, and the last pass skips those places. LoadRecord serves both passes through the
 * peers, told apart by the decoding switch. A store builds each block in a reused buffer, because
 * its length has to precede it.
 */
#include "peers/FieldNetworkIOPeerList.h"

#include "fields/BaseField.h"
#include "fields/FieldFilter.h"
#include "fields/FieldFlags.h"
#include "peers/FieldIOPeer.h"
#include "util/KQException.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <algorithm>

namespace TheTovrik {

namespace {

// Refuses a length before its bytes are touched: 40 with 12 bytes remaining throws. A negative
// Remaining means the amount is unknown, and then only a negative length is refused.
int32_t ReadRecordLength(MemberwiseUnpack& unpack, const KQStream& stream) {
    const int32_t length = unpack.ReadInt();
    const int64_t remaining = stream.Remaining();
    if (length < 0 || (remaining >= 0 && length > remaining))
        KQ_THROW_STREAM(kStreamBadFormat);
    return length;
}

} // namespace

FieldNetworkIOPeerList::FieldNetworkIOPeerList(FieldList* list) : FieldIOPeerList(list, true) {
    // Together these three switches make a store send the groups marked as changed and then drop
    // the marks, while values that arrive from the stream do not count as changes to send back.
    SetClearChangesAfterLoad(true);
    SetClearChangesAfterStore(true);
    SetStoreChangesOnly(true);
}

FieldNetworkIOPeerList::~FieldNetworkIOPeerList() = default;

FieldNetworkIOPeerList* FieldNetworkIOPeerList::Of(const FieldIOPeer& peer) {
    return dynamic_cast<FieldNetworkIOPeerList*>(peer.GetOwnerList());
}

void FieldNetworkIOPeerList::LoadRecord(FieldIOPeer* peer, int32_t length, KQStream& stream) {
    if (!peer) {
        // Reading into null moves past the block, so a record for an unknown or filtered field
        // does not disturb the ones after it.
        stream.Read(nullptr, length);
        return;
    }
    // Without a position the bytes taken by the peer cannot be measured, so the length comparison
    // below does not apply to such a stream.
    if (!stream.CanTell()) {
        peer->Load();
        return;
    }
    const int32_t start = stream.Tell();
    if (decoding_) {
        // Straight to the block: the load's wrapping clears the field's change marks.
        FieldFlags nothing;
        // With no groups set, the peer reads the values of the block but applies none.
        peer->LoadFlags(nothing);
    } else {
        peer->Load();
    }
    const int32_t consumed = stream.Tell() - start;
    // For a length of 20, a peer that took 12 bytes has the other 8 skipped, while one that took
    // 24 has read into the next record and makes the load throw.
    if (consumed > length)
        KQ_THROW_STREAM(kStreamBadFormat);
    if (consumed < length)
        stream.Read(nullptr, length - consumed);
}

void FieldNetworkIOPeerList::CheckFraming(MemberwiseUnpack& unpack, KQStream& stream) {
    faultRecordId_ = kEndOfRecords;
    for (int32_t id = unpack.ReadInt(); id != kEndOfRecords; id = unpack.ReadInt()) {
        // Noted before the length is read, so a throw leaves the id of the record being walked.
        faultRecordId_ = id;
        const int32_t length = ReadRecordLength(unpack, stream);
        // Catches a block cut short on streams that cannot say how much remains, where the length
        // check alone would let it pass.
        if (stream.Read(nullptr, length) != length)
            KQ_THROW_STREAM(kStreamPastEnd);
    }
}

FieldIOPeer* FieldNetworkIOPeerList::PeerOfRecord(int32_t id, const FieldFilter* filter) {
    FieldIOPeer* peer = FindPeer(id);
    if (peer && filter && (!peer->GetField() || !filter->Accept(*peer->GetField())))
        peer = nullptr;
    return peer;
}

void FieldNetworkIOPeerList::Decode(MemberwiseUnpack& unpack, KQStream& stream, const FieldFilter* filter) {
    faultRecordId_ = kEndOfRecords;
    currentUnpack_ = &unpack;
    SetCurrentStream(&stream);
    decoding_ = true;
    // The destructor runs however the decode ends, including a throw from reading an id or length,
    // which the inner try does not cover. No pointer to the caller's unpack or stream outlives the
    // call.
    struct Done {
        FieldNetworkIOPeerList& list;
        ~Done() {
            list.decoding_ = false;
            list.currentUnpack_ = nullptr;
            list.SetCurrentStream(nullptr);
        }
    } done{*this};
    int record = 0;
    for (int32_t id = unpack.ReadInt(); id != kEndOfRecords; id = unpack.ReadInt(), ++record) {
        const int32_t length = ReadRecordLength(unpack, stream);
        const int32_t start = stream.Tell();
        try {
            // Id 0 means the root only in the first record; further on it is looked up like a
            // field id.
            LoadRecord(record == 0 && id == kRootRecordId ? GetRootPeer() : PeerOfRecord(id, filter), length,
                       stream);
        } catch (const KQException&) {
            // The framing is whole: the next record starts where this one's length says.
            if (refusedRecords_.empty())
                faultRecordId_ = id;
            refusedRecords_.push_back(record);
            // Positions by the announced length, not by where the peer stopped: a block of 30
            // bytes starting at 100 that fails at 112 resumes at 130.
            stream.Seek(start + length);
        }
    }
}

bool FieldNetworkIOPeerList::LoadAll(KQStream* stream, const FieldFilter* filter) {
    if (!stream)
        return false;
    // The report starts out as a failure with nothing applied, so the early return below needs no
    // further bookkeeping. A null stream returns before this and leaves the report of the previous
    // load.
    faultRecordId_ = kEndOfRecords;
    faultAppliedNothing_ = true;
    lastLoadFailed_ = true;
    refusedRecords_.clear();
    MemberwiseUnpack unpack(stream);
    // The framing first: a record that runs past the end or a stream without its end mark is
    // refused before any field sees a value of it.
    if (stream->CanTell() && stream->CanSeek()) {
        const int32_t start = stream->Tell();
        try {
            CheckFraming(unpack, *stream);
            stream->Seek(start);
            // Then every value: a record with one of the wrong type is left out before any field
            // has a value of the update.
            Decode(unpack, *stream, filter);
        } catch (const KQException&) {
            return false;
        }
        // Back to the first record, as the trial decode has read up to the end mark.
        stream->Seek(start);
    }
    SetCurrentStream(stream);
    // Placed after the trial passes, so a stream refused for its framing leaves the previous
    // caption in place.
    if (IsFullImage()) {
        captionReceived_ = false;
        captionText_.clear();
        currentData_ = 0;
    }
    currentUnpack_ = &unpack;
    // One refused record makes the load return false, even though the remaining records are
    // applied.
    bool result = refusedRecords_.empty();
    int32_t id = kEndOfRecords;
    try {
        id = unpack.ReadInt();
        for (int record = 0; id != kEndOfRecords; id = unpack.ReadInt(), ++record) {
            const int32_t length = ReadRecordLength(unpack, *stream);
            FieldIOPeer* peer = record == 0 && id == kRootRecordId ? GetRootPeer() : PeerOfRecord(id, filter);
            // Compared by place rather than by id, so that of two records for the same field only
            // the one that failed is skipped. With a null peer LoadRecord passes over the block.
            if (std::find(refusedRecords_.begin(), refusedRecords_.end(), record) != refusedRecords_.end())
                peer = nullptr;
            // Updated before the record is loaded, because a peer that throws halfway may already
            // have set some values.
            faultAppliedNothing_ = faultAppliedNothing_ && !peer;
            LoadRecord(peer, length, *stream);
        }
    } catch (const KQException&) {
        // After a refusal the id of the first refused record is kept; otherwise the record at hand
        // becomes the fault.
        if (result)
            faultRecordId_ = id;
        result = false;
    }
    currentUnpack_ = nullptr;
    SetCurrentStream(nullptr);
    lastLoadFailed_ = !result;
    return result;
}

bool FieldNetworkIOPeerList::StoreRecord(FieldIOPeer& peer, int32_t id, MemberwisePack& framing) {
    // Rewinding reuses the memory, and the position alone tells the length. After a block of 50
    // bytes, one of 8 ends at position 8 and only those 8 are sent.
    block_.Seek(0);
    peer.Store();
    const int32_t length = block_.Tell();
    // A peer that wrote nothing gets no id and no length either, so unchanged fields take no room
    // in the stream.
    if (length <= 0)
        return false;
    framing.WriteInt(id);
    framing.WriteInt(length);
    framing.WriteBytes(block_.GetBuffer(), 0, length);
    return true;
}

bool FieldNetworkIOPeerList::StoreAll(KQStream* stream, const FieldFilter* filter) {
    if (!stream)
        return false;
    // A full image counts as stored even if no record is written; otherwise at least one record is
    // needed for true.
    bool result = IsFullImage();
    SetCurrentStream(stream);
    MemberwisePack framing(stream);
    // Two writers run side by side: the framing goes to the stream, while peers write through the
    // current pack into the block buffer.
    MemberwisePack blockPack(&block_);
    currentPack_ = &blockPack;
    try {
        if (FieldIOPeer* root = GetRootPeer())
            result = StoreRecord(*root, kRootRecordId, framing) || result;
        for (int i = 0; i < GetPeerCount(); ++i) {
            FieldIOPeer& peer = *GetPeerAt(i);
            BaseField* field = peer.GetField();
            if (!field || (filter && !filter->Accept(*field)))
                continue;
            result = StoreRecord(peer, field->GetId(), framing) || result;
        }
        // Written even when there are no records, since a reader stops only at this mark.
        framing.WriteInt(kEndOfRecords);
    } catch (const KQException&) {
        result = false;
    }
    block_.Seek(0);
    // The pack is a local of this method, so the pointer has to be cleared before returning, after
    // a failure as well.
    currentPack_ = nullptr;
    SetCurrentStream(nullptr);
    return result;
}

} // namespace TheTovrik
