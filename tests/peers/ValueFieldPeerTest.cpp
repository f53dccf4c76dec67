/*
 * Follows the values of integer, double, date and string fields through two kinds of peer: one
 * moves them to and from the numbered properties of a KQInterface, the other packs them into byte
 * records. The interface tests load or store a list and compare properties, with a prototype field
 * supplying what an element leaves out. The network tests work on exact bytes, laid out as field
 * id, block length, group mask and then the groups in ascending bit order. A string field also
 * uses its integer value, as the maximum length of its text.
 */
#include "PeerTestSupport.h"
#include "fields/SelectBoxField.h"
#include "fields/ValueField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "peers/ValueFieldInterfaceIOPeer.h"
#include "peers/ValueFieldNetworkIOPeer.h"
#include "util/KQDate.h"
#include "util/MemberwisePack.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace TheTovrik {
namespace {

using testing::BytesOf;
using testing::ByteStream;

constexpr int32_t kValueScreenKind = 2;
// A double field without bounds has plus and minus this value as its limits, while an integer
// field's maximum is 2147483647.
constexpr double kDoubleMax = std::numeric_limits<double>::max();

// The 1 is 64 bits wide because group bits go beyond 31, as with 34 and 35 for the limits; n has
// to stay below 64.
uint64_t MaskBit(int n) {
    return uint64_t{1} << n;
}

std::set<int32_t> ValuePropertiesOf(const KQInterface& iface, int32_t element) {
    std::set<int32_t> ids;
    KQInterface::PropertyCursor cursor = iface.GetFirstProperty(element);
    // NextProperty returns the id at the cursor and moves the cursor on, so it is tested before
    // each step and an element without properties gives an empty set.
    while (cursor)
        ids.insert(iface.NextProperty(&cursor));
    return ids;
}

// Clearing the flags after construction makes the field count as unchanged, so a store of changes
// holds just what the test sets afterwards.
ValueField* AddValue(FieldList& list, int32_t id, int32_t type) {
    auto* field = new ValueField(id, &list, type);
    field->GetChangeFlags().Clear();
    return field;
}

// Months count from 0.
KQDate Date(int year, int month, int day) {
    // For example, Date(2026, 11, 12) is 12 December 2026 and Date(2027, 0, 4) is 4 January 2027.
    KQDate date;
    date.Set(year, month, day);
    return date;
}

// A screen with one element of the given type.
std::unique_ptr<KQInterface> ScreenWith(int32_t id, int32_t type) {
    // Property 0 of an element is its type code. Element 0 stands for the list's root and is added
    // ahead of the field's own element.
    auto iface = std::make_unique<KQInterface>(kValueScreenKind, 1);
    iface->AddField(0);
    iface->SetInt(0, 0, FT_LISTROOT);
    iface->AddField(id);
    iface->SetInt(id, 0, type);
    return iface;
}

class ValueInterfacePeerTest : public ::testing::Test {
protected:
    // A new peer list is made for each call, so the partial setting of one load does not reach the
    // next. When ASSERT_TRUE fails it leaves just this helper, and the calling test goes on.
    void Load(KQInterface& iface, bool partial = false) {
        std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
        peers->SetPartialLoad(partial);
        ASSERT_TRUE(peers->LoadAllFrom(&iface, nullptr));
    }
    // EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value. The
    // interface is built first, since the store writes into one that already exists.
    std::unique_ptr<KQInterface> Store(bool storeAll = false) {
        std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
        peers->SetStoreAllProperties(storeAll);
        std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
        EXPECT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
        return iface;
    }

