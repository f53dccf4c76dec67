#pragma once

#include "support/TunnelPeer.h"

#include <gtest/gtest.h>

namespace TheTovrik::testing {

// The session tests' tunnel service: it listens from the start, carries each tunnel to the target
// its "?DoConnect?" names and keeps every request for the test to look at.
class TunnelService : public TunnelPeer {
public:
    TunnelService() {
        RecordRequests();
        EXPECT_TRUE(Start()) << "the tunnel service cannot listen on the loopback interface";
    }
};

} // namespace TheTovrik::testing
