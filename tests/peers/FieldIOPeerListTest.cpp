/*
 * Drives a peer list with journalling peers that note each call as a verb and a field id, so a
 * test can compare the exact order of loads and stores. The list owns its peers and keeps the root
 * peer apart from the counted ones. Switches set on the list decide how a peer's Load, Refresh and
 * Store treat the field's change flags and tracking. Other tests cover the stream form of the flag
 * mask and which type codes the two creators make peers for.
 */
#include "peers/FieldIOPeerList.h"
#include "PeerTestSupport.h"
#include "fields/FieldFlags.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::AddCaption;
using testing::IdFilter;
using testing::JournalPeer;

class FieldIOPeerListTest : public ::testing::Test {
protected:
    // A list of peers over fields 1, 2 and 3 with the root peer.
    FieldIOPeerListTest() {
        for (int32_t id = 1; id <= 3; ++id)
            AddCaption(fields, id);
        auto rootPeer = std::make_unique<JournalPeer>(&fields.GetRootField(), journal);
        root = rootPeer.get();
        // A peer reads the load and store switches from its owner list, so the tests that call
        // Load or Store on one peer directly depend on this link.
        rootPeer->SetOwnerList(&peers);
        peers.SetRootPeer(std::move(rootPeer));
        for (int i = 0; i < fields.GetFieldCount(); ++i) {
            auto peer = std::make_unique<JournalPeer>(fields.GetFieldAt(i), journal);
            peer->SetOwnerList(&peers);
            // The raw pointer is taken before the move hands the peer to the list; it stays valid
            // until that peer is removed and destroyed.
            byId.push_back(peer.get());
            peers.AddPeer(std::move(peer));
        }
    }

    // Declared before the peer list, which takes its address on construction.
    FieldList fields{7};
    FieldIOPeerList peers{&fields, true};
    std::vector<std::string> journal;
    JournalPeer* root = nullptr;
    // Indexed by position, not by id: byId[0] is the peer of field 1 and byId[2] that of field 3.
    std::vector<JournalPeer*> byId;
};

TEST(FieldFlagsStreamTest, SetAllAndComplement) {
    FieldFlags flags;
    flags.SetAll();
    EXPECT_EQ(flags.GetMask(), ~uint64_t{0});
    EXPECT_TRUE(flags.Test(63));
    EXPECT_EQ(FieldFlags(0x0F).Complement().GetMask(), ~uint64_t{0x0F});
}

TEST(FieldFlagsStreamTest, WritesAndReadsOneSixtyFourBitInteger) {
    struct Case {
        uint64_t mask;
        std::vector<uint8_t> bytes;
    };
    // A small mask takes the one-byte integer form; a mask of bit 31 needs more.
    const std::vector<Case> cases = {
        {0x0, {0x00}},
        {0x12, {0x12}},
        {0x2000, {0xA0, 0x00}},
    };
    // The third case shows the longer form: 0x2000 has the high byte 0x20, which is written with
    // its top bit set as 0xA0, followed by the low byte 0x00.
    for (const Case& c : cases) {
        BufferStream stream(0, true);
        MemberwisePack pack(&stream);
        FieldFlags(c.mask).WriteTo(pack);
        EXPECT_EQ(testing::BytesOf(stream), c.bytes) << c.mask;
    }
    // These masks reach bit 31, both 32-bit halves at once, and all 64 bits, where a narrower
    // integer or a sign extension would change the value.
    for (const uint64_t mask : {uint64_t{0x12}, uint64_t{1} << 31, (uint64_t{1} << 40) | 2, ~uint64_t{0}}) {
        BufferStream stream(0, true);
        MemberwisePack pack(&stream);
        FieldFlags(mask).WriteTo(pack);
        stream.Seek(0);
        MemberwiseUnpack unpack(&stream);
        // Starts with bits already set to prove that reading replaces the mask: merging 0x12 into
        // 0x5 would give 0x17.
        FieldFlags read(0x5);
        read.ReadFrom(unpack);
        EXPECT_EQ(read.GetMask(), mask);
    }
}

TEST_F(FieldIOPeerListTest, WalksTheRootFirstThenThePeersInOrder) {
    EXPECT_TRUE(peers.LoadAll(nullptr, nullptr));
    EXPECT_EQ(journal, (std::vector<std::string>{"load 0", "load 1", "load 2", "load 3"}));
    journal.clear();
    EXPECT_TRUE(peers.StoreAll(nullptr, nullptr));
    EXPECT_EQ(journal, (std::vector<std::string>{"store 0", "store 1", "store 2", "store 3"}));
}

