/*
 * Checks the binary record stream that FieldNetworkIOPeerList writes and reads for a field list. A
 * record is a field id, a block length and a block, which holds a bit mask followed by the values
 * of its set bits in rising bit order; an end mark closes the stream. RecordWriter and BlockWriter
 * compose such streams by hand, and the fixture supplies a list with fields 5 and 6 and peers over
 * it. Store tests compare exact bytes, while load tests check which fields change, which flags
 * remain and how a fault is reported. A test that adds a field must also add its peer or rebuild
 * the peer list.
 */
#include "PeerTestSupport.h"
#include "peers/BaseFieldNetworkIOPeer.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "util/MemberwisePack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::AddCaption;
using testing::BytesOf;
using testing::ByteStream;

// A store with nothing to send writes just these two bytes, and a load accepts them as a complete
// stream.
constexpr uint8_t kEnd[] = {0xF8, 0xFF};

// Widened before the shift because masks reach past bit 31, as bit 40 does below; shifting a
// 32-bit int that far is undefined. n must lie between 0 and 63.
uint64_t Bit(int n) {
    return uint64_t{1} << n;
}

// Builds an image record stream: blocks are packed apart so their lengths can precede them.
class RecordWriter {
public:
    RecordWriter() : pack_(&stream_) {}

    // The block is copied as given and never checked, so a test can pass one that is cut short,
    // padded or not a mask at all.
    void Record(int32_t id, const std::vector<uint8_t>& block) {
        pack_.WriteInt(id);
        pack_.WriteInt(static_cast<int32_t>(block.size()));
        pack_.WriteBytes(block.data(), 0, static_cast<int32_t>(block.size()));
    }
    // The mark stands where the next record's id would, so -1 cannot be used as a field id. Tests
    // leave this call out to get an unfinished stream.
    void End() { pack_.WriteInt(-1); }
    // Returns what has been written so far. A test can take the bytes, go on writing and take them
    // again, as the malformed stream test does.
    std::vector<uint8_t> Bytes() { return BytesOf(stream_); }

private:
    // Has to be declared before pack_, which is constructed with its address and must be destroyed
    // first.
    BufferStream stream_{0, true};
    MemberwisePack pack_;
};

// Composes the inside of one record through chained calls. Mask comes first, then the values from
// the lowest set bit upwards. Nothing compares the values with the mask, so a mismatch goes into
// the stream as written.
class BlockWriter {
public:
    BlockWriter() : pack_(&stream_) {}
    BlockWriter& Mask(uint64_t mask) {
        FieldFlags(mask).WriteTo(pack_);
        return *this;
    }
    BlockWriter& Int(int32_t value) {
        pack_.WriteInt(value);
        return *this;
    }
    BlockWriter& Byte(char value) {
        pack_.WriteChar(value);
        return *this;
    }
    BlockWriter& Text(const std::string& text) {
        pack_.WriteLongString(text);
        return *this;
    }
    std::vector<uint8_t> Bytes() { return BytesOf(stream_); }

private:
    BufferStream stream_{0, true};
    MemberwisePack pack_;
};

class NetworkPeerTest : public ::testing::Test {
protected:
    NetworkPeerTest() {
        field = AddCaption(fields, 5);
        other = AddCaption(fields, 6);
        peers = MakePeers();
    }

    std::unique_ptr<FieldNetworkIOPeerList> MakePeers() {
        NetworkIOPeerCreator creator;
        // The creator hands out the base type. The static_cast is unchecked and holds only while
        // this creator makes a FieldNetworkIOPeerList; release passes ownership on to the new
        // pointer.
        std::unique_ptr<FieldIOPeerList> list = creator.CreatePeerList(&fields);
        return std::unique_ptr<FieldNetworkIOPeerList>(static_cast<FieldNetworkIOPeerList*>(list.release()));
    }

    bool Load(const std::vector<uint8_t>& bytes, const FieldFilter* filter = nullptr) {
        ByteStream stream(bytes);
        return peers->LoadAll(&stream, filter);
    }

    // Declared before peers and therefore destroyed after it, so the peers do not outlive the
    // fields they point to.
    FieldList fields{3};
    BaseField* field = nullptr;
    BaseField* other = nullptr;
    std::unique_ptr<FieldNetworkIOPeerList> peers;
};

