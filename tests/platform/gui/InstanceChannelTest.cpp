/*
 * Tests the channel through which a later instance of the program finds and raises the running
 * one. An InstanceServer listens under a name and calls the handlers, and an InstanceClient
 * connects, probes and asks for the raise. Both ends are told which user to expect, and the tests
 * pass a wrong user id to either side to see it turned away. The fixture's counters tell whether a
 * request got as far as the handlers.
 */
#include "platform/gui/InstanceChannel.h"

#include "../../common/GuiBoundedWait.h"
#include "platform/gui/GuiApplication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace TheTovrik::platform {
namespace {

// The process id keeps test programs running at the same time from meeting under one name.
std::string UniqueName(const char* what) {
    return std::string("channel-test-") + what + "-" + std::to_string(::getpid());
}

class InstanceChannelTest : public ::testing::Test {
protected:
    // The handlers hold a pointer to the fixture, so a server using them must not outlive it; the
    // tests keep theirs as locals.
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
    // Gives the server the chance to handle anything that did arrive, so that the zero counts
    // below mean something.
    GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(probes_, 0);
    EXPECT_EQ(raises_, 0);
}

TEST_F(InstanceChannelTest, TheListenerRefusesAPeerOfAnotherUserUnheard) {
    InstanceServer server;
    // Here the listener expects another user. The client's own check passes, so it connects, and
    // the refusal comes from the listener once messages are pumped.
    ASSERT_TRUE(server.Listen(UniqueName("refuse"), Counting(), ::getuid() + 1));
    InstanceClient client;
    ASSERT_TRUE(client.Connect(UniqueName("refuse"), ::getuid(), 200));
    ASSERT_TRUE(PumpMessagesUntil([&] { return server.RefusedPeers() != 0; }, "the peer to be refused"));
    EXPECT_EQ(client.Probe(200), InstanceClient::ProbeAnswer::NoAnswer);
    EXPECT_EQ(probes_, 0);
}

TEST_F(InstanceChannelTest, ASecondListenerUnderTheSameNameIsRefusedAndAStaleSocketReplaced) {
    const std::string name = UniqueName("twice");
    {
        // The block destroys the first listener, after which the name can be taken again.
        InstanceServer first;
        ASSERT_TRUE(first.Listen(name, Counting(), ::getuid()));
        InstanceServer second;
        EXPECT_FALSE(second.Listen(name, Counting(), ::getuid()));
    }
    InstanceServer again;
    EXPECT_TRUE(again.Listen(name, Counting(), ::getuid()));
}

// The listener is served by the network module from the first knock on: a later instance, here on
// a thread of its own since its questions block, gets its answers.
TEST_F(InstanceChannelTest, ALaterInstanceIsAnsweredAndRaisesTheListener) {
    const std::string name = UniqueName("knock");
    InstanceServer server;
    ASSERT_TRUE(server.Listen(name, Counting(), ::getuid()));
    // This flag is the only value shared while the thread runs. The plain results beside it are
    // read only after the join.
    std::atomic<bool> asked{false};
    uint32_t peer = 0;
    InstanceClient::ProbeAnswer answer = InstanceClient::ProbeAnswer::NoAnswer;
    bool raised = false;
    std::thread later([&] {
        InstanceClient client;
        if (client.Connect(name, ::getuid(), 5000)) {
            peer = client.PeerProcessId();
            answer = client.Probe(5000);
            raised = client.Raise(5000);
        }
        // Set even when the connection failed, so the loop below need not run to its deadline.
        asked = true;
    });
    // Longer than the three calls of up to 5 seconds together, so a slow client can still finish.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!asked && std::chrono::steady_clock::now() < deadline) {
        // The client blocks until it is answered, so this thread has to keep pumping; joining at
        // once would leave it without answers.
        GuiApplication::ProcessPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    later.join();
    // Client and server live in one process here, so the peer's id is our own.
    EXPECT_EQ(peer, static_cast<uint32_t>(::getpid()));
    EXPECT_EQ(answer, InstanceClient::ProbeAnswer::Running);
    EXPECT_TRUE(raised);
    EXPECT_EQ(probes_, 1);
    EXPECT_EQ(raises_, 1);
    EXPECT_EQ(server.RefusedPeers(), 0);
}

} // namespace
} // namespace TheTovrik::platform
