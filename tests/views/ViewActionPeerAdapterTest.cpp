/*
 * Checks how firing a field's action travels through linked peers to a root that shows or hides a
 * target. The fixture describes each element through interface properties, builds a peer list from
 * them and hands it to the adapter. Tests then fire by field id and compare the return value, the
 * changed flag, root values and target visibility.
 */
#include "views/ViewActionPeerAdapter.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ValueField.h"
#include "interface/KQInterface.h"
#include "peers/FieldViewActionPeerList.h"
#include "peers/ViewActionKind.h"
#include "peers/ViewActionPeerCreator.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik {
namespace {

using Actions = FieldViewActionPeerList;

// Field 1 shows field 10 while its value is not 0; field 2 toggles it. Field 3 is a server-owned
// root over field 11, fed by field 4.
class ViewActionPeerAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = new ValueField(1, &list, FT_INTEGER);
        toggle = new ValueField(2, &list, FT_INTEGER);
        globalRoot = new ValueField(3, &list, FT_INTEGER);
        feeder = new ValueField(4, &list, FT_INTEGER);
        target = new ValueField(10, &list, FT_INTEGER);
        globalTarget = new ValueField(11, &list, FT_INTEGER);
        Element(1, VAK_SHOWHIDEFIELDS, -1, 10);
        Element(2, VAK_SHOWHIDEFIELDS, 1, -1);
        iface.SetInt(2, Actions::kPropActionData1, 1);
        iface.SetInt(2, Actions::kPropActionData1 + 1, VAO_TOGGLE);
        Element(3, VAK_SHOWHIDEFIELDS, -1, 11);
        iface.SetInt(3, Actions::kPropActionGlobal, 1);
        Element(4, VAK_SHOWHIDEFIELDS, 3, -1);
        // Build the peers last, since the creator reads the interface properties and fields set up
        // above.
        adapter =
            std::make_unique<ViewActionPeerAdapter>(ViewActionPeerCreator().CreatePeerList(&iface, &list));
    }

    void Element(int32_t id, int32_t kind, int32_t link, int32_t target) {
        iface.AddField(id);
        iface.SetInt(id, Actions::kPropActionType, kind);
        iface.SetInt(id, Actions::kPropActionLink, link);
        iface.SetInt(id, Actions::kPropActionIdLower, target);
        // Equal lower and upper ids make a range of one field; -1 in both marks an element without
        // targets of its own.
        iface.SetInt(id, Actions::kPropActionIdUpper, target);
    }

    FieldList list{1};
    KQInterface iface{2, 1};
    ValueField* root = nullptr;
    ValueField* toggle = nullptr;
    ValueField* globalRoot = nullptr;
    ValueField* feeder = nullptr;
    ValueField* target = nullptr;
    ValueField* globalTarget = nullptr;
    // Declared after list and iface, so it is destroyed before the objects its peers were built
    // from.
    std::unique_ptr<ViewActionPeerAdapter> adapter;
};

TEST_F(ViewActionPeerAdapterTest, FiringRunsTheChainAndReportsTheLayoutChange) {
    ASSERT_FALSE(target->IsVisible());
    EXPECT_TRUE(adapter->FireActions(2, 0));
    EXPECT_TRUE(adapter->IsChanged());
    EXPECT_TRUE(target->IsVisible());
    EXPECT_EQ(root->GetIntValue(), 1);

    // Field 10 has no action element, so nothing is handled, and the changed flag must drop back
    // to false rather than keep the previous result.
    EXPECT_FALSE(adapter->FireActions(10, 0));
    EXPECT_FALSE(adapter->IsChanged());
}

TEST_F(ViewActionPeerAdapterTest, NonZeroFlagsLeaveServerOwnedRootsToTheServer) {
    feeder->SetIntValue(1);
    // With flags 1 the feeder's value still reaches root 3, but field 11 stays hidden and no
    // change is reported.
    EXPECT_FALSE(adapter->FireActions(4, 1));
    EXPECT_FALSE(globalTarget->IsVisible());
    EXPECT_EQ(globalRoot->GetIntValue(), 1);

    // Put the root back to 0 so the second firing differs from the first only in its flags.
    globalRoot->SetIntValue(0);
    feeder->SetIntValue(1);
    EXPECT_TRUE(adapter->FireActions(4, 0));
    EXPECT_TRUE(globalTarget->IsVisible());
}

// Plain TEST needs a suite name different from the fixture's, because googletest rejects mixing
// TEST and TEST_F in one suite.
TEST(ViewActionPeerAdapter, WithoutPeersNothingIsHandled) {
    ViewActionPeerAdapter adapter(nullptr);
    EXPECT_FALSE(adapter.FireActions(1, 0));
    EXPECT_FALSE(adapter.IsChanged());
    EXPECT_EQ(adapter.GetPeerList(), nullptr);
}

} // namespace
} // namespace TheTovrik