TEST_F(NetworkPeerTest, TheListStartsWithItsSwitches) {
    // The other tests build on these defaults: only changed groups are written, and change flags
    // are cleared after a load or a store.
    EXPECT_TRUE(peers->HasIdMap());
    EXPECT_TRUE(peers->ClearsChangesAfterLoad());
    EXPECT_TRUE(peers->ClearsChangesAfterStore());
    EXPECT_TRUE(peers->StoresChangesOnly());
    EXPECT_FALSE(peers->TracksAllOnLoad());
    EXPECT_FALSE(peers->IsFullImage());
    EXPECT_FALSE(peers->IsMarkingSentChanges());
    EXPECT_EQ(peers->FindPeer(5)->GetField(), field);
}

TEST_F(NetworkPeerTest, StoresTheChangedGroupsOfEachFieldAsOneRecord) {
    field->SetLeft(3);
    other->SetTitle("Ab");
    other->SetEnabled(true);
    BufferStream out(0, true);
    EXPECT_TRUE(peers->StoreAll(&out, nullptr));
    // The second byte of each record is its block length, 3 and 6. The mask 0x82 0x00 carries
    // 0x0200, which is bit 9; 0xA0 0x08 carries 0x2008, bits 13 and 3. Values follow in bit order,
    // so enabled precedes the title although the title was set first.
    const std::vector<uint8_t> expected = {
        0x05, 0x03, 0x82, 0x00, 0x03,                 // field 5: mask bit 9, left 3
        0x06, 0x06, 0xA0, 0x08, 0x01, 0x02, 'A', 'b', // field 6: mask bits 3 and 13, enabled, title
        0xF8, 0xFF,
    };
    EXPECT_EQ(BytesOf(out), expected);
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    EXPECT_TRUE(other->GetChangeFlags().IsEmpty());

    BufferStream again(0, true);
    // The first store cleared the change flags, so nothing is left to send. The result is false,
    // yet the end mark is still written and the output stays loadable.
    EXPECT_FALSE(peers->StoreAll(&again, nullptr));
    EXPECT_EQ(BytesOf(again), std::vector<uint8_t>(std::begin(kEnd), std::end(kEnd)));
}

TEST_F(NetworkPeerTest, AFullImageStoreSucceedsWithoutRecords) {
    peers->SetFullImage(true);
    BufferStream out(0, true);
    // The same empty output as a store without changes, but here it counts as success.
    EXPECT_TRUE(peers->StoreAll(&out, nullptr));
    EXPECT_EQ(BytesOf(out), std::vector<uint8_t>(std::begin(kEnd), std::end(kEnd)));
}

TEST_F(NetworkPeerTest, TheRootRecordComesFirstWithTheListsDefaults) {
    fields.SetTitle("T");
    BufferStream out(0, true);
    EXPECT_TRUE(peers->StoreAll(&out, nullptr));
    // Id 0 is the root, which holds the title set through the list. Its block has 4 bytes: two for
    // the mask with bit 13, the text length 1 and the letter.
    const std::vector<uint8_t> expected = {0x00, 0x04, 0xA0, 0x00, 0x01, 'T', 0xF8, 0xFF};
    EXPECT_EQ(BytesOf(out), expected);
    EXPECT_TRUE(fields.GetRootField().IsMarked());
}

TEST_F(NetworkPeerTest, ATerminatorAloneLoadsNothing) {
    field->SetLeft(8);
    EXPECT_TRUE(Load({0xF8, 0xFF}));
    EXPECT_EQ(field->GetLeft(), 8);
}

TEST_F(NetworkPeerTest, LoadsTheRootBlockIntoTheListAndSkipsALaterRootRecord) {
    RecordWriter records;
    // The values answer bits 13, 19 and 24 in that order: title, fore color, font size.
    records.Record(0, BlockWriter().Mask(Bit(13) | Bit(19) | Bit(24)).Text("Rates").Int(7).Int(12).Bytes());
    // Only the first root record counts. This one is passed over whole, so the title stays "Rates"
    // and the record for field 5 behind it still loads.
    records.Record(0, BlockWriter().Mask(Bit(13)).Text("Later").Bytes());
    records.Record(5, BlockWriter().Mask(Bit(10)).Int(21).Bytes());
    records.End();
    EXPECT_TRUE(Load(records.Bytes()));
    EXPECT_EQ(fields.GetTitle(), "Rates");
    EXPECT_EQ(fields.GetForeColor(), 7);
    EXPECT_EQ(fields.GetFontSize(), 12);
    EXPECT_EQ(field->GetTop(), 21);
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
}

