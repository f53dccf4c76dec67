#include "SessionTestSupport.h"

#include "../util/RecordingLogSink.h"

#include "support/TunnelPeer.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <set>

namespace TheTovrik::testing {
namespace {

std::string ServerValues(const std::string& name, int port, int retry, const std::string& more = {}) {
    return "\"Name\"=\"" + name + "\"\n\"Port\"=\"" + std::to_string(port) + "\"\n\"Retry\"=\"" +
           std::to_string(retry) + "\"\n" + more;
}

class ServerConnectionSettingsTest : public ::testing::Test {
protected:
    ServerConnection& Make() {
        session_ = std::make_unique<ServerConnection>(&window_, nullptr);
        window_.session = session_.get();
        return *session_;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const ServerEntry& entry : session_->GetServers())
            names.push_back(entry.name);
        return names;
    }

    platform::ScopedClock installedClock_{nettest::SharedManualClock()};
    ServerBankTestFolder folder_;
    FakeSessionWindow window_;
    std::unique_ptr<ServerConnection> session_;
};

TEST_F(ServerConnectionSettingsTest, BankWithOnlyAnEmptyServerZeroTakesTheDefaultsAndWritesThemBack) {
    folder_.WriteUser(QuietApplication() + BankKey(0) + "\"Name\"=\"London\"\n" + ServerKeyOf(0, 0));
    ServerConnection& session = Make();

    ASSERT_TRUE(session.ReadServerConfig(-1, 0));

    const std::vector<ServerEntry> servers = session.GetServers();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].name, "SS1");
    EXPECT_EQ(servers[0].port, 8200);
    EXPECT_EQ(servers[0].retry, 0);
    EXPECT_EQ(servers[0].retryDelay, 10);
    EXPECT_EQ(servers[0].urlString, "");
    EXPECT_EQ(servers[0].cycles, 4);
    EXPECT_EQ(session.GetServerIndex(), 0);
    EXPECT_EQ(session.GetBankName(), "London");
    EXPECT_EQ(session.GetBankIndex(), 0);
    EXPECT_EQ(session.GetRetrySeconds(), 10);
    const std::string user = folder_.UserText();
    EXPECT_NE(user.find(ServerKeyOf(0, 0) +
                        "\"Name\"=\"SS1\"\n\"Port\"=\"8200\"\n\"Retry\"=\"0\"\n\"UrlString\"=\" \"\n"),
              std::string::npos)
        << user;
    EXPECT_EQ(session.BuildConnectString(), "TCP:SS1:8200");
}

TEST_F(ServerConnectionSettingsTest, BankOnlyUnderTheMachineIsReadWholeAndNotCopiedToTheUser) {
    folder_.WriteMachine(
        BankKey(2) + "\"Name\"=\"Tokyo\"\n\"Use HTTP Tunnel\"=dword:00000001\n" + ServerKeyOf(2, 0) +
        ServerValues("tk1", 8300, 2, "\"RetryDelay\"=\"7\"\n\"UrlString\"=\"  S_COMPRESS\"\n") +
        ServerKeyOf(2, 1) + ServerValues("tk2", 8301, -1) + ServerKeyOf(2, 3) + ServerValues("lost", 1, 1));
    folder_.WriteUser(QuietApplication());
    ServerConnection& session = Make();
    const std::string userBefore = folder_.UserText();

    ASSERT_TRUE(session.ReadServerConfig(-1, 2));

    const std::vector<ServerEntry> servers = session.GetServers();
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].name, "tk1");
    EXPECT_EQ(servers[0].port, 8300);
    EXPECT_EQ(servers[0].retry, 2);
    EXPECT_EQ(servers[0].retryDelay, 7);
    EXPECT_EQ(servers[0].urlString, "S_COMPRESS");
    EXPECT_EQ(servers[1].name, "tk2");
    EXPECT_EQ(servers[1].retry, -1);
    EXPECT_EQ(session.GetBankName(), "Tokyo");
    // Written back under the user root, the first server would hide the machine's second.
    EXPECT_EQ(folder_.UserText(), userBefore);
}

