/*
 * Checks how the button, currency, curve and dynamic list fields move between a field list and a
 * KQInterface, mostly by property number. Screen and AddElement describe a screen by hand, Load
 * applies it to the fixture's list, and Store writes that list into a new interface for
 * inspection. Some tests let BuildImage create the fields instead, and some also read and set
 * values through the property peer. The fixture's list is shared by the steps of one test, so each
 * step starts from what the previous one left.
 */
#include "PeerTestSupport.h"
#include "fields/CurrencyField.h"
#include "fields/CurveField.h"
#include "fields/DoubleButtonField.h"
#include "fields/DynamicListField.h"
#include "fields/DynamicPopupButtonField.h"
#include "fields/FieldList.h"
#include "fields/PopupButtonField.h"
#include "fields/URLButtonField.h"
#include "interface/KQInterface.h"
#include "lists/StringMapping.h"
#include "lists/StringMappingRegistry.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldPropertyLists.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "util/BufferStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::BytesOf;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kProgramScreenKind = 2;
constexpr int32_t kProgramListId = 9;

class ProgramFieldPeerTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so that the property lists are registered by
    // the time any test creates a property peer.
    static void SetUpTestSuite() { FieldPropertyLists::RegisterResource(); }
    // Dynamic lists live in a static registry, not in the fixture. Without clearing it, the texts
    // that one test gives list 42 would still be there in the next.
    ~ProgramFieldPeerTest() override { DynamicListField::ClearRegistry(); }

    void Load(KQInterface& iface, bool partial) {
        // The peers are created afresh for each load from the fields then in the list, so a test
        // may add fields between calls.
        std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
        peers->SetPartialLoad(partial);
        // ASSERT_TRUE leaves only this helper when it fails; the calling test goes on.
        ASSERT_TRUE(peers->LoadAllFrom(&iface, nullptr));
    }
    // BuildInterface makes the elements first and StoreAllTo then fills in their properties. With
    // storeAll false, values at their defaults may be left out, which the tests use to tell "not
    // set" from "set".
    std::unique_ptr<KQInterface> Store(bool storeAll = false) {
        std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
        peers->SetStoreAllProperties(storeAll);
        std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
        // An ASSERT can't be used in a function that returns a value, so a failed store is
        // reported and the interface is returned all the same.
        EXPECT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
        return iface;
    }
    static KQInterface Screen() {
        KQInterface iface(kProgramScreenKind, kProgramListId);
        iface.AddField(0);
        iface.SetInt(0, 0, FT_LISTROOT);
        return iface;
    }
    static void AddElement(KQInterface& iface, int32_t id, int32_t type) {
        iface.AddField(id);
        iface.SetInt(id, 0, type);
    }

    FieldList list{kProgramListId};
    InterfaceIOPeerCreator creator;
};

// Elements are kept in id order, whatever order they were added in.
TEST_F(ProgramFieldPeerTest, APopupButtonGathersItsGroupInElementOrder) {
    KQInterface iface = Screen();
    // Property 47 names the group. Elements 130 and 120 belong to group 100 and 140 to group 200,
    // and they are added out of order on purpose. The button carries 100 too but isn't listed as
    // its own member, so the result is 120, 130.
    AddElement(iface, 130, FT_INTEGER);
    iface.SetInt(130, 47, 100);
    AddElement(iface, 100, FT_POPUPBUTTON);
    iface.SetInt(100, 47, 100);
    AddElement(iface, 120, FT_DATE);
    iface.SetInt(120, 47, 100);
    AddElement(iface, 140, FT_STRING);
    iface.SetInt(140, 47, 200);
    std::unique_ptr<FieldList> built = creator.BuildImage(&iface, false);
    ASSERT_NE(built, nullptr);
    auto* button = dynamic_cast<PopupButtonField*>(built->FindField(100));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->GetPopupFieldCount(), 2);
    EXPECT_EQ(button->GetPopupFieldId(0), 120);
    EXPECT_EQ(button->GetPopupFieldId(1), 130);

    // A partial load keeps the group; the button's own element never names property 47.
    auto* kept = new PopupButtonField(100, &list);
    // No element has the id 7, so the count stays 1 only if the partial load neither emptied the
    // group nor gathered 120 and 130 into it.
    kept->AddPopupFieldId(7);
    Load(iface, true);
    EXPECT_EQ(kept->GetPopupFieldCount(), 1);
    EXPECT_FALSE(Store()->HasProperty(100, 47));
}

TEST_F(ProgramFieldPeerTest, ACurrencyFieldNeverWritesOrReadsItsItems) {
    auto* field = new CurrencyField(5, &list);
    field->SetFormat(1);
    std::string markets;
    field->GetListText(markets);
    // Even when all properties are asked for, the items under 8003 stay out; the format under 11
    // is written.
    std::unique_ptr<KQInterface> stored = Store(true);
    EXPECT_FALSE(stored->HasProperty(5, 8003));
    EXPECT_EQ(stored->GetIntOr(5, 11, -1), 1);

    KQInterface iface = Screen();
    AddElement(iface, 5, FT_CURRENCY);
    // If the load took these items, the list text would no longer equal the one remembered before
    // the store.
    iface.SetString(5, 8003, "X|Y");
    Load(iface, true);
    std::string items;
    field->GetListText(items);
    EXPECT_EQ(items, markets);
}

