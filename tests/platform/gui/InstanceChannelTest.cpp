#include "platform/gui/InstanceChannel.h"

#include "platform/gui/GuiApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace TheTovrik::platform {
namespace {

std::string UniqueName(const char* what) {
    return std::string("channel-test-") + what + "-" + std::to_string(::getpid());
}

class InstanceChannelTest : public ::testing::Test {
protected:
    InstanceServer::Handlers Counting() {
        InstanceServer::Handlers handlers;
        handlers.probe = [this] {
            ++probes_;
            return quitting_;
        };
        handlers.raise = [this] { ++raises_; };
        return handlers;
    }

    int probes_ = 0;
    int raises_ = 0;
    bool quitting_ = false;
};

TEST_F(InstanceChannelTest, NothingListensUnderAFreshName) {
    InstanceClient client;
    EXPECT_FALSE(client.Connect(UniqueName("none"), ::getuid(), 200));
    EXPECT_EQ(client.PeerProcessId(), 0u);
}

TEST_F(InstanceChannelTest, TheClientNeverTalksToAListenerOfAnotherUser) {
    InstanceServer server;
    ASSERT_TRUE(server.Listen(UniqueName("stranger"), Counting(), ::getuid()));
    InstanceClient client;
    // The listener belongs to this user, not to the one the client expects.
    EXPECT_FALSE(client.Connect(UniqueName("stranger"), ::getuid() + 1, 200));
    EXPECT_EQ(client.Probe(200), InstanceClient::ProbeAnswer::NoAnswer);
    GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(probes_, 0);
    EXPECT_EQ(raises_, 0);
}

TEST_F(InstanceChannelTest, TheListenerRefusesAPeerOfAnotherUserUnheard) {
    InstanceServer server;
    ASSERT_TRUE(server.Listen(UniqueName("refuse"), Counting(), ::getuid() + 1));
    InstanceClient client;
    ASSERT_TRUE(client.Connect(UniqueName("refuse"), ::getuid(), 200));
    while (server.RefusedPeers() == 0)
        GuiApplication::WaitAndProcessMessages();
    EXPECT_EQ(client.Probe(200), InstanceClient::ProbeAnswer::NoAnswer);
    EXPECT_EQ(probes_, 0);
}

TEST_F(InstanceChannelTest, ASecondListenerUnderTheSameNameIsRefusedAndAStaleSocketReplaced) {
    const std::string name = UniqueName("twice");
    {
        InstanceServer first;
        ASSERT_TRUE(first.Listen(name, Counting(), ::getuid()));
        InstanceServer second;
        EXPECT_FALSE(second.Listen(name, Counting(), ::getuid()));
    }
    InstanceServer again;
    EXPECT_TRUE(again.Listen(name, Counting(), ::getuid()));
}

} // namespace
} // namespace TheTovrik::platform