// A bank of the user's without its first server key (the logon dialog made it for the logon name)
// reads that server all the same, from the machine or by default, and writes it back, as it does
// every server of the user's bank.
TEST_F(ServerConnectionSettingsTest, TheFirstServerOfAUserBankWithoutItsKeyIsReadAndWrittenBack) {
    const struct {
        std::string machine;
        const char* name;
        int port;
        int retry;
    } cases[] = {
        {BankKey(0) + "\"Name\"=\"London\"\n" + ServerKeyOf(0, 0) + ServerValues("ldn1", 8300, 2), "ldn1", 8300,
         2},
        {"", "SS1", 8200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.WriteMachine(c.machine);
        folder_.WriteUser(QuietApplication() + BankKey(0) + "\"LogonName\"=\"desk\"\n");
        ServerConnection& session = Make();

        ASSERT_TRUE(session.ReadServerConfig(-1, 0));
        ASSERT_EQ(session.GetServers().size(), 1u);
        EXPECT_EQ(session.GetServers()[0].name, c.name);
        EXPECT_EQ(session.GetServers()[0].port, c.port);
        const std::string user = folder_.UserText();
        EXPECT_NE(user.find(ServerKeyOf(0, 0) + ServerValues(c.name, c.port, c.retry, "\"UrlString\"=\" \"\n")),
                  std::string::npos)
            << user;
        session_.reset();
    }
}

TEST_F(ServerConnectionSettingsTest, NoBankAnywhereShowsTheRegistryErrorAndClosesTheMainWindow) {
    folder_.WriteUser(QuietApplication());
    ServerConnection& session = Make();

    EXPECT_FALSE(session.Connect(-1, 4));
    window_.Pump();

    EXPECT_EQ(window_.sent,
              (std::vector<Notice>{{SessionNotice::kMessageBox, 0,
                                    "The client was Not Properly Installed\n. Please Re-Install or "
                                    "Call Support.\nServer Connection Registry Error."}}));
    EXPECT_EQ(window_.Only({SessionNotice::kClose}), (std::vector<Notice>{{SessionNotice::kClose, 0, ""}}));
    EXPECT_TRUE(session.GetServers().empty());
}

TEST_F(ServerConnectionSettingsTest, RequestTimeOutOfZeroBecomesSixtyAndIsWrittenBack) {
    folder_.WriteUser(QuietApplication());
    EXPECT_EQ(Make().GetRequestTimeOut(), 60);
    EXPECT_EQ(GetProfileInt("", "RequestTimeOut", 0), 60);
}

TEST_F(ServerConnectionSettingsTest, OnlineServiceHostStandsForItsNumberedHosts) {
    folder_.WriteUser(QuietApplication() + BankKey(0) + ServerKeyOf(0, 0) +
                      ServerValues("SS.TOVRIK.COM", 9000, 1) + ServerKeyOf(0, 1) +
                      ServerValues("ss.tovrik.com", 9001, 1));
    ServerConnection& session = Make();
    ASSERT_TRUE(session.ReadServerConfig(-1, 0));
    // Five entries: the rotation shuffles them.
    const std::vector<std::string> names = Names();
    EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()),
              (std::multiset<std::string>{"SS.TOVRIK.COM", "ss1.tovrik.com", "ss2.tovrik.com",
                                          "ss1.tovrik.com", "ss2.tovrik.com"}));
}

TEST_F(ServerConnectionSettingsTest, RotationStartsAtAnIndexTheListHolds) {
    std::string servers;
    for (int n = 0; n < 3; ++n)
        servers += ServerKeyOf(0, n) + ServerValues("h" + std::to_string(n), 1000 + n, 1);
    folder_.WriteUser(QuietApplication() + BankKey(0) + servers + BankKey(1) + ServerKeyOf(1, 0) +
                      ServerValues("single", 1, 1));
    ServerConnection& session = Make();
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(session.ReadServerConfig(-1, 1));
        EXPECT_EQ(session.GetServerIndex(), 0);
        // A new reading keeps the host it was on.
        ASSERT_TRUE(session.ReadServerConfig(-1, 0));
        EXPECT_GE(session.GetServerIndex(), 0);
        EXPECT_LT(session.GetServerIndex(), 3);
    }
}

TEST_F(ServerConnectionSettingsTest, FiveOrMoreServersAreShuffledAndAllKept) {
    std::string servers;
    for (int n = 0; n < 6; ++n)
        servers += ServerKeyOf(0, n) + ServerValues("h" + std::to_string(n), 1000 + n, 1);
    folder_.WriteUser(QuietApplication() + BankKey(0) + servers);
    ServerConnection& session = Make();
    ASSERT_TRUE(session.ReadServerConfig(-1, 0));
    const std::vector<std::string> names = Names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"h0", "h1", "h2", "h3", "h4", "h5"}));
}

