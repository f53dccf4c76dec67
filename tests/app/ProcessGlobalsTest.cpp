#include "app/ProcessGlobals.h"

#include "interface/InterfaceDefinitionRegistry.h"
#include "net/SocketInit.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

TEST(ProcessGlobalsTest, TheGeneralDefinitionAndTheSocketUsersExistAfterStartUp) {
    ProcessGlobals globals;
    EXPECT_NE(GetInterfaceDefinition(1), nullptr);
    EXPECT_TRUE(SocketInit::ForTransports().IsStarted());
    EXPECT_TRUE(SocketInit::ForListeners().IsStarted());
}

} // namespace
} // namespace TheTovrik
