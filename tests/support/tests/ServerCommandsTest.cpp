#include "support/ServerCommands.h"

#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik::testing {
namespace {

constexpr int32_t kQuoteScreen = 42;

// What a test's command line does to the server, and what it answers.
TEST(ServerCommandsTest, EachCommandActsOnTheServerAndAnswers) {
    ScriptedServer server;
    server.Screens().AddFixtureScreens();
    ASSERT_TRUE(server.Start());

    EXPECT_EQ(RunServerCommand(server, "end 3"), "none");
    EXPECT_EQ(RunServerCommand(server, "start 42"), "ok");
    ASSERT_EQ(server.GetImageGuids().size(), 1u);
    EXPECT_EQ(RunServerCommand(server, "stale 7"), "ok");
    EXPECT_EQ(RunServerCommand(server, "end 7"), "ok");
    EXPECT_TRUE(server.GetImageGuids().empty());

    EXPECT_EQ(RunServerCommand(server, "start " + std::to_string(kQuoteScreen)), "ok");
    EXPECT_EQ(RunServerCommand(server, "restart forget"), "ok");
    EXPECT_TRUE(server.GetImageGuids().empty());
    EXPECT_EQ(RunServerCommand(server, "start 9999"), "none");

    for (const char* line : {"drop", "refuse", "pend", "restart keep", "restart new", "create 42"})
        EXPECT_EQ(RunServerCommand(server, line), "ok") << line;

    // A new definition; the server's own images and requests then use it.
    EXPECT_EQ(RunServerCommand(server, "define 42"), "ok");
    EXPECT_EQ(server.GetLatestVersion(kQuoteScreen), 2);
    EXPECT_EQ(RunServerCommand(server, "define 42"), "ok");
    EXPECT_EQ(server.GetLatestVersion(kQuoteScreen), 3);
    EXPECT_EQ(RunServerCommand(server, "start 42"), "ok");
    EXPECT_EQ(RunServerCommand(server, "create 42"), "ok");
    EXPECT_EQ(RunServerCommand(server, "define 9999"), "none");
    EXPECT_EQ(RunServerCommand(server, "create 9999"), "none");
}

TEST(ServerCommandsTest, AnUnknownOrMalformedCommandIsRefusedWithWhy) {
    ScriptedServer server;
    for (const char* line : {"", "explode", "end", "end -1", "end x", "restart sideways", "drop now", "start", "define"})
        EXPECT_TRUE(RunServerCommand(server, line).starts_with("ERR")) << '"' << line << '"';
}

} // namespace
} // namespace TheTovrik::testing