    FieldList list{1};
    InterfaceIOPeerCreator creator;
};

TEST_F(ValueInterfacePeerTest, LoadsTheValueGroupsOfAPlainIntegerField) {
    ValueField* field = AddValue(list, 5, FT_INTEGER);
    std::unique_ptr<KQInterface> iface = ScreenWith(5, FT_INTEGER);
    // On an integer field, 22 is the value, 49 click capture, 61 the validity check, and 2004 and
    // 2005 the limits. The 2 given for 61 counts as true.
    iface->SetInt(5, 22, 7);
    iface->SetInt(5, 49, 1);
    iface->SetInt(5, 61, 2);
    iface->SetDouble(5, 2004, -5.0);
    iface->SetDouble(5, 2005, 50.0);
    iface->SetInt(5, 21, BaseField::kStateNotAvailable);
    Load(*iface);
    EXPECT_EQ(field->GetIntValue(), 7);
    EXPECT_TRUE(field->GetClickCapture());
    EXPECT_TRUE(field->GetValidityCheck());
    EXPECT_EQ(field->GetMinValue(), -5.0);
    EXPECT_EQ(field->GetMaxValue(), 50.0);
    // The value comes before the common groups, so the element's State wins over the value's reset.
    EXPECT_EQ(field->GetState(), BaseField::kStateNotAvailable);
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
}

TEST_F(ValueInterfacePeerTest, EachValueTypeReadsItsOwnProperty) {
    // The elements below get no type property, so the type of the field in the list has to decide
    // which value is read.
    ValueField* integer = AddValue(list, 1, FT_INTEGER);
    ValueField* real = AddValue(list, 2, FT_DOUBLE);
    ValueField* date = AddValue(list, 3, FT_DATE);
    ValueField* text = AddValue(list, 4, FT_STRING);
    auto iface = std::make_unique<KQInterface>(kValueScreenKind, 1);
    for (const int32_t id : {1, 2, 3, 4}) {
        iface->AddField(id);
        // Every field's element holds every value property; each takes only its own.
        iface->SetInt(id, 22, 3);
        iface->SetDouble(id, 2000, 2.5);
        iface->SetDate(id, 4000, Date(2026, 11, 12));
        iface->SetString(id, 8001, "Text");
    }
    Load(*iface);
    EXPECT_EQ(integer->GetIntValue(), 3);
    EXPECT_EQ(real->GetDoubleValue(), 2.5);
    EXPECT_EQ(date->GetDateValue(), Date(2026, 11, 12));
    // For a string field, property 22 is the maximum length, so 3 cuts "Text" to "Tex", and the
    // number stays readable as the integer value.
    EXPECT_STREQ(text->GetStringValue(), "Tex");
    EXPECT_EQ(text->GetIntValue(), 3);
}

TEST_F(ValueInterfacePeerTest, AnAbsentPropertyTakesThePrototypeUnlessLoadingPartially) {
    ValueField* text = AddValue(list, 5, FT_STRING);
    ValueField* real = AddValue(list, 6, FT_DOUBLE);
    text->SetIntValue(4);
    text->SetFilterString("[0-9]*");
    real->SetDoubleValue(8.0);
    real->SetMinValue(1.0);
    std::unique_ptr<KQInterface> iface = ScreenWith(5, FT_STRING);
    iface->SetString(5, 8001, "Longer text");
    iface->AddField(6);
    iface->SetInt(6, 0, FT_DOUBLE);

    // A partial load touches just what the elements hold. The new text is still cut by the length
    // of 4 that the field already had, so "Longer text" becomes "Long".
    Load(*iface, true);
    EXPECT_STREQ(text->GetStringValue(), "Long");
    EXPECT_EQ(text->GetIntValue(), 4);
    EXPECT_STREQ(text->GetFilterString(), "[0-9]*");
    EXPECT_EQ(real->GetDoubleValue(), 8.0);
    EXPECT_EQ(real->GetMinValue(), 1.0);

    // A length of 0 means no limit. It is put back before the second load, and the prototype gives
    // 0 for the missing property 22 as well, so the eleven characters stay whole.
    text->SetIntValue(0);
    text->SetStringValue("");
    Load(*iface);
    EXPECT_STREQ(text->GetStringValue(), "Longer text");
    EXPECT_EQ(text->GetIntValue(), 0);
    // A full load replaces what the elements leave out: the filter becomes empty, the double goes
    // from 8.0 to 0.0 and its minimum from 1.0 to the lowest double.
    EXPECT_STREQ(text->GetFilterString(), "");
    EXPECT_EQ(real->GetDoubleValue(), 0.0);
    EXPECT_EQ(real->GetMinValue(), -kDoubleMax);
}

TEST_F(ValueInterfacePeerTest, StoresOnlyWhatDiffersFromThePrototype) {
    ValueField* integer = AddValue(list, 1, FT_INTEGER);
    ValueField* text = AddValue(list, 2, FT_STRING);
    ValueField* real = AddValue(list, 3, FT_DOUBLE);
    ValueField* date = AddValue(list, 4, FT_DATE);
    std::unique_ptr<KQInterface> iface = Store();
    // Even an untouched field stores properties 0 and 24, which is why these two ids appear in the
    // later sets as well.
    EXPECT_EQ(ValuePropertiesOf(*iface, 1), (std::set<int32_t>{0, 24}));
    EXPECT_EQ(ValuePropertiesOf(*iface, 2), (std::set<int32_t>{0, 24}));
    EXPECT_EQ(ValuePropertiesOf(*iface, 3), (std::set<int32_t>{0, 24}));
    EXPECT_EQ(ValuePropertiesOf(*iface, 4), (std::set<int32_t>{0, 24}));

    integer->SetIntValue(5);
    integer->SetValidityCheck(true);
    text->SetStringValue("Ab");
    text->SetIntValue(9);
    text->SetFilterString("[A-Z]");
    real->SetDoubleValue(1.25);
    real->SetMaxValue(99.5);
    date->SetDateValue(Date(2026, 11, 12));
    // The helper builds a new interface, so nothing from the first store is left in the sets that
    // follow.
    iface = Store();
    EXPECT_EQ(ValuePropertiesOf(*iface, 1), (std::set<int32_t>{0, 22, 24, 61}));
    EXPECT_EQ(iface->GetIntOr(1, 22, -1), 5);
    EXPECT_EQ(iface->GetIntOr(1, 61, -1), 1);
    EXPECT_EQ(ValuePropertiesOf(*iface, 2), (std::set<int32_t>{0, 22, 24, 8001, 8004}));
    EXPECT_EQ(iface->GetIntOr(2, 22, -1), 9);
    EXPECT_STREQ(iface->GetStringOr(2, 8001, nullptr), "Ab");
    EXPECT_STREQ(iface->GetStringOr(2, 8004, nullptr), "[A-Z]");
    // The minimum still equals the prototype's, so 2004 is missing although the changed maximum
    // brings in 2005. The limits are compared one by one.
    EXPECT_EQ(ValuePropertiesOf(*iface, 3), (std::set<int32_t>{0, 24, 2000, 2005}));
    double stored = 0.0;
    EXPECT_TRUE(iface->GetDouble(3, 2000, &stored));
    EXPECT_EQ(stored, 1.25);
    EXPECT_TRUE(iface->GetDouble(3, 2005, &stored));
    EXPECT_EQ(stored, 99.5);
    EXPECT_EQ(ValuePropertiesOf(*iface, 4), (std::set<int32_t>{0, 24, 4000}));
    KQDate storedDate;
    EXPECT_TRUE(iface->GetDate(4, 4000, &storedDate));
    EXPECT_EQ(storedDate, Date(2026, 11, 12));
}

TEST_F(ValueInterfacePeerTest, AValueBackAtThePrototypesIsRemoved) {
    ValueField* field = AddValue(list, 5, FT_INTEGER);
    field->SetIntValue(5);
    field->SetValidityCheck(true);
    // One peer list and one interface serve both stores here, unlike in the Store helper. A new
    // interface would begin empty and could not show that 22 and 61 are taken out again.
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    EXPECT_EQ(ValuePropertiesOf(*iface, 5), (std::set<int32_t>{0, 22, 24, 61}));
    field->SetIntValue(0);
    field->SetValidityCheck(false);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    EXPECT_EQ(ValuePropertiesOf(*iface, 5), (std::set<int32_t>{0, 24}));
}

TEST_F(ValueInterfacePeerTest, StoreAllPropertiesWritesThePrototypesValues) {
    AddValue(list, 5, FT_DOUBLE);
    // The field is untouched, so an ordinary store would give properties 0 and 24 alone. With
    // storeAll set, values equal to the prototype's are written too, including the unbounded
    // minimum.
    std::unique_ptr<KQInterface> iface = Store(true);
    std::set<int32_t> properties = ValuePropertiesOf(*iface, 5);
    for (const int32_t id : {2000, 49, 61, 2004, 2005})
        EXPECT_EQ(properties.count(id), 1u) << id;
    double bound = 0.0;
    EXPECT_TRUE(iface->GetDouble(5, 2004, &bound));
    EXPECT_EQ(bound, -kDoubleMax);
    EXPECT_EQ(iface->GetIntOr(5, 49, -1), 0);
}

TEST_F(ValueInterfacePeerTest, RefreshCopiesFromTheSourceListOrResetsToThePrototype) {
    ValueField* field = AddValue(list, 5, FT_STRING);
    ValueField* missing = AddValue(list, 6, FT_INTEGER);
    missing->SetIntValue(12);
    missing->SetMaxValue(20.0);
    FieldList source(1);
    ValueField* original = AddValue(source, 5, FT_STRING);
    original->SetIntValue(6);
    original->SetStringValue("Source");
    original->SetFilterString("x");

    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    // Fields are matched by id. Field 5 takes over the source's values; field 6 has no partner
    // there, so its 12 and 20.0 give way to the integer prototype's 0 and largest 32-bit integer.
    ASSERT_TRUE(peers->LoadAllFromFieldList(&source, nullptr));
    EXPECT_STREQ(field->GetStringValue(), "Source");
    EXPECT_EQ(field->GetIntValue(), 6);
    EXPECT_STREQ(field->GetFilterString(), "x");
    EXPECT_EQ(missing->GetIntValue(), 0);
    EXPECT_EQ(missing->GetMaxValue(), 2147483647.0);
}

TEST_F(ValueInterfacePeerTest, BuildImageMakesValueFieldsWithTheirValues) {
    auto iface = std::make_unique<KQInterface>(kValueScreenKind, 3);
    iface->AddField(0);
    iface->SetInt(0, 0, FT_LISTROOT);
    iface->AddField(7);
    iface->SetInt(7, 0, FT_DATE);
    iface->SetDate(7, 4000, Date(2027, 0, 4));
    iface->AddField(8);
    iface->SetInt(8, 0, FT_DOUBLE);
    iface->SetDouble(8, 2000, 0.125);
    // No list exists beforehand: the type code in property 0 decides which kind of field is made
    // for an element, and its values are loaded into that field.
    std::unique_ptr<FieldList> built = creator.BuildImage(iface.get(), false);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->FindField(7)->GetDateValue(), Date(2027, 0, 4));
    EXPECT_EQ(built->FindField(8)->GetDoubleValue(), 0.125);
    // The element gives no format, so the default for doubles has to be in place after the build.
    EXPECT_EQ(built->FindField(8)->GetFormat(), ValueField::kDefaultDoubleFormat);
    EXPECT_TRUE(built->FindField(8)->GetChangeFlags().IsEmpty());
}

