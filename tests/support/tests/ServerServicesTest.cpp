/*
 * Runs a scripted server in the test's own process and talks to it through real client
 * connections, checking what its services answer. A test arms the server or sends it a message,
 * takes the answer by message type and command, and then compares it with the server's stored
 * objects or its transcript of requests. List answers go through a transport sink into a local
 * table, so the columns and rows are checked as a client would hold them. Most tests share a
 * fixture that starts the server and logs one client on first; the image list and heartbeat tests
 * build their own server because they need the logon's lists or other options.
 */
#include "ServerSession.h"
#include "TestClient.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "interface/InterfaceLoader.h"
#include "interface/InterfaceTypes.h"
#include "interface/KQInterface.h"
#include "lists/ColumnInfoListBase.h"
#include "lists/ListTransportSink.h"
#include "net/ListTransportMessage.h"
#include "net/ChangePasswordMessage.h"
#include "net/ImageClientRequestMessage.h"
#include "net/ImageStatusMessage.h"
#include "net/ImageUpdateMessage.h"
#include "net/MessageTypes.h"
#include "net/PersistentObjectRequestMessage.h"
#include "peers/FieldIOPeerList.h"
#include "peers/NetworkIOPeerCreator.h"
#include "support/FixtureScreens.h"
#include "support/ScriptedServer.h"
#include "util/Locks.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"
#include "util/PasswordDigest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace TheTovrik::testing {
namespace {

namespace Screens = FixtureScreens;

// Object class that the workspace tests put in their requests; the server's object list is
// expected to give it back in the TYPE column.
constexpr uint32_t kWorkspaceClass = 103;

// A local list of named columns for what the server's list messages carry.
class NamedTable : public ColumnInfoListBase<KQNull_Lock> {
public:
    // Column keys run on through both loops, so four integer and two string columns get A to D and
    // then E and F. The tests read the two kinds with separate indexes, each from 0: the first
    // string column is GetString(row, 0) however many integer columns precede it.
    NamedTable(int listId, const std::vector<std::string>& intColumns, const std::vector<std::string>& stringColumns) {
        char key = 'A';
        for (const auto& name : intColumns)
            AddIntColumn(key++, 0, name);
        for (const auto& name : stringColumns)
            AddStringColumn(key++, "", name);
        // The same id appears as the command of the list message that fills the table, which is
        // how the tests pick the right message.
        SetListId(listId);
    }
};

// The bytes are copied into a vector so that they outlive the digest object, which ends with this
// function.
std::vector<uint8_t> DigestOf(std::string password) {
    PasswordDigest digest(password, 0);
    return std::vector<uint8_t>(digest.GetDigest(), digest.GetDigest() + digest.GetLength());
}

// Each test gets a fresh server holding the fixture screens and one client that is already logged
// on, so requests made through the client are never refused for want of a logon.
class ServerServicesTest : public ::testing::Test {
protected:
    // A fatal failure inside SetUp makes the test framework skip the test body, so the tests can
    // use server and client without checking them.
    void SetUp() override { Begin({}); }

    // Returns nothing because the ASSERT macros can only be used in a void function. The screens
    // are in place before the server starts, so the first logon already finds them on the stock
    // list.
    void Begin(ScriptedServerOptions options) {
        // An existing client goes before the server it is connected to is replaced.
        client.reset();
        server = std::make_unique<ScriptedServer>(options);
        server->Screens().AddFixtureScreens();
        ASSERT_TRUE(server->Start());
        client = Connect();
        ASSERT_NE(LogOn(*client), GuidString(0));
    }
    // The connection comes back without a logon, which lets a test look at the prompt, log on by
    // itself or send a request too early. EXPECT is used because the function returns a value; a
    // failed connect is recorded and the client still returned.
    std::unique_ptr<TestClient> Connect() {
        auto connected = std::make_unique<TestClient>(server->ClientUrl());
        EXPECT_TRUE(connected->ConnectBlocking(nullptr));
        return connected;
    }
    // Asks for a quote screen image without its interface file and returns the new image's id from
    // the reply with command 0. Without such a reply the id is GuidString(0). The image's first
    // full update is left for the caller to take.
    GuidString CreateQuotes() {
        auto request = CreateRequest(Screens::kQuoteScreen, Screens::kVersion, "Q", false);
        EXPECT_TRUE(client->Send(*request));
        auto reply = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 0);
        return reply ? reply->GetImageGuid() : GuidString(0);
    }
    // Sends one operation on the workspace class and returns its answer, or null when none comes.
    // No command is given to TakeAs, so a refusal is returned just like a success and the caller
    // checks GetCmd. Without data the request carries an empty stream.
    std::unique_ptr<PersistentObjectRequestMessage> Object(int32_t op, const GuidString& guid,
                                                           const std::string& data = {}) {
        PersistentObjectRequestMessage request(guid, kWorkspaceClass, op, 1);
        request.GetData().Write(data.data(), static_cast<int32_t>(data.size()));
        EXPECT_TRUE(client->Send(request));
        auto reply = client->TakeAs<PersistentObjectRequestMessage>(MessageType::kPersistentObjectRequest);
        if (reply) {
            // The transaction id ties the answer to this request; an answer left over from an
            // earlier one would be caught here.
            EXPECT_EQ(reply->GetTransactionId(), request.GetTransactionId());
        }
        return reply;
    }
    // Takes the next image request answer whatever its command, so both 0 for success and 1 for a
    // refusal reach the caller. The result is null when no answer comes.
    std::unique_ptr<ImageClientRequestMessage> Request(int32_t code, const GuidString& guid) {
        ImageClientRequestMessage request(code, guid);
        EXPECT_TRUE(client->Send(request));
        return client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest);
    }

    // Declared before the client so that it is destroyed after it: members go in reverse order,
    // and the connection closes while the server still exists.
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<TestClient> client;
};