TEST_F(ProgramFieldPeerTest, ACurveFieldStoresTheSharedListByNumber) {
    StringMappingRegistry::Global().SetAtNew(CurveField::kCurveMethodsList,
                                             std::make_unique<StringMapping>("Random=1|Strip|SwapB"));
    auto* field = new CurveField(5, &list);
    auto* other = new CurveField(6, &list);
    other->SetIntValue(3);
    std::unique_ptr<KQInterface> stored = Store();
    // The field writes a reference to the shared list, "#6", and not the three entries themselves.
    EXPECT_STREQ(stored->GetStringOr(5, 8003, ""), "#6");
    // Field 5 still has its default value and leaves property 22 out, while field 6 writes its 3.
    EXPECT_FALSE(stored->HasProperty(5, 22));
    EXPECT_EQ(stored->GetIntOr(6, 22, 0), 3);

    std::unique_ptr<BaseFieldPropertyPeer> peer = BaseFieldPropertyPeer::CreatePropertyPeer(field);
    const StringMapping* choices = peer->GetChoiceList(peer->FindPropertyByName("Value"));
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(choices->GetRowCount(), 3);
    EXPECT_EQ(peer->FindPropertyByName("List Data"), -1);
    // The registry is global and outlives the fixture, so the list is taken out again for the
    // tests that follow.
    StringMappingRegistry::Global().Remove(CurveField::kCurveMethodsList);
}

TEST_F(ProgramFieldPeerTest, ADoubleButtonStoresItsValueAgainstZero) {
    auto* field = new DoubleButtonField(5, &list);
    EXPECT_FALSE(Store()->HasProperty(5, 2000));
    field->SetDoubleValue(2.5);
    double value = 0.0;
    EXPECT_TRUE(Store()->GetDouble(5, 2000, &value));
    // Exact comparison works because 2.5 has an exact binary representation.
    EXPECT_EQ(value, 2.5);
}

TEST_F(ProgramFieldPeerTest, ADynamicPopupButtonReadsItsTargetOnlyOnAFullLoad) {
    auto* field = new DynamicPopupButtonField(5, &list);
    KQInterface iface = Screen();
    AddElement(iface, 5, FT_DYNAMICPOPUPBUTTON);
    iface.SetInt(5, 60, 300);
    Load(iface, true);
    // The partial load passes over property 60 although the element has it, so the target stays 0
    // until the full load brings 300.
    EXPECT_EQ(field->GetPopupButtonFieldId(), 0);
    Load(iface, false);
    EXPECT_EQ(field->GetPopupButtonFieldId(), 300);
    EXPECT_EQ(Store()->GetIntOr(5, 60, 0), 300);

    KQInterface bare = Screen();
    AddElement(bare, 5, FT_DYNAMICPOPUPBUTTON);
    // On a full load a missing property 60 resets the target from 300 to 0, and a target of 0 is
    // not stored.
    Load(bare, false);
    EXPECT_EQ(field->GetPopupButtonFieldId(), 0);
    EXPECT_FALSE(Store()->HasProperty(5, 60));

    // The arrow is a designer's setting only.
    std::unique_ptr<BaseFieldPropertyPeer> peer = BaseFieldPropertyPeer::CreatePropertyPeer(field);
    EXPECT_TRUE(peer->SetPropertyText(peer->FindPropertyByName("Paint Arrow"), "True"));
    EXPECT_TRUE(field->GetPaintArrow());
    std::string text;
    peer->GetPropertyText(peer->FindPropertyByName("Paint Arrow"), text);
    EXPECT_EQ(text, "True");
    EXPECT_FALSE(peer->SetPropertyText(peer->FindPropertyByName("Popup Button Field Id"), "x"));
    EXPECT_TRUE(peer->SetPropertyText(peer->FindPropertyByName("Popup Button Field Id"), "42"));
    EXPECT_EQ(field->GetPopupButtonFieldId(), 42);
    // Storing all properties gives the arrow every chance to be written; the rebuilt field still
    // has it off, though it was on in the stored one.
    std::unique_ptr<KQInterface> stored = Store(true);
    std::unique_ptr<FieldList> reloaded = creator.BuildImage(stored.get(), false);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FALSE(dynamic_cast<DynamicPopupButtonField&>(*reloaded->FindField(5)).GetPaintArrow());
}

