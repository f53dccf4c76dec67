/*
 * Tests the two-way traffic between a FieldList and a KQInterface, the property table that
 * describes a screen. InterfaceIOPeerCreator makes a peer list over a field list; BuildInterface
 * lays out the elements with their type and order, StoreAllTo writes field values as properties,
 * and LoadAllFrom reads them back. Values are measured against a prototype field: an ordinary
 * store leaves out what equals it, and a full load resets absent properties to it. The later tests
 * run the same steps through streams and through the creator's combined calls, which must leave
 * the peer list's switches as they found them. Each test builds its own lists, and the field list
 * is declared before the peers made from it.
 */
#include "PeerTestSupport.h"
#include "interface/InterfaceDefinition.h"
#include "interface/KQInterface.h"
#include "lists/StringMapping.h"
#include "peers/BaseFieldInterfaceIOPeer.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::AddCaption;

// The kind given to the screens built here and the one BuildInterface is expected to produce.
// BuildImage accepts 2 and 4 but refuses 1, so another value could turn built lists into null.
constexpr int32_t kInterfaceScreenKind = 2;

// NextProperty returns the id under the cursor and advances the cursor through the pointer, so the
// loop ends when the cursor turns false. The set lets a test compare the exact properties of an
// element without depending on their order.
std::set<int32_t> InterfacePropertiesOf(const KQInterface& iface, int32_t element) {
    std::set<int32_t> ids;
    KQInterface::PropertyCursor cursor = iface.GetFirstProperty(element);
    while (cursor)
        ids.insert(iface.NextProperty(&cursor));
    return ids;
}

// Keeps the list's own order, which is what the ordering tests check. The root is not among the
// counted fields, so id 0 does not appear.
std::vector<int32_t> IdsOf(const FieldList& list) {
    std::vector<int32_t> ids;
    for (int i = 0; i < list.GetFieldCount(); ++i)
        ids.push_back(list.GetFieldAt(i)->GetId());
    return ids;
}

// A screen interface with the root element and the given elements, each of type caption.
std::unique_ptr<KQInterface> MakeScreen(int32_t number, const std::vector<int32_t>& elements) {
    auto iface = std::make_unique<KQInterface>(kInterfaceScreenKind, number);
    iface->AddField(0);
    iface->SetInt(0, 0, FT_LISTROOT);
    for (const int32_t id : elements) {
        iface->AddField(id);
        // Property 0 is the element's type. BuildImage skips an element that has none, so without
        // this line the elements would yield no fields.
        iface->SetInt(id, 0, FT_CAPTION);
    }
    return iface;
}

// A caption equal to the base prototype in every base group.
BaseField* AddPrototypeCaption(FieldList& list, int32_t id) {
    BaseField* field = AddCaption(list, id);
    field->SetRect(0, 0, 0, 0);
    // Cleared last, because setting the rectangle or creating the caption may raise change flags.
    // Callers get a field that counts as unchanged.
    field->GetChangeFlags().Clear();
    return field;
}

TEST(InterfacePeerTest, BuildImageOrdersFieldsByTheirOrderProperty) {
    std::unique_ptr<KQInterface> iface = MakeScreen(12, {5, 7, 9});
    // Property 24 is the sort key. Element 9 has 10, element 5 has 20 and element 7 has none,
    // which puts it last, so the list reads 9, 5, 7 although the elements were added as 5, 7, 9.
    iface->SetInt(5, 24, 20);
    iface->SetInt(9, 24, 10);
    iface->SetInt(5, 1, 33);
    iface->SetString(7, 8000, "Seven");
    // Without a type, and with a type the factory does not make: both skipped.
    iface->AddField(11);
    iface->SetInt(11, 1, 4);
    iface->AddField(13);
    iface->SetInt(13, 0, 99);

    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldList> list = creator.BuildImage(iface.get(), false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetListId(), 12);
    EXPECT_EQ(IdsOf(*list), (std::vector<int32_t>{9, 5, 7}));
    EXPECT_EQ(list->FindField(5)->GetLeft(), 33);
    EXPECT_EQ(list->FindField(7)->GetTitle(), "Seven");
    // A freshly built image counts as unchanged. Otherwise a store that sends only changes would
    // take the loaded values for edits.
    EXPECT_TRUE(list->FindField(7)->GetChangeFlags().IsEmpty());
    EXPECT_TRUE(list->GetRootField().GetChangeFlags().IsEmpty());
}