// Takes one object through its whole life. The same id is used throughout, so the last retrieve
// can only fail because the remove took effect.
TEST_F(ServerServicesTest, PersistentObjectsAreStoredRetrievedAndRemoved) {
    const GuidString workspace;
    auto stored = Object(PersistentObjectOp::StoreObject, workspace, "layout one");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetCmd(), 0);
    auto retrieved = Object(PersistentObjectOp::RetrieveObject, workspace);
    ASSERT_TRUE(retrieved);
    EXPECT_EQ(retrieved->GetCmd(), 0);
    NetworkStream& data = retrieved->GetData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.GetBuffer()), static_cast<size_t>(data.GetSize())),
              "layout one");
    // Looks into the server's own store as well, so the bytes are known to be kept there and not
    // merely echoed in an answer.
    EXPECT_EQ(server->GetObject(kWorkspaceClass, workspace), std::vector<uint8_t>({'l', 'a', 'y', 'o', 'u', 't', ' ',
                                                                                    'o', 'n', 'e'}));
    EXPECT_EQ(Object(PersistentObjectOp::RemoveObject, workspace)->GetCmd(), 0);
    auto missing = Object(PersistentObjectOp::RetrieveObject, workspace);
    ASSERT_TRUE(missing);
    // A refusal has command 1 and its reason in the first text, where a success has command 0.
    EXPECT_EQ(missing->GetCmd(), 1);
    EXPECT_EQ(missing->GetText1(), ServerText::kUnknownObject);
}

TEST_F(ServerServicesTest, TheWorkspaceListCarriesIdsNamesAndUsersAndFollowsSavesRenamesAndRemovals) {
    const GuidString mine(0x11);
    const GuidString renamed(0x22);
    const GuidString shared(0x33);
    // Stored directly on the server under user 0, unlike the two workspaces saved over the
    // connection, which must be listed under kOwnObjectsUserId.
    server->PutObject(kWorkspaceClass, shared, {1}, "Desk Layout", 0);
    // An object of another class. It must stay out of the workspace list, which is why three rows
    // are expected below and not four.
    server->PutObject(kClientObjectClass, GuidString(0x44), {2}, "not a workspace");
    // Differs from the fixture's Object in that it sets the name and lets the caller choose the
    // selector, which the list request needs.
    auto send = [this](int32_t op, const GuidString& guid, const std::string& name, const std::string& data,
                       uint32_t selector) {
        PersistentObjectRequestMessage request(guid, kWorkspaceClass, op, selector);
        request.SetText(name);
        request.GetData().Write(data.data(), static_cast<int32_t>(data.size()));
        EXPECT_TRUE(client->Send(request));
        return client->TakeAs<PersistentObjectRequestMessage>(MessageType::kPersistentObjectRequest);
    };
    ASSERT_EQ(send(PersistentObjectOp::UpdateObject, mine, "Morning", "stream one", 1)->GetCmd(), 0);
    ASSERT_EQ(send(PersistentObjectOp::UpdateObject, renamed, "Evening", "stream two", 1)->GetCmd(), 0);
    // A rename carries the name alone and keeps the workspace.
    ASSERT_EQ(send(PersistentObjectOp::UpdateObject, renamed, "Late", "", 1)->GetCmd(), 0);
    auto loaded = send(PersistentObjectOp::RetrieveObject, renamed, "", "", 1);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetText(), "Late");
    // The ten bytes of "stream two" are still there: the empty data of the rename did not
    // overwrite them.
    EXPECT_EQ(loaded->GetData().GetSize(), 10);

    // The workstation's list of workspaces, filled from the reply's list as the client reads it.
    auto readList = [&]() {
        // The zero id with the selector 0xFFFFFFFF asks for the list of the class instead of one
        // object, and the answer is marked with ResultIsList.
        auto reply = send(PersistentObjectOp::RetrieveObject, GuidString(0), "", "", 0xFFFFFFFF);
        auto table = std::make_unique<NamedTable>(kObjectListId,
                                                  std::vector<std::string>{"TYPE", "TIMESTAMP", "VERSION", "USERID"},
                                                  std::vector<std::string>{"ID", "NAME"});
        EXPECT_TRUE(reply);
        // Returns the empty table instead of null, so the caller fails on its row count and does
        // not dereference a null pointer.
        if (!reply)
            return table;
        EXPECT_EQ(reply->GetCmd(), PersistentObjectOp::ResultIsList);
        ListTransportSink sink(table.get(), table.get());
        // ReadResultList hands the embedded list message to the callback, which feeds it to the
        // sink and so fills the table.
        EXPECT_TRUE(reply->ReadResultList([&sink](ListTransportMessage& list) { sink.ReadUpdate(&list, true); }));
        return table;
    };
    std::unique_ptr<NamedTable> list = readList();
    ASSERT_EQ(list->GetRowCount(), 3);
    // Rows in GUID order: ID and NAME are string columns 0 and 1, USERID the fourth integer column.
    const std::vector<std::tuple<GuidString, std::string, int32_t>> expected = {
        {mine, "Morning", kOwnObjectsUserId}, {renamed, "Late", kOwnObjectsUserId}, {shared, "Desk Layout", 0}};
    for (int row = 0; row < 3; ++row) {
        // Adds the row number to any failure in the loop, since the four checks read the same for
        // each row.
        SCOPED_TRACE(row);
        EXPECT_EQ(list->GetString(row, 0), std::get<0>(expected[row]).GetText());
        EXPECT_EQ(list->GetString(row, 1), std::get<1>(expected[row]));
        EXPECT_EQ(list->GetInt(row, 3), std::get<2>(expected[row]));
        EXPECT_EQ(list->GetInt(row, 0), static_cast<int32_t>(kWorkspaceClass));
    }

    ASSERT_EQ(send(PersistentObjectOp::RemoveObject, mine, "", "", 1)->GetCmd(), 0);
    // Read into a new table, so the removed row cannot linger from the first reading. With 0x11
    // gone, the workspace with id 0x22 moves up from row 1 to row 0.
    list = readList();
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(list->GetString(0, 1), "Late");
}