TEST_F(ValueInterfacePeerTest, ADerivedClassMovesNoPlainFieldGroups) {
    auto* box = new SelectBoxField(5, &list);
    box->GetChangeFlags().Clear();
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    // The peer is told its owner list before it is moved into that list, because the local pointer
    // is empty afterwards.
    auto peer = std::make_unique<ValueFieldInterfaceIOPeer>(box);
    peer->SetOwnerList(peers.get());
    peers->AddPeer(std::move(peer));

    std::unique_ptr<KQInterface> iface = ScreenWith(5, FT_SELECTBOX);
    // A select box takes the value from 22 through this peer. Click capture, the validity check
    // and the maximum are present in the element but passed over, so the box keeps what it had.
    iface->SetInt(5, 22, 1);
    iface->SetInt(5, 49, 1);
    iface->SetInt(5, 61, 1);
    iface->SetDouble(5, 2005, 3.0);
    ASSERT_TRUE(peers->LoadAllFrom(iface.get(), nullptr));
    EXPECT_EQ(box->GetIntValue(), 1);
    EXPECT_FALSE(box->GetClickCapture());
    EXPECT_FALSE(box->GetValidityCheck());
    EXPECT_EQ(box->GetMaxValue(), 2147483647.0);

    // Storing follows the same rule: the changed validity check produces no property 61, while 22
    // is written for the value 1 loaded above.
    box->SetValidityCheck(true);
    std::unique_ptr<KQInterface> stored = peers->BuildInterface(false);
    ASSERT_TRUE(peers->StoreAllTo(stored.get(), nullptr));
    EXPECT_EQ(ValuePropertiesOf(*stored, 5), (std::set<int32_t>{0, 22, 24}));
}