TEST(InterfacePeerTest, EqualOrdersKeepTheInterfaceOrder) {
    std::unique_ptr<KQInterface> iface = MakeScreen(1, {3, 4, 8});
    for (const int32_t id : {3, 4, 8})
        iface->SetInt(id, 24, 5);
    // Replaces the 5 given in the loop. Element 8 moves to the front with key 1, while 3 and 4 tie
    // at 5 and must stay in the order they were added, so the sort has to be stable.
    iface->SetInt(8, 24, 1);
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldList> list = creator.BuildImage(iface.get(), false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(IdsOf(*list), (std::vector<int32_t>{8, 3, 4}));
}

TEST(InterfacePeerTest, BuildImageRefusesOtherKinds) {
    KQInterface general(1, 3);
    general.AddField(2);
    general.SetInt(2, 0, FT_CAPTION);
    InterfaceIOPeerCreator creator;
    // Refusal is a null list, not an empty one, even though element 2 is a valid caption.
    EXPECT_EQ(creator.BuildImage(&general, false), nullptr);
    // Kind 4 is accepted as well. No root element is added here, so BuildImage must manage without
    // one.
    KQInterface extended(4, 3);
    extended.AddField(2);
    extended.SetInt(2, 0, FT_CAPTION);
    std::unique_ptr<FieldList> list = creator.BuildImage(&extended, false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFieldCount(), 1);
}

TEST(InterfacePeerTest, AnAbsentPropertyTakesThePrototypeUnlessLoadingPartially) {
    FieldList list(1);
    BaseField* field = AddCaption(list, 5);
    field->SetTitle("Before");
    field->SetLeft(40);
    std::unique_ptr<KQInterface> iface = MakeScreen(1, {5});
    // Property 2 is the top position. The title and the left position are absent, and the two
    // loads below differ in how they treat that.
    iface->SetInt(5, 2, 17);

    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    // The partial load has to come first: it leaves absent properties alone, so "Before" and 40
    // survive. After a full load both would already be reset and the test would show nothing.
    peers->SetPartialLoad(true);
    EXPECT_TRUE(peers->LoadAllFrom(iface.get(), nullptr));
    EXPECT_EQ(field->GetTitle(), "Before");
    EXPECT_EQ(field->GetLeft(), 40);
    EXPECT_EQ(field->GetTop(), 17);

    peers->SetPartialLoad(false);
    EXPECT_TRUE(peers->LoadAllFrom(iface.get(), nullptr));
    EXPECT_EQ(field->GetTitle(), "");
    EXPECT_EQ(field->GetLeft(), 0);
    EXPECT_EQ(field->GetTop(), 17);
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    // The interface belongs to the caller, who may destroy it after the load, so the peer list
    // must not keep a pointer to it.
    EXPECT_EQ(peers->GetCurrentInterface(), nullptr);
}

TEST(InterfacePeerTest, ABoolPropertyOfTwoSetsTheFlag) {
    FieldList list(1);
    BaseField* field = AddCaption(list, 5);
    field->SetEnabled(false);
    field->SetVisible(false);
    std::unique_ptr<KQInterface> iface = MakeScreen(1, {5});
    // A bool property is not limited to 0 and 1. Both flags start cleared, and a load that
    // compared with 1 would leave the one given 2 switched off.
    iface->SetInt(5, 9, 2);
    iface->SetInt(5, 8, 1);
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    EXPECT_TRUE(peers->LoadAllFrom(iface.get(), nullptr));
    EXPECT_TRUE(field->IsEnabled());
    EXPECT_TRUE(field->IsVisible());
}

TEST(InterfacePeerTest, AFieldLoadedFromAnEmptyElementEqualsThePrototype) {
    FieldList list(1);
    BaseField* field = AddCaption(list, 5);
    // These values move the field away from the prototype. Without them the comparisons below
    // could hold even if the load did nothing.
    field->SetTitle("x");
    field->SetFontStyle(9);
    field->SetForeColor(3);
    field->SetManual(BaseField::kManualLocal);
    std::unique_ptr<KQInterface> iface = MakeScreen(1, {5});
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    EXPECT_TRUE(peers->LoadAllFrom(iface.get(), nullptr));

    // A second peer on the same field, outside any list. It serves only to reach the prototype and
    // neither loads nor stores.
    BaseFieldInterfaceIOPeer probe(field);
    const BaseField& prototype = probe.GetPrototypeField();
    EXPECT_EQ(field->GetRect(), prototype.GetRect());
    EXPECT_EQ(field->GetTitle(), prototype.GetTitle());
    EXPECT_EQ(field->GetFontStyle(), prototype.GetFontStyle());
    EXPECT_EQ(field->GetForeColor(), prototype.GetForeColor());
    EXPECT_EQ(field->GetManual(), prototype.GetManual());
    EXPECT_EQ(field->IsEnabled(), prototype.IsEnabled());
}

TEST(InterfacePeerTest, StoreWritesOnlyWhatDiffersFromThePrototype) {
    FieldList list(4);
    BaseField* field = AddPrototypeCaption(list, 5);
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    // Just the type and the order key remain, because every other group equals the prototype. The
    // first field in the list gets the key 10.
    EXPECT_EQ(InterfacePropertiesOf(*iface, 5), (std::set<int32_t>{0, 24}));
    EXPECT_EQ(iface->GetNumber(), 4);
    EXPECT_EQ(iface->GetDefinition()->GetKind(), kInterfaceScreenKind);
    EXPECT_EQ(iface->GetIntOr(0, 0, -1), FT_LISTROOT);
    EXPECT_EQ(iface->GetIntOr(5, 24, -1), 10);

    field->SetLeft(5);
    field->SetTitle("Rate");
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    EXPECT_EQ(InterfacePropertiesOf(*iface, 5), (std::set<int32_t>{0, 1, 24, 8000}));
    EXPECT_EQ(iface->GetIntOr(5, 1, -1), 5);

    // Returning to the prototype value must remove property 1, not merely skip writing it. The
    // interface is the one stored to before, so a skipped write would leave the stale 5 behind and
    // a later load would bring it back.
    field->SetLeft(0);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    EXPECT_EQ(InterfacePropertiesOf(*iface, 5), (std::set<int32_t>{0, 24, 8000}));
}

TEST(InterfacePeerTest, StoreAllPropertiesWritesEveryGroupAndNoMappings) {
    FieldList list(4);
    AddPrototypeCaption(list, 5);
    list.GetStringMappings().SetText(5, "A|B");
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    peers->SetStoreAllProperties(true);
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    // Property 8003, the string mapping, is missing although field 5 has a mapping, because a
    // store of all properties leaves mappings out. 22 and 8001 are missing too, since the base
    // peer does not handle them.
    const std::set<int32_t> expected = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,   14,   15,
                                        16, 17, 18, 19, 20, 21, 24, 44, 45, 46, 48, 50, 51, 8000, 8002, 8005};
    EXPECT_EQ(InterfacePropertiesOf(*iface, 5), expected);

    peers->SetStoreAllProperties(false);
    // A second interface keeps the result independent of what the first store left behind. The
    // ordinary store does write the mapping.
    std::unique_ptr<KQInterface> minimal = peers->BuildInterface(false);
    ASSERT_TRUE(peers->StoreAllTo(minimal.get(), nullptr));
    EXPECT_TRUE(minimal->HasProperty(5, 8003));
}

