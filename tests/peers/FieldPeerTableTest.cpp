/*
 * Checks the table that maps a field type to its interface, network and property peers. The first
 * test compares its rows with the table of field kinds, the second pins down which entries are
 * empty, and the third runs the real creators and compares the classes they make with those of the
 * row. A new field kind therefore needs a row here, and a row with an empty entry must be added to
 * the expected gaps.
 */
#include "peers/FieldPeerTable.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/FieldIOPeer.h"
#include "peers/FieldPropertyLists.h"
#include "peers/FrameFieldPropertyPeer.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

namespace TheTovrik {
namespace {

TEST(FieldPeerTableTest, EveryFieldKindAndTheListRootHaveOneRowInTypeOrder) {
    std::set<int32_t> kinds{FT_LISTROOT};
    for (const FieldKind& kind : FieldKindTable)
        kinds.insert(kind.type);
    std::set<int32_t> rows;
    int32_t previous = -1;
    for (const FieldPeerKind& row : FieldPeerTable) {
        // Strictly rising types also rule out duplicates, which the set below would hide.
        EXPECT_GT(row.type, previous);
        previous = row.type;
        rows.insert(row.type);
        // Compares addresses: the lookup must return the table's own row.
        EXPECT_EQ(FindFieldPeers(row.type), &row);
    }
    EXPECT_EQ(rows, kinds);
    // Codes below, between and just past the known types must give null.
    for (int32_t type : {-1, 7, 16, 24, 29, 43, kLastFieldType + 1})
        EXPECT_EQ(FindFieldPeers(type), nullptr) << type;
}

// The peers a type goes without: "i" interface, "n" network, "p" property.
TEST(FieldPeerTableTest, OnlyTheseTypesLackAPeerOfTheirOwn) {
    const std::map<int32_t, std::string> expected{
        {FT_SELECTBOX, "in"}, {FT_GRIDCONTROL, "inp"}, {FT_SCROLLPANE, "inp"},
        {FT_URLBUTTON, "n"},  {FT_DRAGLINE, "in"},
    };
    std::map<int32_t, std::string> lacking;
    for (const FieldPeerKind& row : FieldPeerTable) {
        std::string missing;
        missing += row.interfacePeer ? "" : "i";
        missing += row.networkPeer ? "" : "n";
        missing += row.propertyPeer ? "" : "p";
        // Only rows with a gap are recorded, so a type that gains or loses a peer makes the maps
        // differ. The letters always come in the order i, n, p.
        if (!missing.empty())
            lacking[row.type] = missing;
    }
    EXPECT_EQ(lacking, expected);
}

TEST(FieldPeerTableTest, TheCreatorsMakeThePeersOfEachMadeFieldsRow) {
    FieldPropertyLists::RegisterResource();
    InterfaceIOPeerCreator interfacePeers;
    NetworkIOPeerCreator networkPeers;
    FieldList list(1);
    for (const FieldPeerKind& row : FieldPeerTable) {
        // The root isn't created but borrowed from the list, which owns it; made then stays empty.
        std::unique_ptr<BaseField> made(row.type == FT_LISTROOT ? nullptr
                                                                : BaseField::Create(row.type, 1, nullptr));
        BaseField* field = row.type == FT_LISTROOT ? &list.GetRootField() : made.get();
        // Types for which Create gives no field are skipped.
        if (!field)
            continue;
        const std::unique_ptr<FieldIOPeer> interfacePeer = interfacePeers.CreatePeer(field);
        const std::unique_ptr<FieldIOPeer> networkPeer = networkPeers.CreatePeer(field);
        const std::unique_ptr<BaseFieldPropertyPeer> propertyPeer =
            BaseFieldPropertyPeer::CreatePropertyPeer(field);
        EXPECT_EQ(interfacePeer != nullptr, row.interfacePeer != nullptr) << row.type;
        EXPECT_EQ(networkPeer != nullptr, row.networkPeer != nullptr) << row.type;
        // Asserted, since the pointer is dereferenced below without a check. A property peer is
        // expected even where the row names none.
        ASSERT_NE(propertyPeer, nullptr) << row.type;
        // The expectations above don't stop the test on a mismatch, so the null check guards the
        // dereference. The typeid of the dereferenced pointer gives the class of the actual
        // object.
        if (interfacePeer) {
            EXPECT_EQ(typeid(*interfacePeer), typeid(*row.interfacePeer(field))) << row.type;
        }
        if (networkPeer) {
            EXPECT_EQ(typeid(*networkPeer), typeid(*row.networkPeer(field))) << row.type;
        }
        // A row without a property peer falls back to FrameFieldPropertyPeer.
        const std::type_info& propertyClass =
            row.propertyPeer ? typeid(*row.propertyPeer(field)) : typeid(FrameFieldPropertyPeer);
        EXPECT_EQ(typeid(*propertyPeer), propertyClass) << row.type;
    }
}

} // namespace
} // namespace TheTovrik