struct ConnectStringCase {
    const char* serverValues;
    const char* bankValues;
    bool secure;
    int relayPort;
    const char* expected;
};

TEST_F(ServerConnectionSettingsTest, ConnectStrings) {
    const ConnectStringCase cases[] = {
        {"\"UrlString\"=\" \"\n", "", false, 0, "TCP:host1:8200"},
        {"\"UrlString\"=\" \"\n", "", true, 0, "TCP:host1:8200|s_secure_c"},
        {"\"UrlString\"=\"S_COMPRESS\"\n", "", true, 0, "TCP:host1:8200|s_secure_c|S_COMPRESS"},
        {"\"UrlString\"=\"   |S_COMPRESS\"\n", "", false, 0, "TCP:host1:8200|S_COMPRESS"},
        {"\"UrlString\"=\" \"\n", "\"Use HTTP Tunnel\"=dword:00000001\n", false, 0, "TCP:localhost:5400"},
        {"\"UrlString\"=\" \"\n", "\"Use HTTP Tunnel\"=dword:00000001\n", true, 6123,
         "TCP:localhost:6123|s_secure_c"},
    };
    for (const ConnectStringCase& c : cases) {
        SCOPED_TRACE(c.expected);
        folder_.WriteUser(QuietApplication(c.secure ? "\"Use Secure Connection\"=dword:00000001\n" : "") +
                          BankKey(0) + c.bankValues + ServerKeyOf(0, 0) + ServerValues("host1", 8200, 0) +
                          c.serverValues);
        ServerConnection& session = Make();
        session.SetTunnelRelayPort(c.relayPort);
        ASSERT_TRUE(session.ReadServerConfig(-1, 0));
        EXPECT_EQ(session.BuildConnectString(), c.expected);
        session_.reset();
    }
}

class RotationTest : public ServerConnectionSettingsTest {
protected:
    // Attempts to connect to the current entry, which refuses.
    void Attempt() {
        session_->OnConnectAttempt(nullptr);
        window_.Pump();
    }
    size_t Count(uint32_t message, uintptr_t wParam) {
        return static_cast<size_t>(
            std::count(window_.notices.begin(), window_.notices.end(), Notice{message, wParam, ""}));
    }

    const RefusingLoopbackPort refusing_;
    const int port_ = refusing_.Port();
};

TEST_F(RotationTest, RetryZeroRetiresTheEntryAfterFourAttemptsThenTheBankIsReadAgain) {
    folder_.WriteUser(QuietApplication("\"MaxConnectionRetry\"=dword:00000003\n") + BankKey(0) +
                      ServerKeyOf(0, 0) + ServerValues("127.0.0.1", port_, 0));
    ServerConnection& session = Make();
    ASSERT_TRUE(session.ReadServerConfig(-1, 0));

    for (int attempt = 1; attempt <= 4; ++attempt) {
        Attempt();
        EXPECT_EQ(session.GetServers().size(), attempt < 4 ? 1u : 0u) << attempt;
    }
    EXPECT_EQ(Count(SessionNotice::kLogonStatus, LogonStatus::kAttempting), 4u);
    EXPECT_EQ(Count(SessionNotice::kConnectionState, ConnectionState::kAttemptFailed), 4u);
    EXPECT_EQ(Count(SessionNotice::kConnectionState, ConnectionState::kRetriesMade), 1u);
    const std::vector<Notice> texts = window_.Only({SessionNotice::kStatusText});
    const std::string port = std::to_string(port_);
    EXPECT_NE(
        std::find(texts.begin(), texts.end(),
                  Notice{SessionNotice::kStatusText, 0, "Attempting connection to 127.0.0.1, retry count 2"}),
        texts.end());
    EXPECT_NE(
        std::find(texts.begin(), texts.end(),
                  Notice{SessionNotice::kStatusText, 0, "Connection to TCP:127.0.0.1:" + port + " failed."}),
        texts.end());

    // Nothing left: the attempt says so and a new rotation of the bank follows.
    Attempt();
    EXPECT_EQ(Count(SessionNotice::kConnectionState, ConnectionState::kNoServers), 1u);
    EXPECT_EQ(Count(SessionNotice::kLogonStatus, LogonStatus::kAttempting), 4u);
    ASSERT_EQ(session.GetServers().size(), 1u);
    Attempt();
    EXPECT_EQ(Count(SessionNotice::kLogonStatus, LogonStatus::kAttempting), 5u);
}