TEST_F(NetworkPeerTest, BitsAboveThirtyNineCarryNoValue) {
    RecordWriter records;
    // Bit 40 is set but has no value behind it. A reader that expected one would run out of bytes
    // in this block and refuse the record.
    records.Record(5, BlockWriter().Mask(Bit(1) | Bit(40)).Int(BaseField::kStateError).Bytes());
    records.Record(6, BlockWriter().Mask(Bit(9)).Int(4).Bytes());
    records.End();
    EXPECT_TRUE(Load(records.Bytes()));
    EXPECT_EQ(field->GetState(), BaseField::kStateError);
    EXPECT_EQ(other->GetLeft(), 4);
}

TEST_F(NetworkPeerTest, AGroupOutsideThePeerMaskIsReadPast) {
    peers->FindPeer(5)->GetMask().Reset(FieldFlags::F_VISIBLE);
    RecordWriter records;
    // The byte for bit 4 must still be consumed, though it is not applied. Otherwise the 0 would
    // be taken for the left position in place of 11.
    records.Record(5, BlockWriter().Mask(Bit(4) | Bit(9)).Byte(0).Int(11).Bytes());
    records.End();
    EXPECT_TRUE(Load(records.Bytes()));
    EXPECT_TRUE(field->IsVisible());
    EXPECT_EQ(field->GetLeft(), 11);
}

TEST_F(NetworkPeerTest, RecordsWithoutAPeerOrRejectedByTheFilterAreSkipped) {
    RecordWriter records;
    // Five arbitrary bytes, not a composed mask. With no peer for id 77 the block is skipped by
    // its length and its content does not matter.
    records.Record(77, {1, 2, 3, 4, 5});
    records.Record(6, BlockWriter().Mask(Bit(9)).Int(9).Bytes());
    records.Record(5, BlockWriter().Mask(Bit(9)).Int(9).Bytes());
    records.End();
    const testing::IdFilter onlySix({6});
    EXPECT_TRUE(Load(records.Bytes(), &onlySix));
    EXPECT_EQ(other->GetLeft(), 9);
    EXPECT_EQ(field->GetLeft(), 0);
}

// The framing is read whole before a record is applied: a record running past the end, or a
// stream without its end mark, changes no field.
TEST_F(NetworkPeerTest, AMalformedStreamFailsAndAppliesNothing) {
    RecordWriter records;
    records.Record(6, BlockWriter().Mask(Bit(9)).Int(9).Bytes());
    std::vector<uint8_t> bytes = records.Bytes();
    // Record 5 announces nine bytes, but only one follows. The complete record 6 in front of it
    // must stay unapplied as well, so its left remains 0.
    bytes.insert(bytes.end(), {0x05, 0x09, 0x82});
    EXPECT_FALSE(Load(bytes));
    EXPECT_EQ(other->GetLeft(), 0);
    EXPECT_TRUE(peers->LastLoadFailed());
    EXPECT_TRUE(peers->FaultAppliedNothing());
    EXPECT_EQ(peers->GetFaultRecordId(), 5);
    EXPECT_EQ(peers->GetCurrentUnpack(), nullptr);
    EXPECT_FALSE(Load({0x05, 0xF8, 0xFB}));

    RecordWriter unended;
    unended.Record(6, BlockWriter().Mask(Bit(9)).Int(9).Bytes());
    EXPECT_FALSE(Load(unended.Bytes()));
    EXPECT_EQ(other->GetLeft(), 0);

    // The end mark is all that record 6 lacked. The load then succeeds and also resets the failure
    // reported by the earlier ones.
    records.End();
    EXPECT_TRUE(Load(records.Bytes()));
    EXPECT_FALSE(peers->LastLoadFailed());
    EXPECT_EQ(other->GetLeft(), 9);
}