TEST_F(ProgramFieldPeerTest, ADynamicListFieldKeepsItsListIdWhereTheFormatGoes) {
    auto* field = new DynamicListField(5, &list);
    KQInterface iface = Screen();
    AddElement(iface, 5, FT_DYNAMICLIST);
    iface.SetInt(5, 11, 42);
    Load(iface, false);
    EXPECT_EQ(field->GetListDataId(), 42);
    // Property 11 normally carries the format, so one stored 42 ends up in both the list id and
    // the format.
    EXPECT_EQ(field->GetFormat(), 42);
    ASSERT_NE(field->GetDynamicList(), nullptr);
    EXPECT_EQ(field->GetDynamicList()->GetListId(), 42);

    KQInterface zero = Screen();
    AddElement(zero, 5, FT_DYNAMICLIST);
    zero.SetInt(5, 11, 0);
    // A zero in a partial load is not taken as a list id: the field keeps 42.
    Load(zero, true);
    EXPECT_EQ(field->GetListDataId(), 42);

    field->SetListDataId(0);
    // The format is 5 but the list id is 0, and nothing is stored under 11: the list id decides,
    // not the format.
    field->SetFormat(5);
    EXPECT_FALSE(Store()->HasProperty(5, 11));

    // The properties bar names the value by the shared list's row, or gives the number.
    field->SetListDataId(42);
    field->SetIntValue(2);
    std::unique_ptr<BaseFieldPropertyPeer> peer = BaseFieldPropertyPeer::CreatePropertyPeer(field);
    const int value = peer->FindPropertyByName("Value");
    std::string text;
    peer->GetPropertyText(value, text);
    // List 42 has no row for the value 2 yet, so the number itself is shown.
    EXPECT_EQ(text, "2");
    // The text goes into the shared list, not into the field, and the field shows "Two" at once
    // without another load.
    field->GetDynamicList()->SetText("One=1|Two=2", -1);
    peer->GetPropertyText(value, text);
    EXPECT_EQ(text, "Two");
    EXPECT_EQ(field->GetText(), "Two");
    EXPECT_TRUE(peer->SetPropertyText(value, "One"));
    EXPECT_EQ(field->GetIntValue(), 1);
    // Row names are matched, so "One" gave 1; "7" is no row but is a number and is taken as such.
    // "Three" is neither and is refused.
    EXPECT_TRUE(peer->SetPropertyText(value, "7"));
    EXPECT_EQ(field->GetIntValue(), 7);
    EXPECT_FALSE(peer->SetPropertyText(value, "Three"));
}

TEST_F(ProgramFieldPeerTest, AURLButtonIgnoresItsTitlePropertyAndRoundTripsItsItems) {
    // Every stored element carries its font size; the items come last, from the list's registry.
    auto definition = [](const char* title) {
        KQInterface iface = Screen();
        AddElement(iface, 5, FT_URLBUTTON);
        iface.SetInt(5, 24, 10);
        if (title)
            iface.SetString(5, 8000, title);
        iface.SetString(5, 8005, "https://example.com/desk");
        iface.SetString(5, 8003, "Desk~Open%quorbinet");
        BufferStream written(0, true);
        EXPECT_TRUE(iface.SaveToStream(&written, -1));
        return BytesOf(written);
    };
    testing::ByteStream in(definition("Ignored"));
    KQInterface read(1, 0);
    ASSERT_TRUE(read.LoadFromStream(&in));
    std::unique_ptr<FieldList> built = creator.BuildImage(&read, false);
    ASSERT_NE(built, nullptr);
    BaseField& button = *built->FindField(5);
    // The title comes from the items under 8003; "Ignored" under 8000 has no effect.
    EXPECT_EQ(button.GetTitle(), "Desk~Open%quorbinet");
    EXPECT_EQ(button.GetToolTip(), "https://example.com/desk");
    // This button takes no part in network traffic: the creator answers null, so callers must
    // check for it.
    EXPECT_EQ(NetworkIOPeerCreator().CreatePeer(&button), nullptr);

    BufferStream saved(0, true);
    ASSERT_TRUE(creator.SaveImage(&saved, built.get()));
    // Saving gives back the same bytes as a definition without a title, so property 8000 isn't
    // written again.
    EXPECT_EQ(BytesOf(saved), definition(nullptr));

    // Without list data the Title property gives it no items.
    KQInterface titled = Screen();
    AddElement(titled, 5, FT_URLBUTTON);
    titled.SetString(5, 8000, "Docs");
    std::unique_ptr<FieldList> bare = creator.BuildImage(&titled, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->FindField(5)->GetTitle(), "");
}

TEST_F(ProgramFieldPeerTest, ANewURLButtonStoresNoTitle) {
    // The result isn't kept because the constructor enters the button into the list, where Store
    // finds it.
    new URLButtonField(5, &list);
    std::unique_ptr<KQInterface> stored = Store(true);
    EXPECT_FALSE(stored->HasProperty(5, 8000));
    // A new button already has items of its own, and they are stored under 8003 even though
    // nothing was set.
    EXPECT_STREQ(stored->GetStringOr(5, 8003, ""), "%quorbinet");
}

} // namespace
} // namespace TheTovrik