TEST(InterfacePeerTest, ClassBitsPassThroughTheBasePeerUntouched) {
    FieldList list(4);
    AddPrototypeCaption(list, 5);
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
    // Value and class data of other classes: the base peer neither reads, writes nor removes them.
    iface->SetString(5, 8001, "value");
    iface->SetInt(5, 22, 7);
    // Storing everything is the hardest case for this rule. If the store emptied the element
    // before writing, 7 and "value" would be lost, as the base peer cannot write them again.
    peers->SetStoreAllProperties(true);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    EXPECT_STREQ(iface->GetStringOr(5, 8001, ""), "value");
    EXPECT_EQ(iface->GetIntOr(5, 22, -1), 7);
}

TEST(InterfacePeerTest, StringsCompareWithLetterCase) {
    FieldList list(4);
    BaseField* field = AddPrototypeCaption(list, 5);
    field->SetFontName("");
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
    field->SetToolTip("tip");
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    EXPECT_STREQ(iface->GetStringOr(5, 8005, ""), "tip");
    // Only the case of one letter changes. A comparison that ignored case would see no difference
    // and leave the old "tip" in the interface.
    field->SetToolTip("Tip");
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    EXPECT_STREQ(iface->GetStringOr(5, 8005, ""), "Tip");
}

TEST(InterfacePeerTest, OnlyMaskedPeersSkipsClearedMasksButCountsTheirPlaces) {
    FieldList list(4);
    for (const int32_t id : {5, 6, 7})
        AddCaption(list, id);
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, true);
    // An empty mask takes field 6 out of the interface, because BuildInterface is called with true
    // below.
    peers->FindPeer(6)->SetMask(FieldFlags());
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(true);
    EXPECT_TRUE(iface->HasField(5));
    EXPECT_FALSE(iface->HasField(6));
    // Keys go up in tens by place in the list. The skipped field 6 still uses up 20, so field 7
    // gets 30, not 20. Nothing has been stored yet, so the key comes from BuildInterface.
    EXPECT_EQ(iface->GetIntOr(7, 24, -1), 30);
}

