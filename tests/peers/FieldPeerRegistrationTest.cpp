/*
 * Checks that the registered builder turns a cached interface definition into a field list. One
 * test calls the builder directly and shows that the interface's kind decides whether a list is
 * made; the other registers it with an interface cache and asks the cache for the list.
 */
#include "peers/FieldPeerRegistration.h"
#include "PeerTestSupport.h"
#include "interface/KQInterface.h"
#include "interface/KQInterfaceList.h"
#include "peers/InterfaceFieldListBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace TheTovrik {
namespace {

// Property 0 of each entry holds its type code, entry 0 being the list root, and property 8000
// holds the title. The number 21 comes back as the list id.
std::unique_ptr<KQInterface> ScreenWithOneCaption(int32_t kind) {
    auto iface = std::make_unique<KQInterface>(kind, 21);
    iface->AddField(0);
    iface->SetInt(0, 0, FT_LISTROOT);
    iface->AddField(3);
    iface->SetInt(3, 0, FT_CAPTION);
    iface->SetString(3, 8000, "Cached");
    return iface;
}

TEST(FieldPeerRegistrationTest, TheBuilderMakesFieldListsOfScreensOnly) {
    InterfaceFieldListBuilder builder;
    std::unique_ptr<KQInterface> screen = ScreenWithOneCaption(2);
    OwnedFieldList list = builder.BuildImage(*screen);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetListId(), 21);
    EXPECT_EQ(list->FindField(3)->GetTitle(), "Cached");
    // Same fields, other kind: the builder returns null for kind 1.
    std::unique_ptr<KQInterface> general = ScreenWithOneCaption(1);
    EXPECT_EQ(builder.BuildImage(*general), nullptr);
}

TEST(FieldPeerRegistrationTest, TheInterfaceCacheBuildsWithTheRegisteredBuilder) {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/tovrik-peers-cache-XXXXXX";
    const std::string folder = std::string(::mkdtemp(pattern)) + "/";
    {
        KQInterfaceList cache(folder, false);
        FieldPeerRegistration::RegisterFieldListBuilder(cache);
        std::unique_ptr<KQInterface> screen = ScreenWithOneCaption(2);
        screen->SetInt(0, KQInterfaceList::kVersionProperty, 1);
        // Kept before the move, as the cache looks up the field list by the interface's pointer.
        const KQInterface* cached = screen.get();
        cache.AddInterface(21, 1, std::move(screen));
        FieldList* list = cache.FindFieldList(cached);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->FindField(3)->GetTitle(), "Cached");
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace TheTovrik
