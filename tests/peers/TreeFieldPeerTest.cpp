/*
 * Feeds hand-built record streams to a tree field's network peer and checks both the tree that
 * results and the bytes it writes back. A record lists its groups by flag, and the lambda given to
 * RecordStream writes their contents in the same order. Several tests start from a small chain, R
 * with A and A1 below it, whose items are addressed by backslash paths of names from the root. A
 * load must leave no change flags, or the tree would send back what it just received, and a store
 * must clear what it sent. The last test covers the tree's property peer.
 */
#include "FieldRecordStream.h"
#include "PeerTestSupport.h"
#include "fields/TreeField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/NetworkIOPeerCreator.h"
#include "peers/TreeFieldNetworkIOPeer.h"
#include "peers/TreeFieldPropertyPeer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace TheTovrik {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::BytesOf;
using testing::ByteStream;
using testing::RecordStream;

constexpr int32_t kTreeId = 8;
// Closes a run of items, because their number is not written ahead of them. Icons work the other
// way and carry their count first.
constexpr int32_t kTreeEnd = TreeFieldNetworkIOPeer::kRecordEnd;

// The values go out in the order the peer reads them: two numbers, then text, name and the
// parent's path. The first number comes back as the item's index: A1 is written with 4 and found
// with index 4.
void WriteAdded(MemberwisePack& p, int32_t color, int32_t image, const char* text, const char* name,
                const char* parent) {
    p.WriteInt(color);
    p.WriteInt(image);
    p.WriteLongString(text);
    p.WriteLongString(name);
    p.WriteLongString(parent);
}

// The root has its own layout, with the image first, then text and name, and the index last. It
// needs no parent path and no end mark.
void WriteRoot(MemberwisePack& p) {
    p.WriteInt(3);
    p.WriteLongString("Markets");
    p.WriteLongString("R");
    p.WriteInt(1);
}

class TreeNetworkPeerTest : public ::testing::Test, protected testing::OneFieldRecords<TreeField> {
protected:
    // Base classes are built before members, so the field made by OneFieldRecords exists by the
    // time tree is set from it.
    TreeNetworkPeerTest() : OneFieldRecords(FT_TREECTRL, kTreeId), tree(field) {}

    // Root R with A under it and A1 under A.
    bool LoadChain() {
        return Load(RecordStream(kTreeId, {TreeField::F_ROOT, TreeField::F_ADDED}, [](MemberwisePack& p) {
            WriteRoot(p);
            WriteAdded(p, 2, 0, "Rates", "A", "R");
            WriteAdded(p, 4, 1, "Deposits", "A1", "R\\A");
            // X names a parent that does not exist. The load is still expected to succeed, so one
            // stray item does not cost the others.
            WriteAdded(p, 5, 0, "Lost", "X", "R\\Nowhere");
            p.WriteInt(kTreeEnd);
        }));
    }

    TreeField* tree;
};

TEST_F(TreeNetworkPeerTest, ARootAndItemsUnderPathsBuildTheTree) {
    ASSERT_TRUE(LoadChain());
    const TreeFieldItem* root = tree->GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text, "Markets");
    EXPECT_EQ(root->imageIndex, 3);
    EXPECT_EQ(root->index, 1);
    const TreeFieldItem* a1 = tree->FindItemByPath("R\\A\\A1");
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->text, "Deposits");
    EXPECT_EQ(a1->index, 4);
    EXPECT_EQ(a1->changeFlags, 0u);
    // The item without its parent was dropped.
    EXPECT_EQ(tree->FindItemByPath("R\\X"), nullptr);
    // The root has a single child, so X was not hung directly under the root in place of its
    // missing parent.
    EXPECT_EQ(root->firstChild->nextSibling, nullptr);
    // Nothing received goes back.
    EXPECT_TRUE(tree->GetChangeFlags().IsEmpty());
    EXPECT_TRUE(tree->GetChangedItems().empty());
}

