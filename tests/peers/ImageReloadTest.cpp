#include "PeerTestSupport.h"
#include "fields/ValueField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::AddCaption;
using testing::BytesOf;
using testing::ByteStream;

enum Id : int32_t { kPrice = 1, kCount = 2, kName = 3, kDay = 4, kCaption = 5 };
constexpr int32_t kTitleProperty = 8000;

// A screen of a value field of each plain kind and a caption; the definition gives them values,
// colours, a state, a title and a blink.
std::unique_ptr<KQInterface> Definition() {
    FieldList list(7);
    auto* price = new ValueField(kPrice, &list, FT_DOUBLE);
    price->SetDoubleValue(1.5);
    price->SetBackColor(3);
    price->SetState(BaseField::kStateBlank);
    auto* count = new ValueField(kCount, &list, FT_INTEGER);
    count->SetIntValue(7);
    count->SetBlinkInterval(4);
    auto* name = new ValueField(kName, &list, FT_STRING);
    name->SetStringValue("abc");
    name->SetTitle("Name");
    new ValueField(kDay, &list, FT_DATE);
    AddCaption(list, kCaption)->SetTitle("Quotes");
    InterfaceIOPeerCreator creator;
    return creator.CreateInterfacePeerList(&list, false)->StoreToNewInterface(nullptr);
}

// The fields of one image of the screen with their network peers.
struct Image {
    explicit Image(KQInterface& definition)
        : fields(InterfaceIOPeerCreator().BuildImage(&definition, false)) {
        std::unique_ptr<FieldIOPeerList> list = NetworkIOPeerCreator().CreatePeerList(fields.get());
        network.reset(static_cast<FieldNetworkIOPeerList*>(list.release()));
    }

    ValueField& Value(int32_t id) { return dynamic_cast<ValueField&>(*fields->FindField(id)); }

    // Every group of every field, as the network peers write it.
    std::vector<uint8_t> AllGroups() {
        FieldList copy(*fields);
        std::unique_ptr<FieldIOPeerList> peers = NetworkIOPeerCreator().CreatePeerList(&copy);
        peers->SetStoreChangesOnly(false);
        BufferStream out(0, true);
        EXPECT_TRUE(peers->StoreAll(&out, nullptr));
        return BytesOf(out);
    }

    std::unique_ptr<FieldList> fields;
    std::unique_ptr<FieldNetworkIOPeerList> network;
};

// The server's side: its changes since the last message, written as an update.
std::vector<uint8_t> Message(Image& server, bool full) {
    if (full)
        for (int i = 0; i < server.fields->GetFieldCount(); ++i)
            server.fields->GetFieldAt(i)->GetChangeFlags().Set(FieldFlags::F_VALUE).Set(FieldFlags::F_STATE);
    // Without a change the message holds its end mark alone.
    BufferStream out(0, true);
    server.network->StoreAll(&out, nullptr);
    return BytesOf(out);
}

class ImageReloadTest : public ::testing::Test {
protected:
    // A full update applied to both images: reloaded by one, loaded whole by the other.
    void FullUpdate() {
        const std::vector<uint8_t> bytes = Message(server, true);
        ByteStream first(bytes);
        creator.LoadImageFromInterface(loaded.fields.get(), definition.get(), &first, loaded.network.get(),
                                       nullptr);
        ByteStream second(bytes);
        creator.ReloadImageFromInterface(reloaded.fields.get(), definition.get(), &second,
                                         reloaded.network.get(), nullptr);
    }
    void IncrementalUpdate() {
        const std::vector<uint8_t> bytes = Message(server, false);
        ByteStream first(bytes);
        ASSERT_TRUE(loaded.network->LoadAll(&first, nullptr));
        ByteStream second(bytes);
        ASSERT_TRUE(reloaded.network->LoadAll(&second, nullptr));
    }

