/*
 * Cuts the connection between a logged-on client and a scripted server in several ways and checks
 * what is left after the client comes back. SetUp logs on and creates one image, keeping the
 * session GUID and the image GUID as the reference for later comparisons. A test then drops or
 * restarts the server, calls Reconnect to log on again and collect the active-image rows, and may
 * call Restore to ask for the image back. Reconnect must come before Restore, since a restore
 * needs the new connection.
 */
#include "ServerSession.h"
#include "TestClient.h"

#include "lists/ColumnInfoListBase.h"
#include "lists/ListTransportSink.h"
#include "net/ImageClientRequestMessage.h"
#include "net/MessageTypes.h"
#include "support/FixtureScreens.h"
#include "support/ScriptedServer.h"
#include "util/Locks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

namespace Screens = FixtureScreens;

// The workstation's active-image list as far as these tests look at it, with a column of its own
// that the server does not send.
class ActiveImagesTable : public ColumnInfoListBase<KQNull_Lock> {
public:
    // Both are 0 because string and integer columns are counted apart: Screen ID is the first
    // integer column and Global ID the first string column.
    static constexpr int kScreenId = 0;
    static constexpr int kGlobalId = 0;

    ActiveImagesTable() {
        AddIntColumn('A', 0, "Screen ID");
        AddStringColumn('B', "", "Global ID");
        AddStringColumn('C', "", "Host Abrv");
        SetListId(kActiveImagesListId);
    }

    std::vector<std::string> Guids() const {
        std::vector<std::string> guids;
        for (int row = 0; row < GetRowCount(); ++row)
            guids.push_back(GetString(row, kGlobalId));
        return guids;
    }
};

// The record repeats the screen, version and title the image was created with, and the GUID stands
// both in the request and in the record. A server that has forgotten the image thus has what it
// needs to make it again under the same GUID.
std::unique_ptr<ImageClientRequestMessage> RestoreRequest(const GuidString& image) {
    auto request = std::make_unique<ImageClientRequestMessage>(ImageRequestCode::RestoreImage, image);
    RestoreRecord record;
    record.value1 = Screens::kQuoteScreen;
    record.value2 = Screens::kVersion;
    record.text = "My Quotes";
    record.imageGuid = image;
    request->WriteRestoreRecord(record);
    return request;
}

class ReconnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Screens().AddFixtureScreens();
        ASSERT_TRUE(server.Start());
        client = std::make_unique<TestClient>(server.ClientUrl());
        ASSERT_TRUE(client->ConnectBlocking(nullptr));
        // Kept because a session that survives prompts with this same GUID again, while a server
        // that has lost it prompts with another.
        firstSession = LogOn(*client);
        ASSERT_NE(firstSession, GuidString(0));
        auto create = CreateRequest(Screens::kQuoteScreen, Screens::kVersion, "My Quotes", false);
        ASSERT_TRUE(client->Send(*create));
        auto created = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 0);
        ASSERT_TRUE(created);
        image = created->GetImageGuid();
    }

    // Waits for the loss, connects again and logs on; the active-image rows the server sent.
    std::vector<std::string> Reconnect(int losses, GuidString* prompt) {
        EXPECT_TRUE(client->WaitForDisconnects(losses));
        // Messages left over from the old connection are thrown away, so the calls below can only
        // be satisfied by what the new one brings.
        client->Discard();
        EXPECT_TRUE(client->ConnectBlocking(nullptr));
        // Command 2 is the server's prompt. Its GUID goes back through the pointer, so a test can
        // tell an old session from a new one; without a prompt the pointer's target is left as it
        // was.
        auto request = client->TakeAs<LogonMessage>(MessageType::kLogon, 2);
        if (!request)
            return {};
        *prompt = request->GetGuid();
        // The workstation logs on again with the GUID of its first prompt.
        auto logon = LogonRequest("trader", "secret", firstSession);
        EXPECT_TRUE(client->Send(*logon));
        // An accepted logon is followed by the two lists. Each is waited for, and the second holds
        // the rows to return.
        EXPECT_TRUE(client->Take(MessageType::kLogon, 0));
        EXPECT_TRUE(client->Take(MessageType::kListTransport, kStockImagesListId));
        auto active = client->Take(MessageType::kListTransport, kActiveImagesListId);
        ActiveImagesTable table;
        ListTransportSink sink(&table, &table);
        if (active)
            sink.ReadUpdate(active.get(), true);
        return table.Guids();
    }

    std::unique_ptr<ImageClientRequestMessage> Restore() {
        auto restore = RestoreRequest(image);
        EXPECT_TRUE(client->Send(*restore));
        // Taken without naming a command, so a refusal comes back as well as a success; callers
        // tell them apart by GetCmd.
        return client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest);
    }

    ScriptedServer server;
    std::unique_ptr<TestClient> client;
    GuidString firstSession{0};
    GuidString image{0};
};