TEST(ValuePrototypeTest, ThePrototypeFollowsTheFieldsTypeCode) {
    struct Case {
        int32_t type;
        int32_t prototypeType;
    };
    // The double button uses the prototype for plain doubles, while the other four codes map to a
    // prototype of their own type.
    for (const Case c : {Case{FT_INTEGER, FT_INTEGER}, Case{FT_DOUBLE, FT_DOUBLE}, Case{FT_DATE, FT_DATE},
                         Case{FT_STRING, FT_STRING}, Case{FT_DOUBLEBUTTON, FT_DOUBLE}}) {
        BaseField field(1, nullptr, c.type);
        ValueFieldInterfaceIOPeer peer(&field);
        const BaseField& prototype = peer.GetPrototypeField();
        EXPECT_EQ(prototype.GetType(), c.prototypeType) << c.type;
        EXPECT_EQ(prototype.GetId(), 0);
        EXPECT_EQ(prototype.GetFieldList(), nullptr);
        // A second peer on the same field returns the same object, so prototypes are shared
        // between peers. Changing one would shift the defaults that other peers load from and
        // compare with.
        EXPECT_EQ(&prototype, &ValueFieldInterfaceIOPeer(&field).GetPrototypeField());
    }
}

// Builds an image record stream: blocks are packed apart so their lengths can precede them.
class ValueRecordWriter {
public:
    ValueRecordWriter() : pack_(&stream_) {}
    // The block has to be packed already and to begin with its group mask; the size written is in
    // bytes and counts the mask as well.
    void Record(int32_t id, const std::vector<uint8_t>& block) {
        pack_.WriteInt(id);
        pack_.WriteInt(static_cast<int32_t>(block.size()));
        pack_.WriteBytes(block.data(), 0, static_cast<int32_t>(block.size()));
    }
    // An id of -1 takes the place of a further record. Packed, it gives the F8 FF that closes the
    // streams below.
    void End() { pack_.WriteInt(-1); }
    std::vector<uint8_t> Bytes() { return BytesOf(stream_); }

private:
    // Declared ahead of pack_, which receives its address in the constructor, so that the stream
    // is built first and destroyed last.
    BufferStream stream_{0, true};
    MemberwisePack pack_;
};