TEST(InterfacePeerTest, RefreshCopiesFromTheSourceListAndResetsMissingFields) {
    FieldList source(2);
    BaseField* sourceField = AddCaption(source, 5);
    sourceField->SetTitle("Source");
    sourceField->SetLeft(70);
    source.GetRootField().SetTitle("Root title");
    source.GetStringMappings().SetText(5, "X|Y");

    FieldList target(2);
    BaseField* field = AddCaption(target, 5);
    // Field 6 has no counterpart in the source. The refresh treats that like absent properties in
    // a full load and resets its title instead of leaving "Gone".
    BaseField* missing = AddCaption(target, 6);
    missing->SetTitle("Gone");
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&target, false);
    EXPECT_TRUE(peers->LoadAllFromFieldList(&source, nullptr));
    EXPECT_EQ(field->GetTitle(), "Source");
    EXPECT_EQ(field->GetLeft(), 70);
    EXPECT_EQ(missing->GetTitle(), "");
    // The refresh covers more than the plain fields: the root's title and the string mappings are
    // carried over too.
    EXPECT_EQ(target.GetRootField().GetTitle(), "Root title");
    ASSERT_NE(target.GetStringMappings().Lookup(5), nullptr);
    // The source list is borrowed for the refresh and must not be remembered afterwards, since its
    // owner may destroy it.
    EXPECT_EQ(peers->GetSourceFieldList(), nullptr);
}