TEST_F(ServerServicesTest, ClientVersionsAndInstallerPartsAreObjectsOfTheClientClass) {
    // Two default-constructed ids that have to differ, because both objects live in the same class
    // and are told apart by id alone.
    const GuidString application, installer;
    server->PutClientVersions(application, {"3.1", "DEVELOPMENT"});
    server->PutInstaller(installer, {{1, 2, 3}, {4, 5}});
    // Takes only an answer with command 0, so a refusal ends up as an empty vector. The bytes are
    // copied before the reply that owns the stream goes away.
    auto retrieve = [&](const GuidString& guid) {
        PersistentObjectRequestMessage request(guid, kClientObjectClass, PersistentObjectOp::RetrieveObject, 0);
        EXPECT_TRUE(client->Send(request));
        auto reply = client->TakeAs<PersistentObjectRequestMessage>(MessageType::kPersistentObjectRequest, 0);
        NetworkStream* data = reply ? &reply->GetData() : nullptr;
        return data ? std::vector<uint8_t>(data->GetBuffer(), data->GetBuffer() + data->GetSize())
                    : std::vector<uint8_t>();
    };
    const std::string text = "3.1|DEVELOPMENT";
    // The length comes first as four bytes, lowest first. "3.1|DEVELOPMENT" has 15 characters, so
    // the object starts 15, 0, 0, 0; the closing zero byte is not counted in the length, and the
    // whole is 20 bytes long.
    std::vector<uint8_t> versions = {static_cast<uint8_t>(text.size()), 0, 0, 0};
    versions.insert(versions.end(), text.begin(), text.end());
    versions.push_back(0);
    EXPECT_EQ(retrieve(application), versions);
    // The installer's own id yields just the number of parts, here 2, as four bytes with the
    // lowest first.
    EXPECT_EQ(retrieve(installer), std::vector<uint8_t>({2, 0, 0, 0}));
    platform::GUID second = installer.GetGuid();
    // Parts are found by adding their number, counted from 1, to the first field of the
    // installer's id. Adding 2 gives the second part, the bytes 4 and 5.
    second.Data1 += 2;
    EXPECT_EQ(retrieve(GuidString(second)), std::vector<uint8_t>({4, 5}));
}

// An outage at the version check: a request about another class is still answered, and the
// client-class one drops the connection unanswered.
TEST_F(ServerServicesTest, ADropAtAnObjectClassWaitsForARequestOfThatClass) {
    server->PutClientVersions(GuidString(), {"3.1"});
    server->DropOnNextObjectRequest(kClientObjectClass);
    // Nothing is stored under this new id, so the answer is a refusal; the test needs only that
    // some answer comes while the drop is armed.
    auto workspace = Object(PersistentObjectOp::RetrieveObject, GuidString());
    ASSERT_TRUE(workspace) << "the answer to the other class";

    PersistentObjectRequestMessage versions(GuidString(), kClientObjectClass, PersistentObjectOp::RetrieveObject, 0);
    ASSERT_TRUE(client->Send(versions));
    EXPECT_TRUE(client->WaitForDisconnects(1)) << "the drop at the client-class request";
    // Checked after the disconnect, when no late answer can arrive on that connection any more.
    EXPECT_FALSE(client->Has(MessageType::kPersistentObjectRequest));
}