TEST_F(RotationTest, RetryOneRetiresTheEntryAfterFourAttemptsAsZeroDoes) {
    for (const int retry : {0, 1}) {
        SCOPED_TRACE(retry);
        folder_.WriteUser(QuietApplication() + BankKey(0) + ServerKeyOf(0, 0) +
                          ServerValues("127.0.0.1", port_, retry));
        ServerConnection& session = Make();
        ASSERT_TRUE(session.ReadServerConfig(-1, 0));
        for (int attempt = 1; attempt <= 4; ++attempt) {
            Attempt();
            EXPECT_EQ(session.GetServers().size(), attempt < 4 ? 1u : 0u) << attempt;
        }
        session_.reset();
    }
}

// A session may outlive the window it tells: a failed attempt then tells nobody, and what it
// would have posted (texts, the failure notice) is freed here, not left to a window that went.
TEST_F(RotationTest, AnAttemptAfterTheWindowWentDropsItsNotices) {
    RecordingLogSink log;
    folder_.WriteUser(QuietApplication() + BankKey(0) + ServerKeyOf(0, 0) + ServerValues("127.0.0.1", port_, -1));
    auto window = std::make_unique<FakeSessionWindow>();
    ServerConnection session(window.get(), nullptr);
    window->session = &session;
    ASSERT_TRUE(session.ReadServerConfig(-1, 0));
    window.reset();

    session.OnConnectAttempt(nullptr);

    EXPECT_TRUE(log.Contains("SESSION: notice " + std::to_string(SessionNotice::kLogonStatus) +
                             " dropped: the window is gone"));
    const std::string failureDropped =
        "SESSION: notice " + std::to_string(MessageWindow::kReceivedMessage) + " dropped: the window is gone";
    log.WaitFor(failureDropped);
    EXPECT_TRUE(log.Contains(failureDropped));
}

TEST_F(RotationTest, RetryMinusOneNeverRetiresNorCounts) {
    folder_.WriteUser(QuietApplication("\"MaxConnectionRetry\"=dword:00000002\n") + BankKey(0) +
                      ServerKeyOf(0, 0) + ServerValues("127.0.0.1", port_, -1));
    ServerConnection& session = Make();
    ASSERT_TRUE(session.ReadServerConfig(-1, 0));
    for (int attempt = 0; attempt < 6; ++attempt)
        Attempt();
    ASSERT_EQ(session.GetServers().size(), 1u);
    EXPECT_EQ(session.GetServers()[0].attempts, 0);
    EXPECT_EQ(Count(SessionNotice::kConnectionState, ConnectionState::kRetriesMade), 0u);
    const std::vector<Notice> texts = window_.Only({SessionNotice::kStatusText});
    EXPECT_EQ(std::count(
                  texts.begin(), texts.end(),
                  Notice{SessionNotice::kStatusText, 0, "Attempting connection to 127.0.0.1, retry count 0"}),
              6);
}

// The index moves on after every attempt, but an entry becomes the address to try only when it
// starts a cycle; until then the attempt goes to the address in force.
TEST_F(RotationTest, RetryTwoMovesTheIndexOnAfterEachAttempt) {
    folder_.WriteUser(QuietApplication() + BankKey(0) + ServerKeyOf(0, 0) +
                      ServerValues("127.0.0.1", port_, 2) + ServerKeyOf(0, 1) +
                      ServerValues("127.0.0.2", port_, 2));
    ServerConnection& session = Make();
    ASSERT_TRUE(session.ReadServerConfig(-1, 0));
    std::vector<std::string> tried;
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string host, url;
        int port = 0;
        const int index = session.GetServerIndex();
        Attempt();
        session.GetServerAddress(host, url, port);
        tried.push_back(host);
        EXPECT_EQ(session.GetServerIndex(), 1 - index);
    }
    EXPECT_NE(tried[0], tried[1]);
    EXPECT_EQ(tried[1], tried[2]);
    EXPECT_EQ(tried[1], tried[3]);
    const std::vector<ServerEntry> servers = session.GetServers();
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].cycleCount, 1);
    EXPECT_EQ(servers[0].attempts, 0);
}

} // namespace
} // namespace TheTovrik::testing
