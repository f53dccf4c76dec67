#pragma once

#include "peers/FieldIOPeerList.h"
#include "util/BufferStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

class FieldIOPeer;
class MemberwisePack;
class MemberwiseUnpack;

// The network peers of an image's field list: reads and writes the image record stream of
// server messages. Each record is (field id, length, property block), the root's first with id 0,
// and the stream ends with -1. Loads apply only the fields the filter accepts; stores write only
// the changed groups and clear the change masks.
class FieldNetworkIOPeerList : public FieldIOPeerList {
public:
    static constexpr int32_t kRootRecordId = 0;
    static constexpr int32_t kEndOfRecords = -1;
    // The field whose value names the image in its frame's caption.
    static constexpr int32_t kFrameCaptionFieldId = 99999999;

    explicit FieldNetworkIOPeerList(FieldList* list);
    ~FieldNetworkIOPeerList() override;

    // False when the stream is malformed. On a stream that can seek, the whole stream is decoded
    // first (framing, then every block through its peer with nothing applied) before any field
    // takes a value: a record cut short or a stream without its end changes nothing, and a
    // record whose block does not decode (a value of the wrong type) is left out while the
    // records that decode are applied.
    bool LoadAll(KQStream* stream, const FieldFilter* filter) override;
    // The id of the first record the last failed LoadAll left out (kRootRecordId for the root),
    // or kEndOfRecords when the framing itself was malformed.
    int32_t GetFaultRecordId() const { return faultRecordId_; }
    bool LastLoadFailed() const { return lastLoadFailed_; }
    // True when the last failed LoadAll applied nothing.
    bool FaultAppliedNothing() const { return faultAppliedNothing_; }
    // The records the last LoadAll left out because their blocks did not decode.
    int GetRefusedRecordCount() const { return static_cast<int>(refusedRecords_.size()); }
    // True while LoadAll decodes without applying: peers read their values and touch no field.
    bool IsDecoding() const { return decoding_; }
    // True when a record was written or the full-image switch is on; false when writing failed.
    bool StoreAll(KQStream* stream, const FieldFilter* filter) override;

    // The block writer and reader of the running StoreAll or LoadAll, null otherwise.
    MemberwisePack* GetCurrentPack() const { return currentPack_; }
    MemberwiseUnpack* GetCurrentUnpack() const { return currentUnpack_; }
    // The stream of the running LoadAll or StoreAll; peers check announced lengths against it.
    using FieldIOPeerList::GetCurrentStream;
    // The memory the current block is written into; its position is the block's length.
    BufferStream& GetBlockBuffer() { return block_; }

    // While on, a field whose changed groups were sent stays marked until its next record arrives.
    void SetMarkSentChanges(bool on) { markSentChanges_ = on; }
    bool IsMarkingSentChanges() const { return markSentChanges_; }

    // The frame caption taken from the caption field; reset by every full-image load.
    void SetCurrentData(int32_t data) { currentData_ = data; }
    int32_t GetCurrentData() const { return currentData_; }
    void SetCaptionText(const char* text) { captionText_ = text ? text : ""; }
    const std::string& GetCaptionText() const { return captionText_; }
    void SetCaptionReceived(bool received) { captionReceived_ = received; }
    bool IsCaptionReceived() const { return captionReceived_; }

    // The network list a peer belongs to, or null.
    static FieldNetworkIOPeerList* Of(const FieldIOPeer& peer);

private:
    // Loads one record's block through the peer, or skips it without one. A peer that reads less
    // than its record leaves the rest skipped; one that reads more makes the stream malformed.
    void LoadRecord(FieldIOPeer* peer, int32_t length, KQStream& stream);
    // Reads the record framing to its end mark without applying anything; throws when malformed.
    void CheckFraming(MemberwiseUnpack& unpack, KQStream& stream);
    // Reads every record's block through its peer with nothing applied, noting the records whose
    // blocks do not decode; the framing must have been checked.
    void Decode(MemberwiseUnpack& unpack, KQStream& stream, const FieldFilter* filter);
    // The peer a record goes to, or null when there is none or the filter refuses its field.
    FieldIOPeer* PeerOfRecord(int32_t id, const FieldFilter* filter);
    // Writes the peer's block as one record when it is not empty; true when it was written.
    bool StoreRecord(FieldIOPeer& peer, int32_t id, MemberwisePack& framing);

    MemberwisePack* currentPack_ = nullptr;
    MemberwiseUnpack* currentUnpack_ = nullptr;
    // Reused for every record, so that the block's length can precede it.
    BufferStream block_{0, true};
    bool markSentChanges_ = false;
    int32_t currentData_ = 0;
    std::string captionText_;
    bool captionReceived_ = false;
    int32_t faultRecordId_ = kEndOfRecords;
    // Of the running or last LoadAll, by their place in the stream (0 the first record).
    std::vector<int> refusedRecords_;
    bool faultAppliedNothing_ = true;
    bool lastLoadFailed_ = false;
    bool decoding_ = false;
};

} // namespace TheTovrik