// A request left unanswered is written down and gets no answer, the line kept: the request after
// it is answered, and so is the next of the same kind.
TEST_F(ServerServicesTest, AnUnansweredRequestGetsNoAnswerWhileTheLineAndTheRequestsAfterItGoOn) {
    server->PutClientVersions(GuidString(), {"3.1"});
    // The -1 stands where a command could be given, so the match rests on the message type and the
    // object class. The workspace request sent next has the same type and must not use up the
    // rule.
    server->LeaveNextUnanswered(MessageType::kPersistentObjectRequest, -1, kClientObjectClass);
    PersistentObjectRequestMessage versions(GuidString(), kClientObjectClass, PersistentObjectOp::RetrieveObject, 0);
    ASSERT_TRUE(client->Send(versions));
    // Answered in order: the answer to the request after it would come second.
    ASSERT_TRUE(Object(PersistentObjectOp::RetrieveObject, GuidString())) << "the answer to the request after it";
    EXPECT_FALSE(client->Has(MessageType::kPersistentObjectRequest)) << "an answer to the unanswered request";
    // Both requests are in the transcript, the one without an answer included.
    EXPECT_EQ(server->GetTranscript().Of(MessageType::kPersistentObjectRequest).size(), 2u);

    // The same kind of request once more: the rule covered one request and is used up, so this one
    // must be answered.
    PersistentObjectRequestMessage again(GuidString(), kClientObjectClass, PersistentObjectOp::RetrieveObject, 0);
    ASSERT_TRUE(client->Send(again));
    auto reply = client->TakeAs<PersistentObjectRequestMessage>(MessageType::kPersistentObjectRequest);
    ASSERT_TRUE(reply) << "the answer to the next of the kind";
    EXPECT_EQ(reply->GetTransactionId(), again.GetTransactionId());
    EXPECT_EQ(server->GetConnectionCount(), 1);
}

// An unanswered request that releases what was held: the held answer goes out as that request
// arrives, and the request itself still gets none.
TEST_F(ServerServicesTest, AnUnansweredRequestThatReleasesSendsTheHeldAnswerAsItArrives) {
    server->PutClientVersions(GuidString(), {"3.1"});
    server->HoldNext(MessageType::kPersistentObjectRequest, -1);
    PersistentObjectRequestMessage held(GuidString(), kWorkspaceClass, PersistentObjectOp::RetrieveObject, 1);
    ASSERT_TRUE(client->Send(held));
    // Waits until the server has read the request. Without this, finding no answer could simply
    // mean that the request had not arrived yet.
    ASSERT_TRUE(server->GetTranscript().WaitForMessages(MessageType::kPersistentObjectRequest, -1, 1));
    EXPECT_FALSE(client->Has(MessageType::kPersistentObjectRequest)) << "the held answer before the release";

    // The last argument makes the unanswered request release what is held.
    server->LeaveNextUnanswered(MessageType::kPersistentObjectRequest, -1, kClientObjectClass, true);
    PersistentObjectRequestMessage releasing(GuidString(), kClientObjectClass, PersistentObjectOp::RetrieveObject, 0);
    ASSERT_TRUE(client->Send(releasing));
    auto reply = client->TakeAs<PersistentObjectRequestMessage>(MessageType::kPersistentObjectRequest);
    ASSERT_TRUE(reply) << "the held answer as the releasing request arrived";
    // The id must be that of the held request. An answer to the releasing request would have the
    // same type and could otherwise pass for it.
    EXPECT_EQ(reply->GetTransactionId(), held.GetTransactionId());
    ASSERT_TRUE(server->GetTranscript().WaitForMessages(MessageType::kPersistentObjectRequest, -1, 2));
    EXPECT_FALSE(client->Has(MessageType::kPersistentObjectRequest)) << "an answer to the releasing request";
}

// A stalled server takes in nothing and answers nothing while its connection stays open; once it
// goes on, the request written meanwhile is read and answered.
TEST_F(ServerServicesTest, AStalledServerReadsAndAnswersNothingUntilItGoesOn) {
    server->SetStalled(true);
    PersistentObjectRequestMessage request(GuidString(), kWorkspaceClass, PersistentObjectOp::RetrieveObject, 1);
    ASSERT_TRUE(client->Send(request));
    // Here the wait is meant to run out: 1500 milliseconds pass without the request turning up in
    // the transcript. The test takes at least that long when it succeeds.
    EXPECT_FALSE(server->GetTranscript().WaitForMessages(MessageType::kPersistentObjectRequest, -1, 1,
                                                         std::chrono::milliseconds(1500)))
        << "the request read while stalled";
    EXPECT_FALSE(client->Has(MessageType::kPersistentObjectRequest)) << "an answer while stalled";
    // Shows that the silence comes from the stall and not from a lost connection.
    EXPECT_EQ(server->GetConnectionCount(), 1);

    server->SetStalled(false);
    auto reply = client->TakeAs<PersistentObjectRequestMessage>(MessageType::kPersistentObjectRequest);
    ASSERT_TRUE(reply) << "the answer once the server goes on";
    EXPECT_EQ(reply->GetTransactionId(), request.GetTransactionId());
}

