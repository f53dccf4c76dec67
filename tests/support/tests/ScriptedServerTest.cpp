/*
 * Checks the server's logon exchange on a bare connection, without a shared fixture. The server
 * speaks first with a prompt, the client answers with a name and a password tied to the prompt's
 * GUID, and the server accepts or refuses. The first test runs the exchange under each combination
 * of compression and encryption; the second leaves one logon without an answer.
 */
#include "ServerSession.h"
#include "TestClient.h"

#include "net/ImageClientRequestMessage.h"
#include "net/ListTransportMessage.h"
#include "net/LogonMessage.h"
#include "net/MessageTypes.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TheTovrik::testing {
namespace {

struct FilterCase {
    bool compress;
    bool encrypt;
};

class ScriptedServerFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ScriptedServerFilterTest, PromptsChecksTheDigestAndRefusesAWrongOneWithReasonAndText) {
    ScriptedServerOptions options;
    options.compress = GetParam().compress;
    options.encrypt = GetParam().encrypt;
    ScriptedServer server(options);
    ASSERT_TRUE(server.Start());
    ASSERT_NE(server.GetPort(), 0);

    TestClient client(server.ClientUrl());
    ASSERT_TRUE(client.ConnectBlocking(nullptr));
    auto prompt = client.TakeAs<LogonMessage>(MessageType::kLogon, 2);
    ASSERT_TRUE(prompt);
    // The prompt's GUID is the session's, and LogonRequest takes it with the password, so a logon
    // can only be made after the prompt is in.
    EXPECT_EQ(prompt->GetGuid(), server.GetSessionGuid());
    EXPECT_EQ(prompt->GetTextA(), "Test");
    EXPECT_EQ(prompt->GetTextB(), "TovrikTestServer");
    EXPECT_EQ(prompt->GetTextC(), "1");

    auto wrong = LogonRequest("trader", "guess", prompt->GetGuid());
    ASSERT_TRUE(client.Send(*wrong));
    auto refused = client.TakeAs<LogonMessage>(MessageType::kLogon, 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetTransactionId(), wrong->GetTransactionId());
    EXPECT_EQ(refused->GetErrorCode(), LogonReason::kFailed);
    EXPECT_EQ(refused->GetText1(), ServerText::kBadLogon);

    // The same connection and the same prompt serve again: a refused logon neither closes the
    // connection nor calls for a new prompt.
    auto right = LogonRequest("trader", "secret", prompt->GetGuid());
    ASSERT_TRUE(client.Send(*right));
    auto accepted = client.TakeAs<LogonMessage>(MessageType::kLogon, 0);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->GetTransactionId(), right->GetTransactionId());
    EXPECT_TRUE(client.Take(MessageType::kListTransport, kStockImagesListId));
    EXPECT_TRUE(client.Take(MessageType::kListTransport, kActiveImagesListId));

    // Waits until two messages of type logon with command 3, the client's request, have been
    // written down: the refused one and the accepted one.
    ASSERT_TRUE(server.GetTranscript().WaitForMessages(MessageType::kLogon, 3, 2));
    const auto logons = server.GetTranscript().Of(MessageType::kLogon);
    ASSERT_EQ(logons.size(), 2u);
    EXPECT_EQ(logons[0].body, "Logon user trader");
    // The refused attempt does not count as a logon, so the total is 1 and not 2.
    EXPECT_EQ(server.GetLoggedOnCount(), 1);
}

// All four combinations, so a fault in one filter can be told from a fault in the two together.
INSTANTIATE_TEST_SUITE_P(EveryFilter, ScriptedServerFilterTest,
                         ::testing::Values(FilterCase{false, false}, FilterCase{true, false},
                                           FilterCase{false, true}, FilterCase{true, true}));

// A logon left unanswered is still written down; the one after it is answered as usual.
TEST(ScriptedServerTest, AnUnansweredLogonGetsNoReplyAndTheNextIsAnswered) {
    ScriptedServer server;
    ASSERT_TRUE(server.Start());
    server.LeaveLogonsUnanswered(1);
    TestClient client(server.ClientUrl());
    ASSERT_TRUE(client.ConnectBlocking(nullptr));
    auto prompt = client.TakeAs<LogonMessage>(MessageType::kLogon, 2);
    ASSERT_TRUE(prompt);

    ASSERT_TRUE(client.Send(*LogonRequest("trader", "secret", prompt->GetGuid())));
    // No reply will come, so the transcript is the only sign that the first logon has arrived and
    // used up the one that is to go unanswered.
    ASSERT_TRUE(server.GetTranscript().WaitForMessages(MessageType::kLogon, 3, 1));
    ASSERT_TRUE(client.Send(*LogonRequest("trader", "secret", prompt->GetGuid())));
    ASSERT_TRUE(client.TakeAs<LogonMessage>(MessageType::kLogon, 0));
    // One acceptance was taken for two logons; nothing further of that type may be waiting.
    EXPECT_FALSE(client.Has(MessageType::kLogon));
    EXPECT_EQ(server.GetLoggedOnCount(), 1);
}

} // namespace
} // namespace TheTovrik::testing