TEST_F(ReconnectionTest, ADropKeepsTheSessionAndTheImagesAndTheTranscriptKeepsTheOrder) {
    // The server cuts the connection when the save arrives, so the client gets a disconnect where
    // it would have had a reply.
    server.DropOnNext(MessageType::kImageClientRequest, ImageRequestCode::SaveImage);
    ImageClientRequestMessage save(ImageRequestCode::SaveImage, image);
    ASSERT_TRUE(client->Send(save));

    GuidString prompt(0);
    EXPECT_EQ(Reconnect(1, &prompt), std::vector<std::string>{image.GetText()});
    EXPECT_EQ(prompt, firstSession);
    auto restored = Restore();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->GetCmd(), 0);
    EXPECT_EQ(restored->GetImageGuid(), image);

    ASSERT_TRUE(server.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                       ImageRequestCode::RestoreImage, 1));
    std::vector<std::string> order;
    // Heartbeats are left out, as their number depends on timing and would make the order differ
    // from run to run.
    for (const TranscriptEntry& entry : server.GetTranscript().Entries())
        if (entry.type != MessageType::kHeartbeat)
            order.push_back(std::to_string(entry.type) + "/" + std::to_string(entry.command));
    // Type and command of what the client sent: logon 1005/3, create 1003/100, the save 1003/104
    // that caused the drop, the second logon, and restore 1003/106. The save is written down
    // although it was never answered.
    const std::vector<std::string> expected = {"1005/3", "1003/100", "1003/104", "1005/3", "1003/106"};
    EXPECT_EQ(order, expected) << server.GetTranscript().Describe();
}

TEST_F(ReconnectionTest, ARestartWithTheImagesGoneGivesANewSessionAndNoRows) {
    server.Restart(RestartMode::ForgetImages);
    GuidString prompt(0);
    EXPECT_TRUE(Reconnect(1, &prompt).empty());
    EXPECT_NE(prompt, firstSession);
    EXPECT_FALSE(server.HasImage(image));

    // Applies to one restore only, which is why the second one below goes through.
    server.RefuseNext(MessageType::kImageClientRequest, ImageRequestCode::RestoreImage, 1, "KQ_SID_CONFLICT");
    auto refused = Restore();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetCmd(), 1);
    EXPECT_EQ(refused->GetText1(), "KQ_SID_CONFLICT");
    EXPECT_FALSE(server.HasImage(image));

    // Unrefused, a restore brings the image back under its own GUID.
    auto restored = Restore();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->GetCmd(), 0);
    EXPECT_EQ(restored->GetImageGuid(), image);
    EXPECT_TRUE(server.HasImage(image));
}

TEST_F(ReconnectionTest, ARestartWithNewGuidsListsTheImagesUnderThem) {
    server.Restart(RestartMode::NewGuids);
    GuidString prompt(0);
    const std::vector<std::string> rows = Reconnect(1, &prompt);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0], image.GetText());
    EXPECT_EQ(server.GetImageGuids().front().GetText(), rows[0]);
}

TEST_F(ReconnectionTest, ASilentServerSendsNoPrompt) {
    // Silence is set before the drop, so the server is already silent when the client connects
    // again.
    server.SetSilent(true);
    server.DropAll();
    ASSERT_TRUE(client->WaitForDisconnects(1));
    // Clears what SetUp's connection left behind, so a logon message found below would have to
    // come from the new connection.
    client->Discard();
    ASSERT_TRUE(client->ConnectBlocking(nullptr));
    // Everything the server sends goes out in order: a heartbeat's answer after a prompt would
    // follow it, so the answer alone proves there was none.
    MessageObject heartbeat(MessageType::kHeartbeat, 0, 0, true);
    heartbeat.WriteU32(1);
    ASSERT_TRUE(client->Send(heartbeat));
    ASSERT_TRUE(client->Take(MessageType::kHeartbeat));
    EXPECT_FALSE(client->Has(MessageType::kLogon));
    EXPECT_EQ(server.GetLoggedOnCount(), 0);
}

} // namespace
} // namespace TheTovrik::testing