TEST_F(FieldIOPeerListTest, AFailureStopsTheWalk) {
    // This is the peer of field 2. It still journals its own load before failing, and field 3 is
    // then never reached.
    byId[1]->result = false;
    EXPECT_FALSE(peers.LoadAll(nullptr, nullptr));
    EXPECT_EQ(journal, (std::vector<std::string>{"load 0", "load 1", "load 2"}));
    journal.clear();
    // A failing root ends the walk before any field's peer is called.
    root->result = false;
    EXPECT_FALSE(peers.StoreAll(nullptr, nullptr));
    EXPECT_EQ(journal, (std::vector<std::string>{"store 0"}));
}

TEST_F(FieldIOPeerListTest, TheFilterSkipsFieldsButNeverTheRoot) {
    const IdFilter onlyTwo({2});
    EXPECT_TRUE(peers.LoadAll(nullptr, &onlyTwo));
    EXPECT_EQ(journal, (std::vector<std::string>{"load 0", "load 2"}));
    journal.clear();
    const IdFilter none({});
    // An empty id set rejects all three fields, yet the root is still visited. A refresh shows up
    // in the journal as a load.
    EXPECT_TRUE(peers.RefreshPeers(&none));
    EXPECT_EQ(journal, (std::vector<std::string>{"load 0"}));
}

TEST_F(FieldIOPeerListTest, FindsPeersByIdOnlyWithTheMap) {
    EXPECT_EQ(peers.FindPeer(2), byId[1]);
    // The root journals as id 0 but can't be found under it, since the lookup covers only the
    // added peers.
    EXPECT_EQ(peers.FindPeer(0), nullptr);
    EXPECT_EQ(peers.FindPeer(9), nullptr);
    // Without the id map the lookup returns null even for a peer the list holds.
    FieldIOPeerList plain(&fields, false);
    plain.AddPeer(std::make_unique<JournalPeer>(fields.GetFieldAt(0), journal));
    EXPECT_EQ(plain.FindPeer(1), nullptr);
    EXPECT_EQ(plain.GetPeerCount(), 1);
}

TEST_F(FieldIOPeerListTest, RemovePeerHandsThePeerBack) {
    std::unique_ptr<FieldIOPeer> removed = peers.RemovePeer(byId[0]);
    EXPECT_EQ(removed.get(), byId[0]);
    EXPECT_EQ(peers.GetPeerCount(), 2);
    EXPECT_EQ(peers.FindPeer(1), nullptr);
    // The first call's result still owns the peer, so the pointer is valid here. A peer no longer
    // in the list gives null and leaves the count alone.
    EXPECT_EQ(peers.RemovePeer(byId[0]), nullptr);
    EXPECT_EQ(peers.GetPeerCount(), 2);
}

// Two peers share id 1 here. Removing the older one must not erase the map entry, which by then
// belongs to the newer one.
TEST_F(FieldIOPeerListTest, ALaterPeerOfTheSameIdTakesTheMapAndKeepsItWhenTheFirstGoes) {
    auto second = std::make_unique<JournalPeer>(fields.GetFieldAt(0), journal);
    JournalPeer* secondPeer = second.get();
    peers.AddPeer(std::move(second));
    EXPECT_EQ(peers.FindPeer(1), secondPeer);
    // The returned owner is a temporary, so the first peer is destroyed at the end of this
    // statement and byId[0] must not be used afterwards.
    EXPECT_NE(peers.RemovePeer(byId[0]), nullptr);
    EXPECT_EQ(peers.FindPeer(1), secondPeer);
}

TEST_F(FieldIOPeerListTest, LoadPutsTheTrackAllSwitchBackAndClearsChangesWhenAsked) {
    BaseField* field = fields.GetFieldAt(0);
    byId[0]->changeOnLoad = FieldFlags::F_LEFT;
    // The list's switch rules only while the load runs: the field starts untracked, is tracked
    // during the load, and is untracked again after it. The change made by the load stays, as
    // clearing isn't switched on yet.
    peers.SetTrackAllOnLoad(true);
    EXPECT_TRUE(byId[0]->Load());
    EXPECT_TRUE(byId[0]->trackedDuringLoad);
    EXPECT_FALSE(field->IsTrackingAllChanges());
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_LEFT));

    peers.SetClearChangesAfterLoad(true);
    // Now the reverse: the field tracks on its own account, the list turns that off for the load,
    // and the field's setting must come back. Clearing also wipes the F_LEFT change left by the
    // first load.
    field->SetTrackAllChanges(true);
    peers.SetTrackAllOnLoad(false);
    EXPECT_TRUE(byId[0]->Refresh());
    EXPECT_FALSE(byId[0]->trackedDuringLoad);
    EXPECT_TRUE(field->IsTrackingAllChanges());
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
}