// A stall at an image request: the request is written down and never answered, and the server
// reads nothing after it until it goes on; then the request after it is answered.
TEST_F(ServerServicesTest, AStallAtAnImageRequestHoldsEverythingAfterItUntilTheServerGoesOn) {
    server->StallOnNext(MessageType::kImageClientRequest, ImageRequestCode::OpenImage);
    ImageClientRequestMessage open(ImageRequestCode::OpenImage, GuidString());
    ASSERT_TRUE(client->Send(open));
    // Waits for the open request to be written down, so the server has reached the stalling point
    // before the next request is sent.
    ASSERT_TRUE(server->GetTranscript().WaitForMessages(MessageType::kImageClientRequest, ImageRequestCode::OpenImage, 1))
        << "the request it stalls at, written down";
    PersistentObjectRequestMessage request(GuidString(), kWorkspaceClass, PersistentObjectOp::RetrieveObject, 1);
    ASSERT_TRUE(client->Send(request));
    EXPECT_FALSE(server->GetTranscript().WaitForMessages(MessageType::kPersistentObjectRequest, -1, 1,
                                                         std::chrono::milliseconds(1500)))
        << "the request after it read while stalled";
    EXPECT_EQ(server->GetConnectionCount(), 1);

    // The same switch ends a stall that was started by a message and one that was set directly.
    server->SetStalled(false);
    auto reply = client->TakeAs<PersistentObjectRequestMessage>(MessageType::kPersistentObjectRequest);
    ASSERT_TRUE(reply) << "the answer once the server goes on";
    EXPECT_EQ(reply->GetTransactionId(), request.GetTransactionId());
    EXPECT_FALSE(client->Has(MessageType::kImageClientRequest)) << "an answer to the request it stalled at";
}

// A deaf server takes in nothing while its connection stays open, yet goes on sending: its
// heartbeats and what it is told to send. Once it hears again, the request written meanwhile is
// read and answered.
TEST_F(ServerServicesTest, ADeafServerReadsNothingButKeepsSendingUntilItHearsAgain) {
    server->SetDeaf(true);
    // Throws away what the client has received so far, so the heartbeat taken below is not one
    // that was already waiting.
    client->Discard();
    PersistentObjectRequestMessage request(GuidString(), kWorkspaceClass, PersistentObjectOp::RetrieveObject, 1);
    ASSERT_TRUE(client->Send(request));
    EXPECT_TRUE(client->Take(MessageType::kHeartbeat)) << "no heartbeat while deaf";
    // A message the server sends on its own account, with a command no earlier message in this
    // test has, so taking it proves that sending still works.
    ImageClientRequestMessage sent(999, GuidString());
    ASSERT_TRUE(server->SendToClients(sent));
    EXPECT_TRUE(client->Take(MessageType::kImageClientRequest, 999)) << "what the server was told to send";
    EXPECT_FALSE(server->GetTranscript().WaitForMessages(MessageType::kPersistentObjectRequest, -1, 1,
                                                         std::chrono::milliseconds(1500)))
        << "the request read while deaf";
    EXPECT_FALSE(client->Has(MessageType::kPersistentObjectRequest)) << "an answer while deaf";
    EXPECT_EQ(server->GetConnectionCount(), 1);

    server->SetDeaf(false);
    auto reply = client->TakeAs<PersistentObjectRequestMessage>(MessageType::kPersistentObjectRequest);
    ASSERT_TRUE(reply) << "the answer once the server hears again";
    EXPECT_EQ(reply->GetTransactionId(), request.GetTransactionId());
}

// An outage just after the logon: the logon is answered in full, and then the line goes. Only
// the next logon meets it.
TEST_F(ServerServicesTest, ADropAfterTheLogonAnswersItInFullThenDrops) {
    // The fixture's client logged on before this was armed, so the second client's logon is the
    // one that meets the drop.
    server->DropAfterNextLogon();
    auto second = Connect();
    ASSERT_NE(LogOn(*second), GuidString(0)) << "the logon's answer and the image lists";
    EXPECT_TRUE(second->WaitForDisconnects(1)) << "the drop after the logon";
    EXPECT_TRUE(Object(PersistentObjectOp::RetrieveObject, GuidString())) << "the session logged on before stays";
}

// The same after any request: here one whose answer carries the screen's interface file.
TEST_F(ServerServicesTest, ADropAfterAnyAnswerSendsItInFullThenDrops) {
    server->DropAfterNextRequest();
    // The last argument asks for the interface file along with the image, which gives the answer a
    // long body that a premature drop would cut short.
    ASSERT_TRUE(client->Send(*CreateRequest(Screens::kQuoteScreen, Screens::kVersion, "Q", true)));
    auto reply = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 0);
    ASSERT_TRUE(reply) << "the answer";
    // The loader reads from the current position, so the message is moved to its body first. A
    // successful load shows that the file came through to its end.
    reply->SeekToBody();
    InterfaceLoader loader(InterfaceSource::Files, InterfaceKindScreen);
    EXPECT_TRUE(loader.Load(reply.get())) << "the interface file whole";
    EXPECT_TRUE(client->WaitForDisconnects(1)) << "the drop after the answer";
}