class ValueNetworkPeerTest : public ::testing::Test {
protected:
    ValueNetworkPeerTest() {
        integer = AddValue(list, 1, FT_INTEGER);
        real = AddValue(list, 2, FT_DOUBLE);
        date = AddValue(list, 3, FT_DATE);
        text = AddValue(list, 4, FT_STRING);
        // The peers are made after the four fields, so that the list already holds those fields
        // when the creator goes through it.
        NetworkIOPeerCreator creator;
        std::unique_ptr<FieldIOPeerList> made = creator.CreatePeerList(&list);
        // CreatePeerList returns the base type. The cast is unchecked and relies on this creator
        // making a FieldNetworkIOPeerList; release gives up ownership so that peers can take it.
        peers.reset(static_cast<FieldNetworkIOPeerList*>(made.release()));
    }

    std::vector<uint8_t> Store() {
        BufferStream out(0, true);
        EXPECT_TRUE(peers->StoreAll(&out, nullptr));
        return BytesOf(out);
    }
    bool Load(const std::vector<uint8_t>& bytes) {
        ByteStream in(bytes);
        return peers->LoadAll(&in, nullptr);
    }

    FieldList list{1};
    ValueField* integer = nullptr;
    ValueField* real = nullptr;
    ValueField* date = nullptr;
    ValueField* text = nullptr;
    std::unique_ptr<FieldNetworkIOPeerList> peers;
};

TEST_F(ValueNetworkPeerTest, EachValueTypeWritesItsOwnEncoding) {
    integer->SetIntValue(300);
    real->SetDoubleValue(1.5);
    date->SetDateValue(Date(2026, 11, 12));
    text->SetStringValue("Ab");
    // The second byte of a record counts what follows it: one mask byte and two value bytes make 3
    // for the integer. 300 is 0x012C, which with the top bit set becomes 0x81 0x2C.
    const std::vector<uint8_t> expected = {
        0x01, 0x03, 0x01, 0x81, 0x2C,       // integer: mask bit 0, 300
        0x02, 0x04, 0x01, 0xE1, 0xF0, 0x00, // double: 1.5 as a short float
        0x03, 0x03, 0x01, 0x49, 0x6C,       // date: 2026-12-12 in two bytes
        0x04, 0x04, 0x01, 0x02, 'A',  'b',  // string: length, then the characters
        0xF8, 0xFF,
    };
    EXPECT_EQ(Store(), expected);
}

