/*
 * Checks that the socket set-up objects for transports and for listeners are started and separate,
 * and that host names resolve to IPv4 addresses in network byte order, with 0 as the answer for a
 * name that gives no address.
 */
#include "net/SocketInit.h"

#include "platform/Sockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace TheTovrik {
namespace {

TEST(SocketInitTest, BothInstancesAreStartedAndDistinct) {
    EXPECT_TRUE(SocketInit::ForTransports().IsStarted());
    EXPECT_TRUE(SocketInit::ForListeners().IsStarted());
    EXPECT_NE(&SocketInit::ForTransports(), &SocketInit::ForListeners());
}

TEST(SocketInitTest, HostsResolveToNetworkOrderAddresses) {
    struct Case {
        const char* name;
        uint32_t hostOrder;
    } cases[] = {
        {"10.0.0.1", 0x0A000001},
        {"127.0.0.1", 0x7F000001},
        {"1.2.3.999", 0},
        {"255.255.255.255", 0},
        {"", 0},
        {"localhost", 0x7F000001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ntohl(SocketInit::ForTransports().ResolveHost(c.name)), c.hostOrder) << c.name;
}

TEST(SocketInitTest, NoNameIsThisMachine) {
    const uint32_t here = SocketInit::ForTransports().ResolveHost(nullptr);
    EXPECT_NE(here, 0u);
    EXPECT_EQ(here, platform::ResolveHostName(platform::LocalHostName()));
}

} // namespace
} // namespace TheTovrik