    InterfaceIOPeerCreator creator;
    std::unique_ptr<KQInterface> definition = Definition();
    Image server{*definition};
    Image loaded{*definition};
    Image reloaded{*definition};
};

// What happens between two full updates, to the server's fields or to both clients' fields.
struct Between {
    const char* what;
    std::function<void(Image& server)> onServer;
    std::function<void(Image& client)> onClient;
};

TEST_F(ImageReloadTest, AFullUpdateLeavesTheFieldsAsLoadingTheWholeDefinitionWould) {
    const std::vector<Between> steps = {
        {"nothing", nullptr, nullptr},
        {"a value and a colour sent",
         [](Image& s) {
             s.Value(kPrice).SetDoubleValue(2.5);
             s.Value(kPrice).SetBackColor(9);
         },
         nullptr},
        {"a state, a title and a place sent",
         [](Image& s) {
             s.Value(kCount).SetState(BaseField::kStateError);
             s.Value(kName).SetTitle("Other");
             s.Value(kDay).SetLeft(40);
         },
         nullptr},
        {"a typed value", nullptr, [](Image& c) { c.Value(kName).SetStringValue("typed"); }},
        {"a blink stopped and a caption moved",
         [](Image& s) {
             s.Value(kCount).SetBlinkInterval(0);
             s.fields->FindField(kCaption)->SetTop(70);
         },
         nullptr},
        {"a string length and a range sent",
         [](Image& s) {
             s.Value(kName).SetIntValue(2);
             s.Value(kPrice).SetValidityCheck(true);
             s.Value(kPrice).SetMaxValue(3);
         },
         nullptr},
    };
    FullUpdate();
    ASSERT_EQ(reloaded.AllGroups(), loaded.AllGroups());
    for (const Between& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.onServer)
            step.onServer(server);
        if (step.onClient) {
            step.onClient(loaded);
            step.onClient(reloaded);
        }
        IncrementalUpdate();
        EXPECT_EQ(reloaded.AllGroups(), loaded.AllGroups()) << "after the incremental update";
        FullUpdate();
        EXPECT_EQ(reloaded.AllGroups(), loaded.AllGroups()) << "after the full update";
    }
    // Each full update put back what the definition gives and the message did not carry.
    EXPECT_EQ(reloaded.Value(kPrice).GetBackColor(), 3);
    EXPECT_EQ(reloaded.Value(kName).GetTitle(), std::string("Name"));
    EXPECT_EQ(reloaded.Value(kDay).GetLeft(), loaded.Value(kDay).GetLeft());
}

TEST_F(ImageReloadTest, OnlyTheGroupsThatMovedSinceAreSetFromTheDefinitionAgain) {
    FullUpdate();
    // The definition changes under the image: a field that moved since takes it, a settled one
    // does not, as it already holds what the definition gave it.
    definition->SetString(kPrice, kTitleProperty, "changed");
    definition->SetString(kName, kTitleProperty, "changed");
    reloaded.Value(kName).SetTitle("typed");
    const std::vector<uint8_t> bytes = Message(server, true);
    ByteStream in(bytes);
    creator.ReloadImageFromInterface(reloaded.fields.get(), definition.get(), &in, reloaded.network.get(),
                                     nullptr);
    EXPECT_EQ(reloaded.Value(kName).GetTitle(), std::string("changed"));
    EXPECT_EQ(reloaded.Value(kPrice).GetTitle(), std::string(""));
}

TEST_F(ImageReloadTest, NewFieldsTakeTheWholeDefinitionOnTheirFirstReload) {
    definition->SetString(kPrice, kTitleProperty, "changed");
    const std::vector<uint8_t> bytes = Message(server, true);
    ByteStream in(bytes);
    creator.ReloadImageFromInterface(reloaded.fields.get(), definition.get(), &in, reloaded.network.get(),
                                     nullptr);
    EXPECT_EQ(reloaded.Value(kPrice).GetTitle(), std::string("changed"));
}

} // namespace
} // namespace TheTovrik