// Every value is decoded before any is applied: a record whose title is a number where its text
// belongs is left out whole (its left too), and the records around it are applied.
TEST_F(NetworkPeerTest, AValueOfTheWrongTypeLeavesOutItsRecordAndTheOthersApply) {
    RecordWriter records;
    records.Record(5, BlockWriter().Mask(Bit(9)).Int(3).Bytes());
    records.Record(6, BlockWriter().Mask(Bit(9) | Bit(13)).Int(4).Int(5).Bytes());
    // A second record for field 5, placed behind the refused one, shows that loading resumes at
    // the next record's start.
    records.Record(5, BlockWriter().Mask(Bit(10)).Int(7).Bytes());
    records.End();
    EXPECT_FALSE(Load(records.Bytes()));
    EXPECT_EQ(field->GetLeft(), 3);
    EXPECT_EQ(field->GetTop(), 7);
    EXPECT_EQ(other->GetLeft(), 0);
    // A false result alone does not say whether fields changed. Here two records were applied and
    // one refused, and these calls let the caller tell that from a load that applied nothing.
    EXPECT_FALSE(peers->FaultAppliedNothing());
    EXPECT_EQ(peers->GetRefusedRecordCount(), 1);
    EXPECT_EQ(peers->GetFaultRecordId(), 6);
    EXPECT_EQ(peers->GetCurrentUnpack(), nullptr);
    EXPECT_FALSE(peers->IsDecoding());

    // Alone in its update, the record leaves nothing applied.
    RecordWriter alone;
    alone.Record(6, BlockWriter().Mask(Bit(13)).Int(5).Bytes());
    alone.End();
    EXPECT_FALSE(Load(alone.Bytes()));
    EXPECT_TRUE(peers->FaultAppliedNothing());
}

TEST_F(NetworkPeerTest, ABlockLongerThanItsValuesIsSkippedToItsEnd) {
    std::vector<uint8_t> block = BlockWriter().Mask(Bit(9)).Int(2).Bytes();
    // Two bytes beyond the value of bit 9. The length decides where the next record starts, so
    // they must not be read as its id.
    block.insert(block.end(), {0x7E, 0x7E});
    RecordWriter records;
    records.Record(5, block);
    records.Record(6, BlockWriter().Mask(Bit(10)).Int(6).Bytes());
    records.End();
    EXPECT_TRUE(Load(records.Bytes()));
    EXPECT_EQ(field->GetLeft(), 2);
    EXPECT_EQ(other->GetTop(), 6);
}

TEST_F(NetworkPeerTest, ABlockShorterThanItsValuesIsMalformed) {
    const std::vector<uint8_t> block = BlockWriter().Mask(Bit(9) | Bit(10)).Int(2).Int(3).Bytes();
    RecordWriter records;
    // The length is one byte too small, and the missing byte follows outside the record. A reader
    // that ignored the length would decode 2 and 3 and notice nothing.
    records.Record(5, std::vector<uint8_t>(block.begin(), block.end() - 1));
    std::vector<uint8_t> bytes = records.Bytes();
    bytes.push_back(block.back());
    bytes.insert(bytes.end(), std::begin(kEnd), std::end(kEnd));
    EXPECT_FALSE(Load(bytes));
}

TEST_F(NetworkPeerTest, SentChangesMarkFieldsOtherThanPlainValuesUntilTheirNextRecord) {
    BaseField& plainValue = *new BaseField(8, &fields, FT_INTEGER);
    plainValue.GetChangeFlags().Clear();
    // The fixture built its peers before this field existed, so the peer is made by hand. It needs
    // its owner list set, just as the peers made by the creator belong to one.
    auto valuePeer = std::make_unique<BaseFieldNetworkIOPeer>(&plainValue);
    valuePeer->SetOwnerList(peers.get());
    peers->AddPeer(std::move(valuePeer));
    peers->SetMarkSentChanges(true);

    field->SetLeft(1);
    plainValue.SetLeft(1);
    BufferStream out(0, true);
    EXPECT_TRUE(peers->StoreAll(&out, nullptr));
    // Both fields were sent, but only the caption is marked; the FT_INTEGER field is a plain value
    // and is left out.
    EXPECT_TRUE(field->IsMarked());
    EXPECT_FALSE(plainValue.IsMarked());

    // The server's record applies even an unchanged value as a change, then the mark goes.
    RecordWriter records;
    records.Record(5, BlockWriter().Mask(Bit(9)).Int(1).Bytes());
    records.End();
    ByteStream in(records.Bytes());
    // With clearing left on, F_LEFT would be gone before the check. The store had already cleared
    // the flags and left was already 1, so the flag can only come from this record.
    peers->SetClearChangesAfterLoad(false);
    EXPECT_TRUE(peers->LoadAll(&in, nullptr));
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_LEFT));
    EXPECT_FALSE(field->IsMarked());
    EXPECT_FALSE(field->IsTrackingAllChanges());
}

