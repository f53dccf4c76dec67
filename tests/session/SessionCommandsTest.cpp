#include "CommandTestSupport.h"

#include "lists/ColumnInfoListBase.h"
#include "net/PersistentObjectRequestMessage.h"
#include "session/ChangePasswordCommand.h"
#include "session/ListRequestCommand.h"
#include "session/LogonCommand.h"
#include "session/QDSRequestListNotify.h"
#include "session/RequestClientVersionInfoCommand.h"

#include <gtest/gtest.h>

namespace TheTovrik::testing {
namespace {

struct VersionCase {
    std::vector<std::string> received;
    std::vector<std::string> own;
    int result;
    const char* newest;
    const char* ownText;
};

TEST(RequestClientVersionInfoCommandTest, CompareVersionsTable) {
    const VersionCase cases[] = {
        {{"A", "B"}, {"B"}, 2, "A", "B"},
        {{"B", "A"}, {"B"}, 0, "B", "B"},
        {{"DEVELOPMENT", "A"}, {"B"}, 0, "", "B"},
        {{"development"}, {"B"}, 0, "", "B"},
        {{"A", "Development"}, {"B"}, 2, "A", "B"},
        {{"a"}, {"A"}, 1, "a", "A"},
        {{"A", "B"}, {"C", "B"}, 2, "A", "C"},
        {{"A", "B"}, {}, 1, "", ""},
        {{}, {"A"}, 1, "", "A"},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.received) + " own " + ::testing::PrintToString(c.own));
        RequestClientVersionInfoCommand command(GuidString(1), ServerKey(1, 0));
        command.SetVersions(c.received);
        std::string newest = "x";
        std::string own = "y";
        EXPECT_EQ(command.CompareVersions(c.own, newest, own), c.result);
        EXPECT_EQ(newest, c.newest);
        EXPECT_EQ(own, c.ownText);
    }
}

class SessionCommandsTest : public ::testing::Test {
protected:
    FakeDirectory directory;
    FakeServerConnection& connection = directory.connection;
    Journal journal;
};

TEST_F(SessionCommandsTest, VersionReplyFillsTheListInRowOrder) {
    auto* command = new RequestClientVersionInfoCommand(GuidString(3), ServerKey(1, 0));
    command->SetNotification(std::make_unique<RecordingNotification>(journal, "versions"));
    std::vector<std::string> versions;
    struct Keep final : CommandNotification {
        std::vector<std::string>& out;
        explicit Keep(std::vector<std::string>& o) : out(o) {}
        void Notify(AsyncCommand* done) override {
            out = static_cast<RequestClientVersionInfoCommand*>(done)->GetVersions();
        }
    };
    command->SetNotification(std::make_unique<Keep>(versions));
    ASSERT_TRUE(command->Execute());
    EXPECT_EQ(connection.sentTypes, std::vector<int32_t>{MessageType::kPersistentObjectRequest});

    PersistentObjectRequestMessage reply(GuidString(3), RequestClientVersionInfoCommand::kObjectClass,
                                         TransactionResult::Succeeded, 0);
    const char prefix[4] = {0, 0, 0, 9};
    reply.GetData().Write(prefix, 4);
    const std::string text = "2.1.0=1|2.0.5=2|DEVELOPMENT=3";
    reply.GetData().Write(text.data(), static_cast<int32_t>(text.size()));
    command->OnResponse(&reply);
    EXPECT_EQ(versions, (std::vector<std::string>{"2.1.0", "2.0.5", "DEVELOPMENT"}));
}

TEST_F(SessionCommandsTest, VersionRefusalWithoutTextSaysNoErrorDetails) {
    auto* command = new RequestClientVersionInfoCommand(GuidString(3), ServerKey(1, 0));
    command->SetNotification(std::make_unique<RecordingNotification>(journal, "versions"));
    ASSERT_TRUE(command->Execute());
    PersistentObjectRequestMessage reply(GuidString(3), 200, TransactionResult::Failed, 0, 17);
    command->OnResponse(&reply);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"notify versions 3 0 No Error Details"});
}

TEST_F(SessionCommandsTest, CommandNames) {
    EXPECT_EQ(LogonCommand("u", PasswordDigest(), GuidString(0), 3, ServerKey(1, 0)).GetName(), "Logon");
    EXPECT_EQ(LogonCommand("u", PasswordDigest(), GuidString(0), 4, ServerKey(1, 0)).GetName(),
              "Unknown Command 4");
    EXPECT_EQ(ChangePasswordCommand(nullptr, "u", {}, {}, 0, ServerKey(1, 0)).GetName(), "ChangePassword");
    EXPECT_EQ(ChangePasswordCommand(nullptr, "u", {}, {}, 2, ServerKey(1, 0)).GetName(), "Unknown Command 2");
    EXPECT_EQ(ListRequestCommand(7, ServerKey(1, 0)).GetName(), "ListRequestCommand");
    EXPECT_EQ(RequestClientVersionInfoCommand(GuidString(0), ServerKey(1, 0)).GetName(),
              "Request Client Version Info");
}

// A local list that names itself by its id.
class LocalList final : public ColumnInfoListBase<KQNull_Lock> {
public:
    explicit LocalList(int listId) { SetListId(listId); }
};

TEST_F(SessionCommandsTest, ListRequestsAskByTheListIdAndForgetARefusedList) {
    QDSRequestListNotify provider(ServerKey(1, 0));
    LocalList seven(7);
    LocalList other(7);
    LocalList eight(8);
    ASSERT_TRUE(provider.RequestList(&seven, &seven));
    ASSERT_TRUE(provider.RequestList(&other, &other));
    ASSERT_TRUE(provider.RequestList(&eight, &eight));
    EXPECT_EQ(connection.sentImageGuids, (std::vector<std::string>{"00000007-0000-0000-0000-000000000000",
                                                                   "00000007-0000-0000-0000-000000000000",
                                                                   "00000008-0000-0000-0000-000000000000"}));
    // The first list of an id stays filed.
    ASSERT_NE(provider.GetSink().FindEntry(7), nullptr);
    EXPECT_EQ(provider.GetSink().FindEntry(7)->localList, &seven);
    ASSERT_EQ(connection.pending.size(), 3u);

    auto refusal = MakeReply(MessageType::kImageClientRequest, TransactionResult::Failed, 4, "no such list");
    connection.pending.rbegin()->second->OnResponse(refusal.get());
    EXPECT_EQ(provider.GetSink().FindEntry(8), nullptr);
    EXPECT_NE(provider.GetSink().FindEntry(7), nullptr);
    auto success = MakeReply(MessageType::kImageClientRequest, TransactionResult::Succeeded);
    connection.pending.begin()->second->OnResponse(success.get());
    EXPECT_NE(provider.GetSink().FindEntry(7), nullptr);
    std::next(connection.pending.begin())->second->OnResponse(success.get());
}

} // namespace
} // namespace TheTovrik::testing