TEST(InterfacePeerTest, PrivateMappingsLeaveTheFieldListsMappingsAlone) {
    FieldList list(1);
    AddCaption(list, 5);
    std::unique_ptr<KQInterface> iface = MakeScreen(1, {5});
    iface->SetString(5, 8003, "One|Two");
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    // With private mappings on, loading property 8003 must not change the list's own mappings, and
    // the peer list's table must be empty once the load is done.
    peers->SetPrivateMappings(true);
    EXPECT_TRUE(peers->LoadAllFrom(iface.get(), nullptr));
    EXPECT_EQ(list.GetStringMappings().Lookup(5), nullptr);
    EXPECT_EQ(peers->GetOwnStringMappings().GetCount(), 0);
    // Same interface and same peers again, so only the switch can explain why the mapping now
    // reaches the list.
    peers->SetPrivateMappings(false);
    EXPECT_TRUE(peers->LoadAllFrom(iface.get(), nullptr));
    EXPECT_NE(list.GetStringMappings().Lookup(5), nullptr);
}

TEST(InterfacePeerTest, SaveImageAndLoadAllRoundTripThroughAStream) {
    FieldList list(9);
    BaseField* field = AddCaption(list, 5);
    field->SetTitle("Saved");
    field->SetRect(10, 20, 30, 40);
    InterfaceIOPeerCreator creator;
    BufferStream stream(0, true);
    ASSERT_TRUE(creator.SaveImage(&stream, &list));

    FieldList copy(9);
    // The receiving list needs its own field 5 before the peers are created, because they are made
    // from the fields the list has at that moment.
    BaseField* loaded = AddCaption(copy, 5);
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&copy, false);
    // Saving left the position at the end of the stream, so it has to go back to the start before
    // loading.
    stream.Seek(0);
    ASSERT_TRUE(peers->LoadAll(&stream, nullptr));
    EXPECT_EQ(loaded->GetTitle(), "Saved");
    EXPECT_EQ(loaded->GetRect(), field->GetRect());

    BufferStream written(0, true);
    ASSERT_TRUE(peers->StoreAll(&written, nullptr));
    written.Seek(0);
    // Reading into a bare interface checks what StoreAll wrote without going through a peer.
    KQInterface reread(1, 0);
    ASSERT_TRUE(reread.LoadFromStream(&written));
    EXPECT_STREQ(reread.GetStringOr(5, 8000, ""), "Saved");
}

TEST(InterfacePeerTest, AStreamWithoutAnInterfaceTouchesNoField) {
    FieldList list(1);
    BaseField* field = AddCaption(list, 5);
    field->SetTitle("Kept");
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    testing::ByteStream garbage({1, 2, 3, 4, 5});
    // A full load resets absent properties, so an unreadable stream must not pass for an empty
    // interface: that would wipe "Kept". The load has to stop before any peer runs.
    EXPECT_FALSE(peers->LoadAll(&garbage, nullptr));
    EXPECT_EQ(field->GetTitle(), "Kept");
}

TEST(InterfacePeerTest, APeerOutsideAnInterfaceListFails) {
    FieldList list(1);
    BaseField* field = AddCaption(list, 5);
    // The peer has no owner list to supply an interface or a source list, so all three calls must
    // report failure instead of reaching for one.
    BaseFieldInterfaceIOPeer peer(field);
    EXPECT_FALSE(peer.Load());
    EXPECT_FALSE(peer.Store());
    EXPECT_FALSE(peer.Refresh());
}

