/*
 * Feeds text commands to RunServerCommand and checks the one-line answer, in places along with the
 * server's state. There are three kinds of answer: "ok" when the command was carried out, "none"
 * when it was well formed but had no image or screen to act on, and a text starting with "ERR"
 * when the line could not be understood. The commands run directly against a server object, with
 * no client connected.
 */
#include "support/ServerCommands.h"

#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

constexpr int32_t kQuoteScreen = 42;

// What a test's command line does to the server, and what it answers.
TEST(ServerCommandsTest, EachCommandActsOnTheServerAndAnswers) {
    ScriptedServer server;
    server.Screens().AddFixtureScreens();
    ASSERT_TRUE(server.Start());

    // No image exists yet, so there is nothing to end. That is "none" and not an error, because
    // the line itself is valid.
    EXPECT_EQ(RunServerCommand(server, "end 3"), "none");
    EXPECT_EQ(RunServerCommand(server, "start 42"), "ok");
    ASSERT_EQ(server.GetImageGuids().size(), 1u);
    // With a single image running, 7 still finds it, here and in "end 7" below, so the number need
    // not be smaller than the count of images.
    EXPECT_EQ(RunServerCommand(server, "stale 7"), "ok");
    EXPECT_EQ(RunServerCommand(server, "owner rival"), "ok");
    EXPECT_EQ(RunServerCommand(server, "owner -"), "ok");
    EXPECT_EQ(RunServerCommand(server, "end 7"), "ok");
    EXPECT_TRUE(server.GetImageGuids().empty());
    // The image was ended just above, so the same command that gave "ok" two lines earlier now has
    // no target.
    EXPECT_EQ(RunServerCommand(server, "owner rival"), "none");

    EXPECT_EQ(RunServerCommand(server, "start " + std::to_string(kQuoteScreen)), "ok");
    EXPECT_EQ(RunServerCommand(server, "restart forget"), "ok");
    EXPECT_TRUE(server.GetImageGuids().empty());
    EXPECT_EQ(RunServerCommand(server, "start 9999"), "none");

    // These are checked for being understood, not for their effect. They share one server, so
    // switches such as silent, stall and deaf are turned off again after being turned on.
    for (const char* line : {"drop", "refuse", "pend", "restart keep", "restart new", "create 42", "refuse-logons 5",
                             "accept-logons", "unanswered-logons 2", "silent on", "silent off", "drop-at-object 200",
                             "drop-after-logon", "unanswered any", "unanswered password", "unanswered image 107",
                             "unanswered image -1", "unanswered object 200", "drop-after-answer", "stall on",
                             "stall off", "deaf on", "deaf off", "stall-at-image 102", "stall-at-image -1", "refuse held 102",
                             "refuse held -1", "unanswered object 200 release"})
        EXPECT_EQ(RunServerCommand(server, line), "ok") << line;

    // A new definition; the server's own images and requests then use it.
    EXPECT_EQ(RunServerCommand(server, "define 42"), "ok");
    // Each define adds a version to the screen: the fixture's is 1, so the first gives 2 and the
    // second 3.
    EXPECT_EQ(server.GetLatestVersion(kQuoteScreen), 2);
    EXPECT_EQ(RunServerCommand(server, "define 42"), "ok");
    EXPECT_EQ(server.GetLatestVersion(kQuoteScreen), 3);
    EXPECT_EQ(RunServerCommand(server, "start 42"), "ok");
    EXPECT_EQ(RunServerCommand(server, "create 42"), "ok");
    EXPECT_EQ(RunServerCommand(server, "define 9999"), "none");
    EXPECT_EQ(RunServerCommand(server, "create 9999"), "none");
}

// A flood: every image gets the updates at once, each the next in sequence.
TEST(ServerCommandsTest, AFloodSendsEveryImageItsUpdatesAtOnce) {
    ScriptedServer server;
    server.Screens().AddFixtureScreens();
    ASSERT_TRUE(server.Start());
    // A flood needs at least one image; the two started next give it more than one to serve.
    EXPECT_EQ(RunServerCommand(server, "flood 3"), "none");
    ASSERT_EQ(RunServerCommand(server, "start 42"), "ok");
    ASSERT_EQ(RunServerCommand(server, "start 42"), "ok");
    EXPECT_EQ(RunServerCommand(server, "flood 250"), "ok");
    // The count is required and must be a number. The answer repeats the whole line, which lets
    // the sender see what was not understood.
    EXPECT_EQ(RunServerCommand(server, "flood"), "ERR unknown command flood");
    EXPECT_EQ(RunServerCommand(server, "flood x"), "ERR unknown command flood x");
}