// The first message field holds the digest of the old password and the second that of the new one.
// A wrong old digest is refused with command 1; the right one is accepted with command 0, and from
// then on only the new password logs on.
TEST_F(ServerServicesTest, APasswordChangeNeedsTheOldDigestAndTheNewOneLogsOn) {
    ChangePasswordMessage wrong(0);
    wrong.SetText1("trader");
    const std::vector<uint8_t> guess = DigestOf("guess"), old = DigestOf("secret"), next = DigestOf("newer");
    wrong.SetPasswordData1(guess.data(), guess.size());
    wrong.SetPasswordData2(next.data(), next.size());
    ASSERT_TRUE(client->Send(wrong));
    auto refused = client->TakeAs<ChangePasswordMessage>(MessageType::kChangePassword, 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetText1(), ServerText::kWrongOldPassword);

    ChangePasswordMessage right(0);
    right.SetText1("trader");
    right.SetPasswordData1(old.data(), old.size());
    right.SetPasswordData2(next.data(), next.size());
    ASSERT_TRUE(client->Send(right));
    ASSERT_TRUE(client->Take(MessageType::kChangePassword, 0));

    auto second = Connect();
    // A new connection is greeted with a logon message of command 2, whose id has to go into the
    // logon request.
    auto prompt = second->TakeAs<LogonMessage>(MessageType::kLogon, 2);
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(second->Send(*LogonRequest("trader", "secret", prompt->GetGuid())));
    EXPECT_TRUE(second->Take(MessageType::kLogon, 1));
    // Uses the id of the same prompt again: a refused logon leaves the connection open for another
    // try.
    ASSERT_TRUE(second->Send(*LogonRequest("trader", "newer", prompt->GetGuid())));
    EXPECT_TRUE(second->Take(MessageType::kLogon, 0));
}

TEST_F(ServerServicesTest, RequestsBeforeLogonAreRefused) {
    // The fixture's client is logged on to the same server at this moment, so the refusal shows
    // that a logon counts for its own connection only.
    auto stranger = Connect();
    ImageClientRequestMessage request(ImageRequestCode::RequestFullUpdate, GuidString());
    ASSERT_TRUE(stranger->Send(request));
    auto refused = stranger->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetText1(), ServerText::kNotLoggedOn);
}

TEST_F(ServerServicesTest, AListRequestIsAnsweredWithANoticeForTheListId) {
    // The server's columns come as Code and then Lots, while the table below declares Lots among
    // the integers and Code among the strings; each value must still land in its own column.
    server->SetRequestList(7, {{"Code", ListColumnType::kString}, {"Lots", ListColumnType::kInt}},
                           {{std::string("EUR"), 3}, {std::string("USD"), 5}});
    // The list id travels in the request's id. Two messages come back: the plain answer, taken
    // here, and a notice that has the list id as its command and carries the rows.
    auto reply = Request(ImageRequestCode::ListRequest, GuidString(7));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetCmd(), 0);
    auto notice = client->Take(MessageType::kListRequestNotice, 7);
    ASSERT_TRUE(notice);
    NamedTable table(7, {"Lots"}, {"Code"});
    ListTransportSink sink(&table, &table);
    sink.ReadUpdate(notice.get(), true);
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetString(1, 0), "USD");
    EXPECT_EQ(table.GetInt(1, 0), 5);
    // No list was set for 8, so the request is refused.
    EXPECT_EQ(Request(ImageRequestCode::ListRequest, GuidString(8))->GetCmd(), 1);
}