TEST_F(ValueNetworkPeerTest, TheClassGroupsFollowTheirBitsInAscendingOrder) {
    text->SetIntValue(5);
    text->SetClickCapture(true);
    text->SetFilterString("z");
    // The check is set before the maximum, yet the maximum is written first, because bit 35 comes
    // before bit 37 whatever the order of the setters.
    real->SetValidityCheck(true);
    real->SetMaxValue(100.25);
    // In the first mask, the byte 0x28 covers bits 32 to 39: 0x08 is bit 35 and 0x20 is bit 37.
    // Six bytes of mask, three for the maximum and one for the check make the ten. The integer and
    // date fields are unchanged and get no record.
    const std::vector<uint8_t> expected = {
        0x02, 0x0A,                         // double field, 10 bytes
        0xFE, 0x28, 0x00, 0x00, 0x00, 0x00, // mask bits 35 and 37
        0xE4, 0xB2, 0x20,                   // max 100.25
        0x01,                               // validity check on
        0x04, 0x09,                         // string field, 9 bytes
        0xFA, 0x20, 0x00, 0x00, 0x60,       // mask bits 5, 6 and 29
        0x05, 0x01, 0x01, 'z',              // length 5, click capture, filter
        0xF8, 0xFF,
    };
    EXPECT_EQ(Store(), expected);
}

TEST_F(ValueNetworkPeerTest, UnboundedLimitsTravelAsFullDoubles) {
    // With changes no longer the condition, the masks decide what is written. They are emptied for
    // the root and the three other fields, which leaves a single record.
    peers->SetStoreChangesOnly(false);
    peers->GetRootPeer()->SetMask(FieldFlags(0));
    peers->FindPeer(1)->SetMask(FieldFlags(0));
    peers->FindPeer(2)->SetMask(FieldFlags(MaskBit(ValueField::F_MINVALUE) | MaskBit(ValueField::F_MAXVALUE)));
    peers->FindPeer(3)->SetMask(FieldFlags(0));
    peers->FindPeer(4)->SetMask(FieldFlags(0));
    // The length 0x18 is 24: six bytes for the mask and nine for each limit, made up of 0xFD and
    // the eight bytes of the double with the highest first.
    const std::vector<uint8_t> expected = {
        0x02, 0x18, 0xFE, 0x0C, 0x00, 0x00, 0x00, 0x00,       // double field: mask bits 34, 35
        0xFD, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // -1.7976931348623157e308
        0xFD, 0x7F, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // 1.7976931348623157e308
        0xF8, 0xFF,
    };
    EXPECT_EQ(Store(), expected);
}

TEST_F(ValueNetworkPeerTest, LoadsEachValueTypeFromItsEncoding) {
    // These blocks repeat the bytes expected from the store, so writing and reading are held to
    // one encoding.
    ValueRecordWriter records;
    records.Record(1, {0x01, 0x81, 0x2C});
    records.Record(2, {0x01, 0xE1, 0xF0, 0x00});
    records.Record(3, {0x01, 0x49, 0x6C});
    records.Record(4, {0x01, 0x02, 'A', 'b'});
    records.End();
    ASSERT_TRUE(Load(records.Bytes()));
    EXPECT_EQ(integer->GetIntValue(), 300);
    EXPECT_EQ(real->GetDoubleValue(), 1.5);
    EXPECT_EQ(date->GetDateValue(), Date(2026, 11, 12));
    EXPECT_STREQ(text->GetStringValue(), "Ab");
}