TEST(ServerCommandsTest, AnUnknownOrMalformedCommandIsRefusedWithWhy) {
    // Never started, as a malformed line is refused without a running server. The list covers
    // missing arguments, wrong words, negative numbers and extra words after an otherwise valid
    // command.
    ScriptedServer server;
    for (const char* line : {"", "explode", "end", "end -1", "end x", "restart sideways", "drop now", "start", "define",
                             "refuse-logons", "refuse-logons x", "accept-logons now", "unanswered-logons -1",
                             "silent", "silent maybe", "drop-at-object", "drop-at-object x",
                             "drop-after-logon now", "unanswered", "unanswered sideways", "unanswered image",
                             "unanswered image x", "unanswered object -1", "unanswered password now", "stall",
                             "stall maybe", "stall on now", "deaf", "deaf maybe", "deaf off now", "refuse held",
                             "refuse held x", "refuse later 102", "unanswered object 200 later",
                             "unanswered object 200 release now"})
        EXPECT_TRUE(RunServerCommand(server, line).starts_with("ERR")) << '"' << line << '"';
}

// A newer client: only its version is accepted for the application, and its installer waits in
// numbered parts under the installer object, each of its bytes the part's number.
TEST(ServerCommandsTest, NewerClientServesOnlyItsVersionAndTheInstallersParts) {
    // Not started either: the objects are read straight from the server with GetObject.
    ScriptedServer server;
    const std::string application = "5C1E7B9A-3D42-4F6B-9A8E-2B7D4C0F1A63";
    const std::string installer = "6D2F8CAB-3D42-4F6B-9A8E-2B7D4C0F1A63";
    EXPECT_EQ(RunServerCommand(server, "newer-client " + application + " " + installer + " 9.9 3"), "ok");
    GuidString installerGuid;
    installerGuid.SetFromString(installer);
    const std::optional<std::vector<uint8_t>> header = server.GetObject(kClientObjectClass, installerGuid);
    ASSERT_TRUE(header.has_value());
    // The installer's own GUID holds the number of parts as four bytes, lowest first, so 3 parts
    // give 3, 0, 0, 0.
    EXPECT_EQ(*header, (std::vector<uint8_t>{3, 0, 0, 0}));
    for (uint32_t k = 1; k <= 3; ++k) {
        platform::GUID part = installerGuid.GetGuid();
        // A part's GUID is the installer's with the part number added to its first field: 6D2F8CAB
        // becomes 6D2F8CAC for part 1 and 6D2F8CAE for part 3. Numbering starts at 1, because
        // adding 0 would give the GUID of the header.
        part.Data1 += k;
        // GetObject returns an optional, and an empty one is unequal to any vector, so a missing
        // part fails the check without being read.
        EXPECT_EQ(server.GetObject(kClientObjectClass, GuidString(part)),
                  std::vector<uint8_t>(kNewerClientPartBytes, static_cast<uint8_t>(k)));
    }
    GuidString applicationGuid;
    applicationGuid.SetFromString(application);
    const std::optional<std::vector<uint8_t>> versions = server.GetObject(kClientObjectClass, applicationGuid);
    ASSERT_TRUE(versions.has_value());
    // The stored bytes are searched as text for the version, so the check does not depend on what
    // surrounds it.
    EXPECT_NE(std::string(versions->begin(), versions->end()).find("9.9"), std::string::npos);

    const std::string ids = application + " " + installer;
    // In turn: no arguments, no part count, an application ID that is not a GUID, and part counts
    // of 0 and 101, both outside the accepted range.
    const std::vector<std::string> malformed = {"newer-client", "newer-client " + ids + " 9.9",
                                                "newer-client x " + installer + " 9.9 3",
                                                "newer-client " + ids + " 9.9 0", "newer-client " + ids + " 9.9 101"};
    for (const std::string& line : malformed)
        EXPECT_TRUE(RunServerCommand(server, line).starts_with("ERR")) << '"' << line << '"';
}

} // namespace
} // namespace TheTovrik::testing