TEST(ServerListsTest, TheImageListsCarryTheWorkstationsColumnsAndFollowTheImages) {
    ScriptedServer server;
    server.Screens().AddFixtureScreens();
    ASSERT_TRUE(server.Start());
    TestClient client(server.ClientUrl());
    ASSERT_TRUE(client.ConnectBlocking(nullptr));
    // The logon hands over the two list messages it received, which is why this test logs on by
    // itself instead of using the fixture.
    std::unique_ptr<MessageObject> stockList, activeList;
    ASSERT_NE(LogOn(client, &stockList, &activeList), GuidString(0));

    NamedTable stock(kStockImagesListId,
                     {"Screen ID", "Version", "Server Flags", "Life Cycle Flags", "Category", "Instance Limit",
                      "Load Factor", "User Rights"},
                     {"Screen Name"});
    ListTransportSink stockSink(&stock, &stock);
    // The same table and sink are kept for the whole test, so each later message must bring the
    // earlier contents up to date.
    stockSink.ReadUpdate(stockList.get(), true);
    ASSERT_EQ(stock.GetRowCount(), static_cast<int>(Screens::All().size()));
    EXPECT_EQ(stock.GetInt(0, 0), Screens::kQuoteScreen);
    EXPECT_EQ(stock.GetString(0, 0), "Quotes");
    EXPECT_EQ(stock.GetString(1, 0), "Blotter");
    EXPECT_EQ(stock.GetString(2, 0), "Grid");

    // The workstation's active list has a column of its own the server does not send.
    NamedTable active(kActiveImagesListId,
                      {"Screen ID", "Version", "Server Flags", "Life Cycle Flags", "Instance ID", "Market",
                       "InRecovery", "Owner ID", "Creator ID", "Process ID"},
                      {"Information", "Host Machine", "Global ID", "Owner Name", "CreatorUserName", "Host Abrv"});
    ListTransportSink activeSink(&active, &active);
    activeSink.ReadUpdate(activeList.get(), true);
    EXPECT_EQ(active.GetRowCount(), 0);

    auto create = CreateRequest(Screens::kQuoteScreen, Screens::kVersion, "My Quotes", false);
    ASSERT_TRUE(client.Send(*create));
    auto created = client.TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 0);
    ASSERT_TRUE(created);
    // The list message follows the answer to the create request. The temporary message lives until
    // the end of this statement, long enough for the sink to read it.
    activeSink.ReadUpdate(client.Take(MessageType::kListTransport, kActiveImagesListId).get(), true);
    ASSERT_EQ(active.GetRowCount(), 1);
    EXPECT_EQ(active.GetString(0, 0), "My Quotes");
    EXPECT_EQ(active.GetString(0, 1), "testhost");
    // The Global ID column holds the image's id as text, matching the id in the create answer.
    EXPECT_EQ(active.GetString(0, 2), created->GetImageGuid().GetText());
    EXPECT_EQ(active.GetString(0, 4), "trader");

    ImageClientRequestMessage take(ImageRequestCode::TakeOwnership, created->GetImageGuid());
    ASSERT_TRUE(client.Send(take));
    ASSERT_TRUE(client.Take(MessageType::kImageClientRequest, 0));
    activeSink.ReadUpdate(client.Take(MessageType::kListTransport, kActiveImagesListId).get(), true);
    // Integer column 7 is Owner ID and string column 3 is Owner Name; both are filled once the
    // image has been taken over.
    EXPECT_EQ(active.GetInt(0, 7), 1);
    EXPECT_EQ(active.GetString(0, 3), "trader");

    ImageClientRequestMessage close(ImageRequestCode::CloseImage, created->GetImageGuid());
    ASSERT_TRUE(client.Send(close));
    ASSERT_TRUE(client.Take(MessageType::kImageClientRequest, 0));
    activeSink.ReadUpdate(client.Take(MessageType::kListTransport, kActiveImagesListId).get(), true);
    EXPECT_EQ(active.GetRowCount(), 0);
    EXPECT_FALSE(server.HasImage(created->GetImageGuid()));

    // A screen taken off the stock list can no longer be created.
    ASSERT_TRUE(server.RemoveStockScreen(Screens::kQuoteScreen, Screens::kVersion));
    stockSink.ReadUpdate(client.Take(MessageType::kListTransport, kStockImagesListId).get(), true);
    // The removed row closes up, so Blotter moves from row 1 to row 0 and Grid from row 2 to row
    // 1.
    ASSERT_EQ(stock.GetRowCount(), static_cast<int>(Screens::All().size()) - 1);
    EXPECT_EQ(stock.GetString(0, 0), "Blotter");
    EXPECT_EQ(stock.GetString(1, 0), "Grid");
    auto again = CreateRequest(Screens::kQuoteScreen, Screens::kVersion, "Again", false);
    ASSERT_TRUE(client.Send(*again));
    auto refused = client.TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetText1(), ServerText::kUnknownScreen);

    // A new definition of a screen takes its row's place; the old version is no longer created.
    ASSERT_EQ(server.PublishNewVersion(Screens::kBlotterScreen), Screens::kVersion + 1);
    stockSink.ReadUpdate(client.Take(MessageType::kListTransport, kStockImagesListId).get(), true);
    ASSERT_EQ(stock.GetRowCount(), static_cast<int>(Screens::All().size()) - 1);
    EXPECT_EQ(stock.GetString(0, 0), "Blotter");
    EXPECT_EQ(stock.GetInt(0, 0), Screens::kBlotterScreen);
    EXPECT_EQ(stock.GetInt(0, 1), Screens::kVersion + 1);
    EXPECT_EQ(stock.GetString(1, 0), "Grid");
    EXPECT_EQ(server.GetLatestVersion(Screens::kBlotterScreen), Screens::kVersion + 1);
    // The quote screen was taken off the stock list above, so there is nothing to publish and the
    // result is 0 instead of a version.
    EXPECT_EQ(server.PublishNewVersion(Screens::kQuoteScreen), 0);
    auto old = CreateRequest(Screens::kBlotterScreen, Screens::kVersion, "Old", false);
    ASSERT_TRUE(client.Send(*old));
    auto oldRefused = client.TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 1);
    ASSERT_TRUE(oldRefused);
    EXPECT_EQ(oldRefused->GetText1(), ServerText::kUnknownScreen);
    auto renewed = CreateRequest(Screens::kBlotterScreen, Screens::kVersion + 1, "New", false);
    ASSERT_TRUE(client.Send(*renewed));
    EXPECT_TRUE(client.TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 0));
}