// A tree's groups are decoded whole before the tree takes any: an item whose text is a number
// refuses the block, and the root read before it is not set.
TEST_F(TreeNetworkPeerTest, AnItemOfTheWrongTypeLeavesTheTreeAsItWas) {
    EXPECT_FALSE(Load(RecordStream(kTreeId, {TreeField::F_ROOT, TreeField::F_ADDED}, [](MemberwisePack& p) {
        WriteRoot(p);
        p.WriteInt(2);
        p.WriteInt(0);
        // A double stands where the item's text belongs. The values around it are of the right
        // types, so this one has to cause the refusal.
        p.WriteDouble(1.5);
        p.WriteLongString("A");
        p.WriteLongString("R");
        p.WriteInt(kTreeEnd);
    })));
    EXPECT_EQ(tree->GetRootItem(), nullptr);
    EXPECT_TRUE(peers->FaultAppliedNothing());
}

TEST_F(TreeNetworkPeerTest, ItemChangesAndTheSelectionAreApplied) {
    ASSERT_TRUE(LoadChain());
    ASSERT_TRUE(Load(RecordStream(kTreeId, {TreeField::F_SELECTION, TreeField::F_ITEMCHANGES}, [](MemberwisePack& p) {
        // The selection comes first, as a bare path. An item change then starts with its flags and
        // the item's current path, and kModified adds index, image, text and name, which the
        // kExpanded entry does without.
        p.WriteLongString("R\\A");
        p.WriteInt(TreeFieldItem::kExpanded);
        p.WriteLongString("R\\A");
        p.WriteInt(TreeFieldItem::kModified);
        p.WriteLongString("R\\A\\A1");
        p.WriteInt(7);
        p.WriteInt(2);
        p.WriteLongString("Loans");
        p.WriteLongString("L1");
        // R\Gone matches no item, yet its four values still have to be read to reach the end mark,
        // and the load succeeds without it.
        p.WriteInt(TreeFieldItem::kModified);
        p.WriteLongString("R\\Gone");
        p.WriteInt(0);
        p.WriteInt(0);
        p.WriteLongString("");
        p.WriteLongString("");
        p.WriteInt(kTreeEnd);
    })));
    EXPECT_EQ(tree->GetSelectedItem(), tree->FindItemByPath("R\\A"));
    // The change addressed the item by its old name A1 and gave L1 as the new one, so from here on
    // it is found under the new path.
    const TreeFieldItem* renamed = tree->FindItemByPath("R\\A\\L1");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->text, "Loans");
    EXPECT_EQ(renamed->changeFlags, 0u);
    EXPECT_EQ(tree->FindItemByPath("R\\A")->changeFlags, 0u);
    // The next store has no item changes to send.
    tree->GetChangeFlags().Set(TreeField::F_ITEMCHANGES);
    // The flag was set by hand, so the group is written, but it holds just the end mark: applying
    // received changes left no item waiting to be sent.
    EXPECT_EQ(Store({TreeField::F_ITEMCHANGES}),
              RecordStream(kTreeId, {TreeField::F_ITEMCHANGES}, [](MemberwisePack& p) { p.WriteInt(kTreeEnd); }));
}

TEST_F(TreeNetworkPeerTest, AnEmptyTreeWritesTheEndMarks) {
    tree->GetChangeFlags().Set(TreeField::F_ROOT).Set(TreeField::F_ICONS).Set(TreeField::F_SELECTION);
    EXPECT_EQ(Store({TreeField::F_ROOT, TreeField::F_SELECTION, TreeField::F_ICONS}),
              RecordStream(kTreeId, {TreeField::F_ROOT, TreeField::F_SELECTION, TreeField::F_ICONS},
                           [](MemberwisePack& p) {
                               // These are, in order, no root, no selection and no icons. The
                               // selection is a single path without an end mark, so an empty
                               // string stands for none.
                               p.WriteInt(kTreeEnd);
                               p.WriteLongString("");
                               p.WriteInt(kTreeEnd);
                           }));
}