TEST(InterfacePeerTest, OpenImageFromInterfaceWritesOnlyWhatTheDefinitionChanges) {
    FieldList list(3);
    BaseField* same = AddPrototypeCaption(list, 5);
    BaseField* moved = AddPrototypeCaption(list, 6);
    same->SetTitle("Same");
    std::unique_ptr<KQInterface> definition = MakeScreen(3, {5, 6});
    definition->SetString(5, 8000, "Same");
    definition->SetString(6, 8000, "");
    // The one real difference between definition and list: left is 44 here and 0 in the field. The
    // titles agree for both fields.
    definition->SetInt(6, 1, 44);

    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    BufferStream target(0, true);
    ASSERT_TRUE(creator.OpenImageFromInterface(&list, definition.get(), &target, peers.get()));
    // The list holds the current values and must keep them. Taking over the definition's 44 would
    // lose the user's state.
    EXPECT_EQ(moved->GetLeft(), 0);
    EXPECT_FALSE(peers->StoresAllProperties());
    EXPECT_FALSE(peers->IsFullImage());
    EXPECT_TRUE(same->GetChangeFlags().IsEmpty());

    target.Seek(0);
    KQInterface changes(1, 0);
    ASSERT_TRUE(changes.LoadFromStream(&target));
    EXPECT_FALSE(changes.HasProperty(5, 8000));
    EXPECT_FALSE(changes.HasProperty(5, 1));
    EXPECT_FALSE(changes.HasProperty(6, 8000));
    // A left of 0 equals the prototype, so an ordinary store would omit it. It is written here
    // because the definition says 44; without it, an image rebuilt from the definition would place
    // the field at 44.
    EXPECT_EQ(changes.GetIntOr(6, 1, -1), 0);
}

TEST(InterfacePeerTest, LoadImageFromInterfaceThenRestoresTheSecondListPartially) {
    FieldList list(3);
    BaseField* field = AddCaption(list, 5);
    std::unique_ptr<KQInterface> definition = MakeScreen(3, {5});
    definition->SetString(5, 8000, "Defined");
    definition->SetInt(5, 1, 12);

    // The second list restores the image's current values: here only the left position.
    KQInterface current(kInterfaceScreenKind, 3);
    current.AddField(5);
    current.SetInt(5, 1, 99);
    BufferStream source(0, true);
    ASSERT_TRUE(current.SaveToStream(&source, -1));
    source.Seek(0);

    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> second = creator.CreateInterfacePeerList(&list, true);
    // The saved state has no title, so loading it in full would reset "Defined" to the prototype.
    // The call must load this list partially even though the switch is off, and turn it off again
    // afterwards.
    second->SetPartialLoad(false);
    EXPECT_TRUE(creator.LoadImageFromInterface(&list, definition.get(), &source, second.get(), nullptr));
    EXPECT_EQ(field->GetTitle(), "Defined");
    // The definition gives 12 and the saved state 99. The saved state has to be loaded second to
    // win.
    EXPECT_EQ(field->GetLeft(), 99);
    EXPECT_FALSE(second->IsPartialLoad());
    EXPECT_FALSE(second->IsFullImage());
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
}

TEST(InterfacePeerTest, LoadImageWithPeerListTakesTheDefinitionFromACachedList) {
    FieldList cached(3);
    AddCaption(cached, 5)->SetTitle("Cached");
    FieldList list(3);
    BaseField* field = AddCaption(list, 5);

    auto network = std::make_unique<FieldNetworkIOPeerList>(&list);
    NetworkIOPeerCreator().PopulatePeerList(&list, network.get());
    // The stream holds only the end mark and so brings no record. The title can come from nowhere
    // but the cached list.
    testing::ByteStream source({0xF8, 0xFF});
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    // Switched on beforehand so the check after the call can tell a restored switch from one that
    // was simply turned off.
    peers->SetPartialLoad(true);
    EXPECT_TRUE(creator.LoadImageWithPeerList(&list, &cached, &source, network.get(), peers.get()));
    EXPECT_EQ(field->GetTitle(), "Cached");
    EXPECT_TRUE(peers->IsPartialLoad());
    EXPECT_FALSE(network->IsFullImage());
}

TEST(InterfacePeerTest, OnlyTheInterfaceCreatorSavesImages) {
    FieldList list(1);
    BufferStream stream(0, true);
    // The refusal has to come back as false. The interface creator then succeeds on the same
    // stream, even with a list that has no fields besides its root.
    EXPECT_FALSE(NetworkIOPeerCreator().SaveImage(&stream, &list));
    EXPECT_TRUE(InterfaceIOPeerCreator().SaveImage(&stream, &list));
}

} // namespace
} // namespace TheTovrik
