#include "fields/PropertyPeerCreator.h"
#include "fields/BaseField.h"
#include "fields/FieldType.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik {

// Stands in for the peers' class, which this test program does not link.
class BaseFieldPropertyPeer {
public:
    explicit BaseFieldPropertyPeer(BaseField& field) : field(&field) {}
    BaseField* field;
};

namespace {

int made = 0;
int destroyed = 0;

void Destroy(BaseFieldPropertyPeer* peer) {
    ++destroyed;
    delete peer;
}

OwnedPropertyPeer Create(BaseField& field) {
    ++made;
    return OwnedPropertyPeer(new BaseFieldPropertyPeer(field), PropertyPeerDeleter{&Destroy});
}

class PropertyPeerCreatorTest : public ::testing::Test {
protected:
    // The counters are globals and would otherwise carry over from the previous test.
    PropertyPeerCreatorTest() {
        made = 0;
        destroyed = 0;
    }
    ~PropertyPeerCreatorTest() override { SetPropertyPeerCreator(nullptr); }
};

TEST_F(PropertyPeerCreatorTest, WithoutACreatorAFieldHasNoPeer) {
    BaseField field(1, nullptr, FT_CAPTION);
    EXPECT_EQ(field.GetPropertyPeer(), nullptr);
    EXPECT_TRUE(field.HasAttributes());
}

TEST_F(PropertyPeerCreatorTest, ThePeerIsMadeOnceKeptAndNotCopied) {
    SetPropertyPeerCreator(&Create);
    {
        BaseField field(1, nullptr, FT_CAPTION);
        BaseFieldPropertyPeer* peer = field.GetPropertyPeer();
        ASSERT_NE(peer, nullptr);
        EXPECT_EQ(peer->field, &field);
        EXPECT_EQ(field.GetPropertyPeer(), peer);
        EXPECT_EQ(made, 1);

        std::unique_ptr<BaseField> clone = field.Clone();
        BaseFieldPropertyPeer* own = clone->GetPropertyPeer();
        // The clone makes a peer of its own, bound to itself, so two are alive here.
        EXPECT_NE(own, peer);
        EXPECT_EQ(own->field, clone.get());
        EXPECT_EQ(made, 2);
    }
    // Checked after the block, once field and clone are gone.
    EXPECT_EQ(destroyed, 2);
}

} // namespace
} // namespace TheTovrik