TEST_F(TreeNetworkPeerTest, LocalChangesAreWrittenOnceInTheirOrder) {
    ASSERT_TRUE(LoadChain());
    TreeFieldItem* a = tree->FindItemByPath("R\\A");
    // B is handed over to the tree and goes out in the added group alone; being new, it gets no
    // entry among the item changes.
    auto item = std::make_unique<TreeFieldItem>();
    item->name = "B";
    item->text = "Bonds";
    item->index = 6;
    tree->AddItemTo(std::move(item), a);
    // UpdateItem queues A as modified and the notification makes it the selected item, so its path
    // appears in both of those groups.
    tree->UpdateItem(a);
    tree->OnTreeNotify(*a, 1002);
    tree->SetImages({201, 202});
    const Bytes expected = RecordStream(
        kTreeId, {TreeField::F_ADDED, TreeField::F_SELECTION, TreeField::F_ITEMCHANGES, TreeField::F_ICONS},
        [](MemberwisePack& p) {
            WriteAdded(p, 6, 0, "Bonds", "B", "R\\A");
            p.WriteInt(kTreeEnd);
            p.WriteLongString("R\\A");
            p.WriteInt(TreeFieldItem::kModified);
            p.WriteLongString("R\\A");
            p.WriteInt(2);
            p.WriteInt(0);
            p.WriteLongString("Rates");
            p.WriteLongString("A");
            p.WriteInt(kTreeEnd);
            p.WriteInt(2);
            p.WriteInt(201);
            p.WriteInt(202);
        });
    // With changes only, a group goes out when something in it has changed. The second store
    // therefore finds nothing, returns false and writes just the two bytes that close a stream.
    peers->SetStoreChangesOnly(true);
    EXPECT_EQ(Store({TreeField::F_ADDED, TreeField::F_SELECTION, TreeField::F_ITEMCHANGES, TreeField::F_ICONS}),
              expected);
    EXPECT_TRUE(tree->GetChangedItems().empty());
    // Nothing is left to send.
    BufferStream out(0, true);
    EXPECT_FALSE(peers->StoreAll(&out, nullptr));
    EXPECT_EQ(BytesOf(out), Bytes({0xF8, 0xFF}));
}

TEST_F(TreeNetworkPeerTest, IconsAreReadAndACountBeyondTheBytesIsRefused) {
    ASSERT_TRUE(Load(RecordStream(kTreeId, {TreeField::F_ICONS}, [](MemberwisePack& p) {
        p.WriteInt(2);
        p.WriteInt(11);
        p.WriteInt(12);
    })));
    EXPECT_EQ(tree->GetImages(), (std::vector<int32_t>{11, 12}));
    // No bytes follow the count, so 2^30 icons cannot be there, and -5 is no count at all. Both
    // are refused before the images are touched, which is why 11 and 12 remain.
    EXPECT_FALSE(Load(RecordStream(kTreeId, {TreeField::F_ICONS}, [](MemberwisePack& p) { p.WriteInt(1 << 30); })));
    EXPECT_FALSE(Load(RecordStream(kTreeId, {TreeField::F_ICONS}, [](MemberwisePack& p) { p.WriteInt(-5); })));
    EXPECT_EQ(tree->GetImages(), (std::vector<int32_t>{11, 12}));
}

// A tree group the record carries but the load does not ask for, as when the screen's view actions
// take it out of the tree's mask, is taken all the same.
struct UnaskedTreeGroup {
    const char* name;
    int bit;
    // Written in this order, numbers with WriteInt and strings with WriteLongString, so the type
    // held by a value decides how it is packed.
    std::vector<std::variant<int32_t, std::string>> values;
    // Reads one result out of the loaded tree as text, which then has to equal seen.
    std::function<std::string(const TreeField&)> look;
    std::string seen;
};

// GoogleTest finds this function through the argument's type and uses it to describe the parameter
// in its messages; without it, the object's raw bytes would be printed.
void PrintTo(const UnaskedTreeGroup& group, std::ostream* out) {
    *out << group.name;
}