TEST_F(ValueNetworkPeerTest, GroupsAFieldDoesNotServeAreReadAndIgnored) {
    ValueRecordWriter records;
    // An integer field's record with a filter string.
    records.Record(1, {0xFA, 0x20, 0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c'});
    // A double field accepts a number packed in the short integer form: the single byte 0x05
    // becomes 5.0.
    records.Record(2, {0x01, 0x05});
    records.End();
    ASSERT_TRUE(Load(records.Bytes()));
    EXPECT_EQ(integer->GetIntValue(), 0);
    EXPECT_EQ(integer->GetFilterString(), nullptr);
    EXPECT_EQ(real->GetDoubleValue(), 5.0);
}

TEST_F(ValueNetworkPeerTest, TheRecordsStateOverridesTheValuesReset) {
    integer->SetState(BaseField::kStateBlank);
    ValueRecordWriter records;
    // Mask 0x03 holds bits 0 and 1, so the value 9 comes first and the state 3 second. Setting a
    // value resets the state, so the state has to be applied after it or the error would be lost.
    records.Record(1, {0x03, 0x09, 0x03});
    records.End();
    ASSERT_TRUE(Load(records.Bytes()));
    EXPECT_EQ(integer->GetIntValue(), 9);
    EXPECT_EQ(integer->GetState(), BaseField::kStateError);
}

TEST_F(ValueNetworkPeerTest, GroupsOutsideThePeerMaskAreReadPast) {
    peers->FindPeer(2)->GetMask().Reset(FieldFlags::F_VALUE);
    peers->FindPeer(2)->GetMask().Reset(ValueField::F_MAXVALUE);
    ValueRecordWriter records;
    // Value 2.5 (a short float), max 7, validity check on.
    records.Record(2, {0xFE, 0x28, 0x00, 0x00, 0x00, 0x01, 0xE4, 0x08, 0x00, 0x07, 0x01});
    records.Record(1, {0x01, 0x04});
    records.End();
    ASSERT_TRUE(Load(records.Bytes()));
    EXPECT_EQ(real->GetDoubleValue(), 0.0);
    EXPECT_EQ(real->GetMaxValue(), kDoubleMax);
    EXPECT_TRUE(real->GetValidityCheck());
    EXPECT_EQ(integer->GetIntValue(), 4);
}

TEST_F(ValueNetworkPeerTest, PlainValueFieldsAreNotMarkedAfterASend) {
    // Marking is switched on and the store does send a change, so the unmarked field afterwards
    // shows that plain value fields are left out of marking.
    peers->SetMarkSentChanges(true);
    integer->SetIntValue(1);
    Store();
    EXPECT_FALSE(integer->IsMarked());
}

TEST(ValueNetworkPeerDerivedTest, ARecordCarriesThePlainFieldGroupsForAnyValueClass) {
    FieldList list(1);
    auto* box = new SelectBoxField(5, &list);
    box->GetChangeFlags().Clear();
    FieldNetworkIOPeerList peers(&list);
    // The list is filled by hand so that the select box gets the plain value peer, the one whose
    // handling of a derived class is tested.
    auto peer = std::make_unique<ValueFieldNetworkIOPeer>(box);
    peer->SetOwnerList(&peers);
    peers.AddPeer(std::move(peer));
    // Mask bits 0, 6 and 37: value 1, click capture, validity check.
    const std::vector<uint8_t> bytes = {0x05, 0x09, 0xFE, 0x20, 0x00, 0x00, 0x00,
                                        0x41, 0x01, 0x01, 0x01, 0xF8, 0xFF};
    ByteStream in(bytes);
    ASSERT_TRUE(peers.LoadAll(&in, nullptr));
    // The value peer for interfaces passes over click capture and the check on a select box. This
    // one applies them, because the groups named in the record's mask decide and not the field's
    // class.
    EXPECT_EQ(box->GetIntValue(), 1);
    EXPECT_TRUE(box->GetClickCapture());
    EXPECT_TRUE(box->GetValidityCheck());
}

TEST(ValuePeerCreatorTest, ValueFieldsGetTheValuePeers) {
    InterfaceIOPeerCreator interfacePeers;
    NetworkIOPeerCreator networkPeers;
    for (const int32_t type : {FT_INTEGER, FT_DOUBLE, FT_DATE, FT_STRING}) {
        ValueField field(1, nullptr, type);
        std::unique_ptr<FieldIOPeer> interfacePeer = interfacePeers.CreatePeer(&field);
        std::unique_ptr<FieldIOPeer> networkPeer = networkPeers.CreatePeer(&field);
        ASSERT_NE(interfacePeer, nullptr);
        ASSERT_NE(networkPeer, nullptr);
        // Both creators return the base type, so typeid is applied to the object itself to see
        // which class was made.
        EXPECT_EQ(typeid(*interfacePeer), typeid(ValueFieldInterfaceIOPeer)) << type;
        EXPECT_EQ(typeid(*networkPeer), typeid(ValueFieldNetworkIOPeer)) << type;
    }
}

} // namespace
} // namespace TheTovrik