// With no owner list, the field's own tracking setting holds during the load and the changes
// remain afterwards; the peer's mask alone picks the groups.
TEST_F(FieldIOPeerListTest, APeerWithoutListOnlyLoadsItsMask) {
    BaseField* field = fields.GetFieldAt(0);
    JournalPeer alone(field, journal);
    alone.changeOnLoad = FieldFlags::F_LEFT;
    alone.SetMask(FieldFlags(0x3));
    field->SetTrackAllChanges(true);
    EXPECT_TRUE(alone.Load());
    EXPECT_TRUE(alone.trackedDuringLoad);
    EXPECT_EQ(alone.lastGroups.GetMask(), 0x3u);
    EXPECT_FALSE(field->GetChangeFlags().IsEmpty());
}

TEST_F(FieldIOPeerListTest, StoreChangesOnlyPassesChangedGroupsWithinTheMask) {
    BaseField* field = fields.GetFieldAt(0);
    // Left and top have changed but the mask admits left only, so the groups passed are the
    // intersection, the single F_LEFT bit.
    field->GetChangeFlags() = FieldFlags((1u << FieldFlags::F_LEFT) | (1u << FieldFlags::F_TOP));
    byId[0]->SetMask(FieldFlags(1u << FieldFlags::F_LEFT));
    peers.SetStoreChangesOnly(true);
    // The flags are cleared even when the store reports failure, and F_TOP goes with them although
    // the mask kept it from being passed.
    byId[0]->result = false;
    peers.SetClearChangesAfterStore(true);
    EXPECT_FALSE(byId[0]->Store());
    EXPECT_EQ(byId[0]->lastGroups.GetMask(), uint64_t{1} << FieldFlags::F_LEFT);
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    // An unchanged field is stored with an empty group set.
    EXPECT_FALSE(byId[0]->Store());
    // The false result above shows the peer was still called, though nothing had changed.
    EXPECT_TRUE(byId[0]->lastGroups.IsEmpty());
}

TEST_F(FieldIOPeerListTest, AListOfAnEmptyFieldListHoldsTheRootPeerOnly) {
    FieldList empty(3);
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldIOPeerList> list = creator.CreatePeerList(&empty);
    EXPECT_NE(list->GetRootPeer(), nullptr);
    EXPECT_EQ(list->GetPeerCount(), 0);
    EXPECT_FALSE(list->HasIdMap());
    // The creator links the root peer to its list itself, unlike the fixture, which does so by
    // hand.
    EXPECT_EQ(list->GetRootPeer()->GetOwnerList(), list.get());
}

TEST(PeerCreatorTest, PicksPeersByTypeCode) {
    InterfaceIOPeerCreator interfacePeers;
    NetworkIOPeerCreator networkPeers;
    struct Case {
        int32_t type;
        bool interfacePeer;
        bool networkPeer;
    };
    const std::vector<Case> cases = {
        {FT_CAPTION, true, true},    {FT_FRAME, true, true},  {FT_VERTLINE, true, true},
        {FT_LISTROOT, true, true},   {FT_BITMAP, true, true}, {FT_SELECTBOX, false, false},
        {FT_DRAGLINE, false, false}, {7, false, false},       {-3, false, false},
        {61, false, false},
    };
    for (const Case& c : cases) {
        // Built through the constructor with a raw type code, so that codes without any peer, even
        // a negative one, can be tried.
        BaseField field(1, nullptr, c.type);
        EXPECT_EQ(interfacePeers.CreatePeer(&field) != nullptr, c.interfacePeer) << c.type;
        EXPECT_EQ(networkPeers.CreatePeer(&field) != nullptr, c.networkPeer) << c.type;
    }
    EXPECT_EQ(interfacePeers.CreatePeer(nullptr), nullptr);
}

} // namespace
} // namespace TheTovrik