// A missing item gives an empty string, so a group that was not applied shows up as a failed
// comparison and not as a null dereference.
std::string TextAt(const TreeField& tree, const char* path) {
    const TreeFieldItem* item = tree.FindItemByPath(path);
    return item ? item->text : std::string();
}

// The cases run on the chain R, A, A1. The root case replaces it with a root named B, while others
// refer to its paths: A1 turns into L1, and selecting R\A shows that item's text, Rates.
const UnaskedTreeGroup kUnaskedTreeGroups[] = {
    {"Root", TreeField::F_ROOT,
     {3, std::string("Bonds"), std::string("B"), 1},
     [](const TreeField& t) { return TextAt(t, "B"); }, "Bonds"},
    {"AddedItems", TreeField::F_ADDED,
     {2, 0, std::string("Swaps"), std::string("S"), std::string("R"), kTreeEnd},
     [](const TreeField& t) { return TextAt(t, "R\\S"); }, "Swaps"},
    {"Selection", TreeField::F_SELECTION,
     {std::string("R\\A")},
     [](const TreeField& t) { return t.GetSelectedItem() ? t.GetSelectedItem()->text : std::string(); }, "Rates"},
    {"ItemChanges", TreeField::F_ITEMCHANGES,
     {static_cast<int32_t>(TreeFieldItem::kModified), std::string("R\\A\\A1"), 7, 2, std::string("Loans"),
      std::string("L1"), kTreeEnd},
     [](const TreeField& t) { return TextAt(t, "R\\A\\L1"); }, "Loans"},
    {"Icons", TreeField::F_ICONS,
     {2, 101, 102},
     [](const TreeField& t) { return std::to_string(t.GetImages().size()); }, "2"},
};

class TreeUnaskedGroupTest : public TreeNetworkPeerTest, public ::testing::WithParamInterface<UnaskedTreeGroup> {};

TEST_P(TreeUnaskedGroupTest, IsAppliedAllTheSame) {
    const UnaskedTreeGroup& group = GetParam();
    ASSERT_TRUE(LoadChain());
    // The bit is dropped after the chain has loaded, so the first load runs as usual and the group
    // is unasked for in the second one alone.
    peers->FindPeer(kTreeId)->GetMask().Reset(group.bit);
    ASSERT_TRUE(Load(RecordStream(kTreeId, {group.bit}, [&group](MemberwisePack& p) {
        for (const auto& value : group.values) {
            if (const auto* number = std::get_if<int32_t>(&value))
                p.WriteInt(*number);
            else
                p.WriteLongString(std::get<std::string>(value));
        }
    })));
    EXPECT_EQ(group.look(*tree), group.seen);
    // Nothing received goes back to the server.
    EXPECT_TRUE(tree->GetChangeFlags().IsEmpty());
    EXPECT_TRUE(tree->GetChangedItems().empty());
}

// The group's name becomes the last part of the test's name, so it has to be unique and made up of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(TreeNetworkPeerTest, TreeUnaskedGroupTest, ::testing::ValuesIn(kUnaskedTreeGroups),
                         [](const ::testing::TestParamInfo<UnaskedTreeGroup>& info) { return info.param.name; });

TEST(TreePropertyPeerTest, ColoursAreChoicesOrNumbers) {
    TreeField tree(1, nullptr, FT_TREECTRL);
    TreeFieldPropertyPeer peer(&tree);
    for (const char* gone : {"Alignment", "Tool Tip", "Paint Frame", "Title", "Blink Interval"})
        EXPECT_EQ(peer.FindPropertyByName(gone), -1) << gone;
    const int fore = peer.FindPropertyByName("Fore Color");
    ASSERT_GE(fore, 0);
    EXPECT_TRUE(peer.SetPropertyText(fore, "12"));
    EXPECT_EQ(tree.GetForeColor(), 12);
    // Text that is neither a choice nor a number still reports success and leaves the colour at
    // 12, so the return value does not tell whether the colour changed.
    EXPECT_TRUE(peer.SetPropertyText(fore, "not a colour"));
    EXPECT_EQ(tree.GetForeColor(), 12);
}

} // namespace
} // namespace TheTovrik