TEST_F(NetworkPeerTest, ClickCapturingFieldsAreNotMarked) {
    testing::ClickCaptureField& capturing = *new testing::ClickCaptureField(9, &fields);
    capturing.GetChangeFlags().Clear();
    auto peer = std::make_unique<BaseFieldNetworkIOPeer>(&capturing);
    peer->SetOwnerList(peers.get());
    peers->AddPeer(std::move(peer));
    peers->SetMarkSentChanges(true);
    capturing.SetLeft(2);
    BufferStream out(0, true);
    // The change is sent like any other. Only the mark is withheld, although marking is switched
    // on.
    EXPECT_TRUE(peers->StoreAll(&out, nullptr));
    EXPECT_FALSE(capturing.IsMarked());
}

TEST_F(NetworkPeerTest, TheCaptionFieldsRecordSetsTheCaptionUntilAFullImage) {
    BaseField* caption = AddCaption(fields, FieldNetworkIOPeerList::kFrameCaptionFieldId);
    caption->SetFormat(42);
    // Replaces the fixture's peers, which were made before the caption field was added and have
    // none for it.
    peers = MakePeers();
    RecordWriter records;
    records.Record(FieldNetworkIOPeerList::kFrameCaptionFieldId, BlockWriter().Mask(Bit(1)).Int(0).Bytes());
    records.End();
    EXPECT_TRUE(Load(records.Bytes()));
    EXPECT_TRUE(peers->IsCaptionReceived());
    // The 42 is the caption field's format. The record itself carries only a state, so the number
    // is taken from the field and not from the stream.
    EXPECT_EQ(peers->GetCurrentData(), 42);
    EXPECT_EQ(peers->GetCaptionText(), "");

    // An empty update is no reset, so the caption remains. The same bytes loaded as a full image
    // clear both the flag and the data.
    EXPECT_TRUE(Load({0xF8, 0xFF}));
    EXPECT_TRUE(peers->IsCaptionReceived());
    peers->SetFullImage(true);
    EXPECT_TRUE(Load({0xF8, 0xFF}));
    EXPECT_FALSE(peers->IsCaptionReceived());
    EXPECT_EQ(peers->GetCurrentData(), 0);
}

TEST_F(NetworkPeerTest, RestoreListFlagsLoadsAFullImageAndPutsTheSwitchesBack) {
    // Both switches are set away from their defaults, so the checks at the end can tell that the
    // caller's settings came back.
    peers->SetClearChangesAfterLoad(false);
    peers->SetTrackAllOnLoad(true);
    RecordWriter records;
    records.Record(5, BlockWriter().Mask(Bit(9)).Int(30).Bytes());
    records.End();
    ByteStream in(records.Bytes());
    InterfaceIOPeerCreator creator;
    EXPECT_TRUE(creator.RestoreListFlags(&fields, &in, peers.get()));
    EXPECT_EQ(field->GetLeft(), 30);
    // The flags are clear although the caller had clearing switched off, so the call must turn it
    // on for its own load.
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    EXPECT_FALSE(peers->ClearsChangesAfterLoad());
    EXPECT_TRUE(peers->TracksAllOnLoad());
    EXPECT_FALSE(peers->IsFullImage());
}

TEST_F(NetworkPeerTest, StoreChangesSendsTheGroupsAnotherListMarked) {
    FieldList changed(fields);
    changed.ClearChangeFlags();
    changed.FindField(6)->SetTop(50);
    peers->SetStoreChangesOnly(false);
    BufferStream out(0, true);
    InterfaceIOPeerCreator creator;
    EXPECT_TRUE(creator.StoreChanges(&fields, &changed, &out, peers.get()));
    // The mask 0x84 0x00 carries 0x0400, bit 10, which was raised in the changed list. The value
    // is 0, the top in fields, not 50: the second list says which groups to send and the first
    // supplies their values.
    const std::vector<uint8_t> expected = {0x06, 0x03, 0x84, 0x00, 0x00, 0xF8, 0xFF};
    EXPECT_EQ(BytesOf(out), expected);
    EXPECT_FALSE(peers->StoresChangesOnly());
}

} // namespace
} // namespace TheTovrik
