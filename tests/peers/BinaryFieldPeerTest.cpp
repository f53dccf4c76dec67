/*
 * Checks how the bytes of binary fields pass through two kinds of peers: to and from the
 * properties of a KQInterface, and to and from a byte stream. Each fixture holds a field list from
 * which a creator makes the peers, so a test or constructor adds its fields before it asks for
 * them. Values then go through the peer list as a whole, and the small helpers read the outcome
 * back from the field, the interface or the stream. The last test covers which peer class the
 * creators choose for a field type.
 */
#include "PeerTestSupport.h"
#include "fields/BinaryField.h"
#include "interface/KQInterface.h"
#include "peers/BinaryFieldInterfaceIOPeer.h"
#include "peers/BinaryFieldNetworkIOPeer.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <typeinfo>
#include <vector>

namespace TheTovrik {
namespace {

using testing::BytesOf;
using testing::ByteStream;

constexpr int32_t kScreenKind = 2;
constexpr int32_t kBinaryProperty = 10000;

// A null value and one of length zero both come back as an empty vector.
std::vector<uint8_t> ValueOf(const BaseField& field) {
    int length = 0;
    const uint8_t* bytes = field.GetBinaryValue(length);
    return bytes ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>();
}

BinaryField* AddBinary(FieldList& list, int32_t id, const std::vector<uint8_t>& bytes = {}) {
    auto* field = new BinaryField(id, &list);
    if (!bytes.empty())
        field->SetBinaryValue(bytes.data(), static_cast<int>(bytes.size()));
    // Setting the value up must not count as a change, since some tests look at F_VALUE after a
    // load.
    field->GetChangeFlags().Clear();
    return field;
}

// NextProperty moves the cursor on through the pointer, and the loop ends once the cursor tests
// false. The set makes the comparison independent of the order of the properties.
std::set<int32_t> PropertiesOf(const KQInterface& iface, int32_t element) {
    std::set<int32_t> ids;
    KQInterface::PropertyCursor cursor = iface.GetFirstProperty(element);
    while (cursor)
        ids.insert(iface.NextProperty(&cursor));
    return ids;
}

// Gives an empty vector both for a missing property and for one stored with no bytes; a test that
// must tell them apart looks at PropertiesOf as well.
std::vector<uint8_t> StoredBytes(const KQInterface& iface, int32_t element) {
    const void* data = nullptr;
    int32_t length = 0;
    if (!iface.GetBinary(element, kBinaryProperty, &data, &length))
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + length);
}

class BinaryInterfacePeerTest : public ::testing::Test {
protected:
    std::unique_ptr<FieldInterfaceIOPeerList> Peers() {
        return creator.CreateInterfacePeerList(&list, false);
    }