TEST_F(ServerServicesTest, ManualUpdatesStatusNoticesAndUnknownCommandsTravelBothWays) {
    const GuidString image = CreateQuotes();
    // Takes the full update that follows the creation. It accounts for sequence number 1, so the
    // next update is expected to carry 2.
    ASSERT_TRUE(client->Take(MessageType::kImageUpdate, ImageUpdateMessage::kFullUpdate));

    // The client's changed field goes to the server, which answers with the change as an update.
    std::unique_ptr<FieldList> fields = Screens::BuildQuoteScreen();
    // Clears the flags left from building the list, so the volume is the one field marked as
    // changed when the peers store the list.
    fields->ClearChangeFlags();
    fields->FindField(Screens::kVolumeField)->SetIntValue(4000);
    NetworkIOPeerCreator creator;
    std::unique_ptr<FieldIOPeerList> peers = creator.CreatePeerList(fields.get());
    ImageClientRequestMessage manual(ImageRequestCode::ManualUpdate, image);
    manual.SeekToBody();
    // The body starts with a stamp, ahead of the fields; the transcript shows it as " stamp 1".
    MemberwisePack(&manual).WriteInt(1);
    ASSERT_TRUE(peers->StoreAll(&manual, nullptr));
    ASSERT_TRUE(client->Send(manual));
    ASSERT_TRUE(client->Take(MessageType::kImageClientRequest, 0));
    const auto received = server->GetTranscript().Of(MessageType::kImageClientRequest, ImageRequestCode::ManualUpdate);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].body.find(" stamp 1"), std::string::npos) << received[0].body;
    auto update = client->TakeAs<ImageUpdateMessage>(MessageType::kImageUpdate, ImageUpdateMessage::kIncrementalUpdate);
    ASSERT_TRUE(update);
    update->SeekToBody();
    MemberwiseUnpack header(update.get());
    EXPECT_EQ(header.ReadInt(), 2);
    // Reads past the second number of the update's header, since the field data begins after it.
    header.ReadInt();
    // Sets the local value back to 0, so the 4000 found afterwards can only have come from the
    // update.
    fields->FindField(Screens::kVolumeField)->SetIntValue(0);
    ASSERT_TRUE(peers->LoadAll(update.get(), nullptr));
    EXPECT_EQ(fields->FindField(Screens::kVolumeField)->GetIntValue(), 4000);

    // A lost sequence number shows as a gap.
    ASSERT_TRUE(server->SkipSequence(image));
    ASSERT_EQ(server->RunUpdateStep({{Screens::kQuoteScreen, Screens::kBidField, 0.5}}), 1);
    auto stepped = client->TakeAs<ImageUpdateMessage>(MessageType::kImageUpdate, ImageUpdateMessage::kIncrementalUpdate);
    ASSERT_TRUE(stepped);
    stepped->SeekToBody();
    MemberwiseUnpack next(stepped.get());
    EXPECT_EQ(next.ReadInt(), 4);

    ASSERT_TRUE(server->SendImageStatus(image, ImageStatusCode::ImageStale));
    auto stale = client->TakeAs<ImageStatusMessage>(MessageType::kImageStatus, ImageStatusCode::ImageStale);
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->GetImageGuid(), image);

    ImageClientRequestMessage unknown(999, image);
    // The same unknown command goes both ways: the client receives it as it is, while the server
    // answers the client's own with a refusal.
    ASSERT_TRUE(server->SendToClients(unknown));
    EXPECT_TRUE(client->Take(MessageType::kImageClientRequest, 999));
    auto refused = Request(999, image);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetText1(), ServerText::kUnknownRequest);
    EXPECT_TRUE(server->GetTranscript().WaitForMessages(MessageType::kImageClientRequest, 999, 1));
}

TEST_F(ServerServicesTest, TheServerAsksForANewImageWithTheCreateRecord) {
    // Starts from the server's side: the client has asked for nothing, and the record must bring
    // the screen, its version, the title and the parameter text in that order.
    ASSERT_TRUE(server->SendImageCreateRequest(Screens::kBlotterScreen, Screens::kVersion, "Blotter", "Desk=FX"));
    auto request = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest,
                                                             ImageRequestCode::ImageCreateRequest);
    ASSERT_TRUE(request);
    ImageCreateRecord record;
    ASSERT_TRUE(request->ReadImageCreateRecord(record));
    EXPECT_EQ(record.value1, static_cast<uint32_t>(Screens::kBlotterScreen));
    EXPECT_EQ(record.value2, static_cast<uint32_t>(Screens::kVersion));
    EXPECT_EQ(record.text, "Blotter");
    EXPECT_EQ(record.text2, "Desk=FX");
}

TEST(ServerHeartbeatTest, TheServerSendsItsTimeAndAnswersTheClients) {
    ScriptedServerOptions options;
    // A short interval, so that a heartbeat comes soon after connecting. The client never logs on
    // here, so heartbeats do not depend on a logon.
    options.heartbeatSeconds = 1;
    ScriptedServer server(options);
    ASSERT_TRUE(server.Start());
    TestClient client(server.ClientUrl());
    ASSERT_TRUE(client.ConnectBlocking(nullptr));
    auto heartbeat = client.Take(MessageType::kHeartbeat);
    ASSERT_TRUE(heartbeat);
    heartbeat->SeekToBody();
    // The body opens with the server's time as an unsigned 32-bit number. It differs on each run,
    // so the test sets a lower bound and no exact value.
    EXPECT_GT(heartbeat->ReadU32(), 1700000000u);

    MessageObject own(MessageType::kHeartbeat, 0, 0, true);
    own.WriteU32(5);
    ASSERT_TRUE(client.Send(own));
    // The client's heartbeat is looked for in the transcript, which shows that the server read it.
    EXPECT_TRUE(server.GetTranscript().WaitForMessages(MessageType::kHeartbeat, 0, 1));
}

} // namespace
} // namespace TheTovrik::testing