    FieldList list{1};
    InterfaceIOPeerCreator creator;
};

TEST_F(BinaryInterfacePeerTest, StoresTheBytesOrRemovesAnEmptyValue) {
    // The zero in the middle shows that the value is carried by its length and does not end at the
    // first zero byte.
    BinaryField* field = AddBinary(list, 5, {0x0A, 0x00, 0xFF});
    std::unique_ptr<FieldInterfaceIOPeerList> peers = Peers();
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    EXPECT_EQ(PropertiesOf(*iface, 5), (std::set<int32_t>{0, 24, kBinaryProperty}));
    EXPECT_EQ(StoredBytes(*iface, 5), (std::vector<uint8_t>{0x0A, 0x00, 0xFF}));

    // The same interface is stored to again and still holds the three bytes, so the property has
    // to be removed; merely not writing it would leave the old value behind.
    field->SetBinaryValue(nullptr, 0);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    EXPECT_EQ(PropertiesOf(*iface, 5), (std::set<int32_t>{0, 24}));

    // With this set, an empty value is stored as a property without bytes. The count is what
    // proves it, as StoredBytes would be empty for a missing property too.
    peers->SetStoreAllProperties(true);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    EXPECT_EQ(PropertiesOf(*iface, 5).count(kBinaryProperty), 1u);
    EXPECT_EQ(StoredBytes(*iface, 5), std::vector<uint8_t>());
}

TEST_F(BinaryInterfacePeerTest, AnAbsentValueEmptiesTheFieldUnlessLoadingPartially) {
    BinaryField* field = AddBinary(list, 5, {1, 2});
    BinaryField* stored = AddBinary(list, 6);
    KQInterface iface(kScreenKind, 1);
    // Both elements exist, but only 6 gets the binary property, so field 5 meets an absent value
    // and not an absent element.
    iface.AddField(5);
    iface.AddField(6);
    const uint8_t bytes[] = {7, 8, 9, 10};
    iface.SetBinary(6, kBinaryProperty, bytes, 4);

    std::unique_ptr<FieldInterfaceIOPeerList> peers = Peers();
    // The partial load has to come first: the full load below empties field 5, after which there
    // would be no old value left to keep.
    peers->SetPartialLoad(true);
    ASSERT_TRUE(peers->LoadAllFrom(&iface, nullptr));
    EXPECT_EQ(ValueOf(*field), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(ValueOf(*stored), (std::vector<uint8_t>{7, 8, 9, 10}));

    peers->SetPartialLoad(false);
    ASSERT_TRUE(peers->LoadAllFrom(&iface, nullptr));
    EXPECT_EQ(ValueOf(*field), std::vector<uint8_t>());
    EXPECT_EQ(ValueOf(*stored), (std::vector<uint8_t>{7, 8, 9, 10}));
}

TEST_F(BinaryInterfacePeerTest, AnEmptyFieldLoadedEmptyIsNotChanged) {
    BinaryField* field = AddBinary(list, 5);
    KQInterface iface(kScreenKind, 1);
    iface.AddField(5);
    std::unique_ptr<FieldInterfaceIOPeerList> peers = Peers();
    // Keeps the load from clearing the change flags itself, which would make the check below pass
    // whatever the peer did.
    peers->SetClearChangesAfterLoad(false);
    ASSERT_TRUE(peers->LoadAllFrom(&iface, nullptr));
    EXPECT_FALSE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
}

TEST_F(BinaryInterfacePeerTest, RefreshCopiesTheSourcesBytesOrEmpties) {
    BinaryField* field = AddBinary(list, 5);
    // The source has no field 6, so this one starts with a byte to show that a refresh empties it.
    BinaryField* missing = AddBinary(list, 6, {3});
    FieldList source(1);
    AddBinary(source, 5, {4, 5, 6});
    std::unique_ptr<FieldInterfaceIOPeerList> peers = Peers();
    ASSERT_TRUE(peers->LoadAllFromFieldList(&source, nullptr));
    EXPECT_EQ(ValueOf(*field), (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_EQ(ValueOf(*missing), std::vector<uint8_t>());
}

class BinaryNetworkPeerTest : public ::testing::Test {
protected:
    BinaryNetworkPeerTest() {
        field = AddBinary(list, 5, {0x10, 0x20});
        other = AddBinary(list, 6);
        NetworkIOPeerCreator creator;
        std::unique_ptr<FieldIOPeerList> made = creator.CreatePeerList(&list);
        // The cast is unchecked and relies on NetworkIOPeerCreator making a
        // FieldNetworkIOPeerList; release() hands the ownership over to peers.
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
    BinaryField* field = nullptr;
    BinaryField* other = nullptr;
    std::unique_ptr<FieldNetworkIOPeerList> peers;
};

TEST_F(BinaryNetworkPeerTest, WritesTheLengthAndThenTheBytes) {
    const uint8_t bytes[] = {'a', 'b', 'c'};
    field->SetBinaryValue(bytes, 3);
    other->SetBinaryValue(nullptr, 0);
    // Each record is the field's id, the count of bytes that follow, the mask and the value. For
    // field 5 the count is 5: one for the mask, one for the length and three for the bytes. For
    // field 6 it is 2. The closing pair stands where the next id would be.
    const std::vector<uint8_t> expected = {
        0x05, 0x05, 0x01, 0x03, 'a', 'b', 'c', // mask bit 0, length 3, the bytes
        0x06, 0x02, 0x01, 0x00,                // an empty value: the length alone
        0xF8, 0xFF,
    };
    EXPECT_EQ(Store(), expected);
}

TEST_F(BinaryNetworkPeerTest, ReadsTheBytesIntoTheField) {
    // Needed for the flag check at the end, which looks at what the load itself marked.
    peers->SetClearChangesAfterLoad(false);
    ASSERT_TRUE(Load({0x05, 0x06, 0x01, 0x04, 9, 8, 7, 6, 0x06, 0x02, 0x01, 0x00, 0xF8, 0xFF}));
    EXPECT_EQ(ValueOf(*field), (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(ValueOf(*other), std::vector<uint8_t>());
    // A received value counts as changed even when it is the same.
    EXPECT_TRUE(other->GetChangeFlags().Test(FieldFlags::F_VALUE));
}

// Bytes the peer does not take must still be consumed, or the state of field 5 and the whole
// record of field 6 would be read from the wrong place. The mask 0x03 announces both the value and
// the state.
TEST_F(BinaryNetworkPeerTest, AValueOutsideThePeerMaskIsReadPast) {
    peers->FindPeer(5)->GetMask().Reset(FieldFlags::F_VALUE);
    // Field 5: value of 3 bytes, then State blank; field 6: one byte.
    ASSERT_TRUE(Load({0x05, 0x06, 0x03, 0x03, 1, 2, 3, 0x01, 0x06, 0x03, 0x01, 0x01, 0x2A, 0xF8, 0xFF}));
    EXPECT_EQ(ValueOf(*field), (std::vector<uint8_t>{0x10, 0x20}));
    EXPECT_EQ(field->GetState(), BaseField::kStateBlank);
    EXPECT_EQ(ValueOf(*other), (std::vector<uint8_t>{0x2A}));
}

TEST_F(BinaryNetworkPeerTest, AMalformedLengthLeavesTheFieldAsItWas) {
    // A negative length, then a length beyond the end of the stream.
    EXPECT_FALSE(Load({0x05, 0x03, 0x01, 0xF8, 0xFF, 0xF8, 0xFF}));
    EXPECT_EQ(ValueOf(*field), (std::vector<uint8_t>{0x10, 0x20}));
    // Here 0xFA is followed by a length of 16 in four bytes, lowest first, while only one value
    // byte and the closing pair remain. The count of 7 fits the record itself: mask 1, length 5,
    // value 1.
    EXPECT_FALSE(Load({0x05, 0x07, 0x01, 0xFA, 0x10, 0x00, 0x00, 0x00, 1, 0xF8, 0xFF}));
    EXPECT_EQ(ValueOf(*field), (std::vector<uint8_t>{0x10, 0x20}));
    // A failed load must not leave a peer behind as the one being unpacked.
    EXPECT_EQ(peers->GetCurrentUnpack(), nullptr);
}

TEST(BinaryPeerCreatorTest, BinaryAndFileFieldsGetTheBinaryPeers) {
    InterfaceIOPeerCreator interfacePeers;
    NetworkIOPeerCreator networkPeers;
    for (const int32_t type : {FT_BINARY, FT_FILE}) {
        // A plain BaseField carrying the type number is enough, so the choice of peer is shown to
        // rest on the type and not on the field's class.
        BaseField field(1, nullptr, type);
        std::unique_ptr<FieldIOPeer> interfacePeer = interfacePeers.CreatePeer(&field);
        std::unique_ptr<FieldIOPeer> networkPeer = networkPeers.CreatePeer(&field);
        // The null checks must stop the test here, because typeid on a dereferenced null pointer
        // throws.
        ASSERT_NE(interfacePeer, nullptr);
        ASSERT_NE(networkPeer, nullptr);
        EXPECT_EQ(typeid(*interfacePeer), typeid(BinaryFieldInterfaceIOPeer)) << type;
        EXPECT_EQ(typeid(*networkPeer), typeid(BinaryFieldNetworkIOPeer)) << type;
    }
    // A type for which both creators return null instead of falling back to some other peer.
    BaseField selectBox(2, nullptr, FT_SELECTBOX);
    EXPECT_EQ(interfacePeers.CreatePeer(&selectBox), nullptr);
    EXPECT_EQ(networkPeers.CreatePeer(&selectBox), nullptr);

    BinaryField field(1, nullptr);
    // The peer is a temporary that is gone after this statement, so the checks below need a
    // prototype that does not live inside it.
    const BaseField& prototype = BinaryFieldInterfaceIOPeer(&field).GetPrototypeField();
    EXPECT_EQ(typeid(prototype), typeid(BinaryField));
    EXPECT_EQ(ValueOf(prototype), std::vector<uint8_t>());
}

} // namespace
} // namespace TheTovrik
