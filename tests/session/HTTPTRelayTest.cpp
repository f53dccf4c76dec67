#include "SessionTestSupport.h"
#include "TunnelService.h"

#include "../util/RecordingLogSink.h"
#include "platform/ThreadTaskQueue.h"
#include "session/HTTPTRelay.h"
#include "session/TunnelSettings.h"
#include "util/Profile.h"
#include "util/ProfileSecret.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

std::string HexString(std::string_view text) {
    return HTTPTRelay::EncodeHex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(HTTPTRelayCodec, EncodesUpperCaseHighNibbleFirst) {
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF, 0x10};
    EXPECT_EQ(HTTPTRelay::EncodeHex(bytes, sizeof bytes), "000FA5FF10");
}

TEST(HTTPTRelayCodec, DecodesOneByteSkippingAllButUpperCaseDigits) {
    struct Case {
        std::string text;
        size_t used;
        uint8_t byte;
    };
    const Case cases[] = {
        {"41", 2, 0x41},      {"4", 0, 0},          {"", 0, 0},          {"a4b1c", 4, 0x41},
        {"\r\n0A", 4, 0x0A},  {"ff", 0, 0},         {"F", 0, 0},         {"-F-F-", 4, 0xFF},
        {"01rest", 2, 0x01},  {"x9y8", 4, 0x98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t byte = 0;
        EXPECT_EQ(HTTPTRelay::DecodeHexByte(c.text, byte), c.used);
        if (c.used) {
            EXPECT_EQ(byte, c.byte);
        }
    }
}

TEST(HTTPTRelayCodec, ErrorTextsByCode) {
    EXPECT_STREQ(HTTPTRelay::ErrorText(12029), "The attempt to connect to the server failed.");
    EXPECT_STREQ(HTTPTRelay::ErrorText(12002), "The request has timed out.");
    EXPECT_STREQ(HTTPTRelay::ErrorText(1), "Error details not available.");
}

TEST(HTTPTRelayUrl, PortAndSchemeChooseTlsAndTheUrlsPartsAreKept) {
    HTTPTRelay relay;
    EXPECT_FALSE(relay.SetUrl("not a url"));
    EXPECT_FALSE(relay.SetUrl("ftp://host/x"));
    EXPECT_EQ(relay.GetServiceUrl(), "http://localhost:80/");
    ASSERT_TRUE(relay.SetUrl("http://tunnel.example:443/httptunnelserver/tunnel"));
    EXPECT_EQ(relay.GetServiceUrl(), "https://tunnel.example:443/httptunnelserver/tunnel");
    ASSERT_TRUE(relay.SetUrl("https://tunnel.example/t"));
    EXPECT_EQ(relay.GetServiceUrl(), "https://tunnel.example:443/t");
    ASSERT_TRUE(relay.SetUrl("http://tunnel.example:8080"));
    EXPECT_EQ(relay.GetServiceUrl(), "http://tunnel.example:8080/");
}

// A plain TCP peer standing for the real server behind the tunnel, and one for the session's end.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {
        timeval limit{60, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    static std::unique_ptr<Socket> ConnectTo(uint16_t port) {
        const int fd = ConnectToLoopback(port);
        return fd < 0 ? nullptr : std::make_unique<Socket>(fd);
    }
    void Send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Reads until count bytes came; fewer when the peer closed.
    std::string Receive(size_t count) {
        std::string got;
        char buffer[4096];
        while (got.size() < count) {
            const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - got.size()), 0);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    // True when the peer closed the connection.
    bool WaitClosed() {
        char byte;
        return ::recv(fd_, &byte, 1, 0) == 0;
    }

private:
    int fd_;
};

class TargetListener {
public:
    TargetListener() { fd_ = ListenOnLoopback(port_); }
    ~TargetListener() { ::close(fd_); }
    std::unique_ptr<Socket> Accept() { return std::make_unique<Socket>(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)); }
    std::string Target() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_;
    uint16_t port_ = 0;
};

// The relay between a local socket (the session's place) and a plain target, through the service.
class HTTPTRelayTest : public ::testing::Test {
protected:
    void Open() {
        ASSERT_TRUE(relay_.SetUrl(service_.Url()));
        relay_.SetTarget(target_.Target());
        ASSERT_TRUE(relay_.Open());
        ASSERT_NE(relay_.GetRelayPort(), 0);
    }
    // Connects the local end and waits until the tunnel stands.
    void ConnectLocal() {
        local_ = Socket::ConnectTo(relay_.GetRelayPort());
        ASSERT_TRUE(local_);
        ASSERT_TRUE(service_.WaitForCount("DoConnect", ++connects_));
    }

    ServerBankTestFolder folder_;
    RecordingLogSink log_;
    TunnelService service_;
    TargetListener target_;
    HTTPTRelay relay_;
    std::unique_ptr<Socket> local_;
    size_t connects_ = 0;
};

TEST_F(HTTPTRelayTest, HundredBytesGoAsWritesOfFortyFortyAndTwentyInUpperCaseHex) {
    Open();
    ConnectLocal();
    std::unique_ptr<Socket> server = target_.Accept();
    std::string message;
    for (int i = 0; i < 100; ++i)
        message += static_cast<char>(0xA0 + i % 50);
    local_->Send(message);

    EXPECT_EQ(server->Receive(100), message);
    const std::vector<TunnelRequest> writes = service_.RequestsOf("DoWrite");
    ASSERT_EQ(writes.size(), 3u);
    const TunnelRequest connect = service_.RequestsOf("DoConnect").at(0);
    const std::string guid = connect.arguments.at(0);
    const size_t lengths[] = {80, 80, 40};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(writes[i].arguments.size(), 3u);
        EXPECT_EQ(writes[i].arguments[0], guid);
        EXPECT_EQ(writes[i].arguments[1], HexString(message.substr(i * 40, lengths[i] / 2)));
        EXPECT_EQ(writes[i].arguments[2], "TUN1");
        EXPECT_EQ(writes[i].target.rfind("/httptunnelserver/tunnel?DoWrite?", 0), 0u) << writes[i].target;
    }
    EXPECT_EQ(connect.arguments, (std::vector<std::string>{guid, target_.Target(), "60000", "ANY"}));
    EXPECT_EQ(guid.size(), 36u);
    // Bytes from the server come back through the reader.
    server->Send("pong");
    EXPECT_EQ(local_->Receive(4), "pong");
    EXPECT_TRUE(log_.Contains(HTTPTRelay::kPlainHttpWarning));
}

TEST_F(HTTPTRelayTest, ALoneTrailingDigitWaitsForTheNextReadAndLowerCaseIsSkipped) {
    // The service's thread may still ask after the test body has ended: the count lives with it.
    auto reads = std::make_shared<std::atomic<int>>(0);
    service_.SetOverride([reads](const TunnelRequest& request, TunnelAnswer& answer) {
        if (request.command != "DoRead")
            return false;
        const int n = ++*reads;
        answer.body = n == 1 ? "00414" : n == 2 ? "002a43" : "00";
        return true;
    });
    Open();
    ConnectLocal();
    EXPECT_EQ(local_->Receive(3), "ABC");
}

TEST_F(HTTPTRelayTest, FailingStatusByteOrShortConnectAnswerDropsTheLocalConnection) {
    struct Case {
        const char* name;
        std::string connectAnswer;
    };
    const Case cases[] = {{"short id", "000\r\n"}, {"lone digit", "0\r\n"}, {"status 01", "01ABCDEF\r\n"},
                          {"unsafe id", "00AB/../CD\r\n"}};
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.SetOverride([body = c.connectAnswer](const TunnelRequest& request, TunnelAnswer& answer) {
            if (request.command != "DoConnect")
                return false;
            answer.body = body;
            return true;
        });
        ConnectLocal();
        EXPECT_TRUE(local_->WaitClosed());
        EXPECT_FALSE(relay_.IsTunnelConnected());
    }
    EXPECT_GE(log_.Count("HTTPRELAY: Abort Connection: with error code "), 4u);
    // Each local connection opened a tunnel of its own.
    const std::vector<TunnelRequest> connects = service_.RequestsOf("DoConnect");
    for (size_t i = 1; i < connects.size(); ++i)
        EXPECT_NE(connects[i].arguments[0], connects[i - 1].arguments[0]);
}

TEST_F(HTTPTRelayTest, UnparsableTargetAbortsWithoutAsking) {
    ASSERT_TRUE(relay_.SetUrl(service_.Url()));
    relay_.SetTarget("host name with spaces:80");
    ASSERT_TRUE(relay_.Open());
    local_ = Socket::ConnectTo(relay_.GetRelayPort());
    ASSERT_TRUE(local_);
    EXPECT_TRUE(local_->WaitClosed());
    EXPECT_TRUE(service_.Requests().empty());
}

TEST_F(HTTPTRelayTest, ASecondLocalConnectionAbortsTheFirstAndTakesANewTunnel) {
    Open();
    ConnectLocal();
    std::unique_ptr<Socket> firstServer = target_.Accept();
    // The first stays open: the relay still holds it when the second comes.
    std::unique_ptr<Socket> stale = std::move(local_);
    ASSERT_NO_FATAL_FAILURE(ConnectLocal()) << "the tunnel of the second local connection";
    std::unique_ptr<Socket> server = target_.Accept();
    // The relay's own close of the first is done once its socket reads closed.
    EXPECT_TRUE(stale->WaitClosed()) << "the first local connection was not closed";
    EXPECT_TRUE(log_.Contains("HTTPRELAY: Abort Connection: with error code "));

    // That close came after the new tunnel stood and left it alone.
    local_->Send("fresh");
    EXPECT_EQ(server->Receive(5), "fresh");
    server->Send("back");
    EXPECT_EQ(local_->Receive(4), "back");
    EXPECT_TRUE(relay_.IsTunnelConnected());
    EXPECT_TRUE(service_.RequestsOf("DoDisconnect").empty());
    const std::vector<TunnelRequest> connects = service_.RequestsOf("DoConnect");
    ASSERT_EQ(connects.size(), 2u);
    EXPECT_NE(connects[0].arguments[0], connects[1].arguments[0]);
    for (const TunnelRequest& write : service_.RequestsOf("DoWrite"))
        EXPECT_EQ(write.arguments.at(0), connects[1].arguments[0]);
}

TEST_F(HTTPTRelayTest, ProxyCredentialsAreAskedOnceCarriedAndNeverWrittenInClear) {
    const std::string password = "s3cret-Proxy-pw";
    service_.RequireProxyCredentials("proxyuser:" + password);
    std::atomic<int> prompts{0};
    std::atomic<int> proxyPrompts{0};
    relay_.SetCredentialPrompt([&](bool proxy, std::string& user, std::string& secret) {
        ++prompts;
        proxyPrompts += proxy;
        user = "proxyuser";
        secret = password;
        return true;
    });
    relay_.SetProxyFields("127.0.0.1:" + std::to_string(service_.GetPort()), "", "");
    Open();
    ConnectLocal();
    std::unique_ptr<Socket> server = target_.Accept();
    local_->Send("ping");
    EXPECT_EQ(server->Receive(4), "ping");

    EXPECT_EQ(prompts.load(), 1);
    EXPECT_EQ(proxyPrompts.load(), 1) << "the proxy's refusal was not said to be the proxy's";
    const std::vector<TunnelRequest> requests = service_.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].proxyAuthorization, "");
    // Through a proxy the request names the whole URL.
    EXPECT_EQ(requests.back().target.rfind(service_.Url() + "?Do", 0), 0u) << requests.back().target;
    EXPECT_EQ(requests.back().proxyAuthorization, "Basic " + TunnelService::Base64("proxyuser:" + password));
    EXPECT_TRUE(log_.Contains("HTTPRELAY: Received Bad Status Code 407"));

    EXPECT_EQ(GetProfileString("", TunnelSettings::kProxyUserName), "proxyuser");
    EXPECT_EQ(GetProfileSecret("", TunnelSettings::kProxyPassword).value_or(""), password);
    for (const RecordingLogSink::Record& record : log_.Records())
        EXPECT_EQ(record.text.find(password), std::string::npos) << record.text;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Folder())) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find(password), std::string::npos) << entry.path();
        ++files;
    }
    EXPECT_GE(files, 2);
}

TEST_F(HTTPTRelayTest, ATunnelServiceThatWantsALoginIsAskedForOneAndItsAnswerCarried) {
    const std::string password = "s3rvice-pw";
    service_.RequireCredentials("trader:" + password);
    std::atomic<int> prompts{0};
    std::atomic<int> proxyPrompts{0};
    relay_.SetCredentialPrompt([&](bool proxy, std::string& user, std::string& secret) {
        ++prompts;
        proxyPrompts += proxy;
        user = "trader";
        secret = password;
        return true;
    });
    Open();
    ConnectLocal();
    std::unique_ptr<Socket> server = target_.Accept();
    ASSERT_TRUE(server);
    local_->Send("ping");
    EXPECT_EQ(server->Receive(4), "ping");

    EXPECT_EQ(prompts.load(), 1);
    EXPECT_EQ(proxyPrompts.load(), 0) << "the service's refusal was said to be a proxy's";
    const std::vector<TunnelRequest> requests = service_.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].authorization, "");
    EXPECT_EQ(requests.back().authorization, "Basic " + TunnelService::Base64("trader:" + password));
    EXPECT_EQ(requests.back().proxyAuthorization, "");
    EXPECT_TRUE(log_.Contains("HTTPRELAY: Received Bad Status Code 401"));
    // The service's login is no proxy login, and nothing of it is written down.
    EXPECT_EQ(GetProfileString("", TunnelSettings::kProxyUserName), "");
    EXPECT_FALSE(GetProfileSecret("", TunnelSettings::kProxyPassword).has_value());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Folder())) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find(password), std::string::npos) << entry.path();
    }
}

TEST_F(HTTPTRelayTest, ALoginTheUserDeclinesFailsTheRequestAndAbortsTheTunnel) {
    service_.RequireCredentials("trader:pw");
    std::atomic<int> prompts{0};
    relay_.SetCredentialPrompt([&](bool, std::string&, std::string&) {
        ++prompts;
        return false;
    });
    Open();
    ConnectLocal();
    EXPECT_TRUE(local_->WaitClosed());
    EXPECT_FALSE(relay_.IsTunnelConnected());
    EXPECT_GE(prompts.load(), 1);
}

TEST_F(HTTPTRelayTest, AnUnreachableProxyIsReportedWithTheProxyHintAndDropsTheConnection) {
    // The hint compares the configured proxy with the system's.
    for (const char* name : {"http_proxy", "HTTP_PROXY"})
        if (const char* value = std::getenv(name); value && *value)
            GTEST_SKIP() << "a system proxy is configured";
    const RefusingLoopbackPort deadPort;
    ASSERT_NE(deadPort.Port(), 0);
    std::mutex lock;
    std::vector<std::string> errors;
    relay_.SetErrorSink([&](const std::string& text) {
        std::lock_guard guard(lock);
        errors.push_back(text);
    });
    relay_.SetProxyFields("127.0.0.1:" + std::to_string(deadPort.Port()), "", "");
    Open();
    local_ = Socket::ConnectTo(relay_.GetRelayPort());
    ASSERT_TRUE(local_);
    EXPECT_TRUE(local_->WaitClosed());
    std::lock_guard guard(lock);
    EXPECT_EQ(errors, std::vector<std::string>{"The attempt to connect to the server failed.\nYour global proxy "
                                               "settings are different than\nThe proxy settings you've "
                                               "specified.\nHTTP Tunnel Error"});
    EXPECT_TRUE(service_.Requests().empty());
    EXPECT_TRUE(log_.Contains("HTTPRELAY: ASend Request Failed error code 12029"));
}

// The session of a bank marked "Use HTTP Tunnel" against the logon server, through the service.
class TunnelledSessionTest : public ::testing::Test {
protected:
    TunnelledSessionTest() {
        folder_.WriteUser(QuietApplication("\"HTTPT URL\"=\"" + service_.Url() + "\"\n") +
                          LoopbackBank("Tunnel", server_.GetListenPort(), "\"Use HTTP Tunnel\"=dword:00000001\n"));
        session_ = std::make_unique<ServerConnection>(&window_, nullptr);
        window_.session = session_.get();
        session_->SetImageSink(&images_);
        directory_ = std::make_unique<SessionDirectory>(*session_);
    }
    ~TunnelledSessionTest() override {
        directory_.reset();
        session_.reset();
        platform::ThreadTaskQueue::Current().RunPending();
    }

    ServerBankTestFolder folder_;
    TunnelService service_;
    LoopbackLogonServer server_;
    RecordingImageSink images_;
    FakeSessionWindow window_;
    std::unique_ptr<ServerConnection> session_;
    std::unique_ptr<SessionDirectory> directory_;
};

TEST_F(TunnelledSessionTest, LogsOnThroughTheRelayAndReconnectsUnderANewTunnelAfterAnAbort) {
    // The first tunnel gets too short an answer: the relay drops the session's connection.
    auto connects = std::make_shared<std::atomic<int>>(0);
    service_.SetOverride([connects](const TunnelRequest& request, TunnelAnswer& answer) {
        if (request.command != "DoConnect" || ++*connects > 1)
            return false;
        answer.body = "00X\r\n";
        return true;
    });
    std::string password = "secret";
    session_->SetLogon("jane", PasswordDigest(password, 0));
    ASSERT_TRUE(session_->Connect(-1, 0));
    ASSERT_NE(session_->GetTunnelRelay(), nullptr);
    ASSERT_TRUE(window_.PumpUntilNotice(SessionNotice::kLoggedOn, 0)) << [&] {
        std::ostringstream out;
        for (const Notice& n : window_.notices)
            out << n << "\n";
        for (int32_t t : window_.dispatchedTypes)
            out << "type " << t << "\n";
        out << service_.Requests().size() << " requests\n";
        return out.str();
    }();

    const std::vector<LoopbackLogonServer::LogonRequest> logons = server_.WaitForLogons(1);
    ASSERT_EQ(logons.size(), 1u);
    EXPECT_EQ(logons[0].userName, "jane");
    EXPECT_EQ(session_->GetLinkStatus().GetState(), LinkStatus::kStateLoggedOn);
    EXPECT_EQ(window_.Only({SessionNotice::kStatusText}).back().text,
              "jane Connected to 127.0.0.1 on Tunnel   - TUNNELING");
    EXPECT_EQ(session_->BuildConnectString(),
              "TCP:localhost:" + std::to_string(session_->GetTunnelRelay()->GetRelayPort()));

    const std::vector<TunnelRequest> tunnels = service_.RequestsOf("DoConnect");
    ASSERT_EQ(tunnels.size(), 2u);
    EXPECT_NE(tunnels[0].arguments[0], tunnels[1].arguments[0]);
    EXPECT_EQ(tunnels[1].arguments[1], "127.0.0.1:" + std::to_string(server_.GetListenPort()));
    // "HeartBeatInterval" 0 leaves the default poll time-out.
    EXPECT_EQ(tunnels[1].arguments[2], "60000");
    EXPECT_FALSE(service_.RequestsOf("DoWrite").empty());
    EXPECT_FALSE(service_.RequestsOf("DoRead").empty());
    // The logon went out in the second tunnel only.
    for (const TunnelRequest& write : service_.RequestsOf("DoWrite"))
        EXPECT_EQ(write.arguments.at(2), "TUN1");
}

// Keeps the service's answer to the next request of one kind, once armed, until the test lets it go.
class RequestHold {
public:
    explicit RequestHold(std::string command) : command_(std::move(command)) {}

    // For the service's override: it answers as usual once released.
    bool Hold(const TunnelRequest& request) {
        std::unique_lock guard(lock_);
        if (!armed_ || request.command != command_)
            return false;
        armed_ = false;
        held_ = true;
        changed_.notify_all();
        WaitOrFail(changed_, guard, [&] { return released_; }, ("the release of the held " + command_).c_str());
        return false;
    }
    void Arm() {
        std::lock_guard guard(lock_);
        armed_ = true;
    }
    bool WaitHeld() {
        std::unique_lock guard(lock_);
        return WaitOrFail(changed_, guard, [&] { return held_; }, ("a " + command_ + " to hold").c_str());
    }
    void Release() {
        {
            std::lock_guard guard(lock_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    const std::string command_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool held_ = false;
    bool released_ = false;
};

// The session logs on again while the relay is still closing the old tunnel with a slow service:
// the relay holds the old local connection when the new one comes.
TEST_F(TunnelledSessionTest, ALogonAgainWhileTheRelayStillHoldsTheOldConnectionGoesThroughANewTunnel) {
    RecordingLogSink log;
    const auto hold = std::make_shared<RequestHold>("DoDisconnect");
    service_.SetOverride([hold](const TunnelRequest& request, TunnelAnswer&) { return hold->Hold(request); });
    const std::unique_ptr<RequestHold, void (*)(RequestHold*)> release(hold.get(), [](RequestHold* h) { h->Release(); });
    std::string password = "secret";
    session_->SetLogon("jane", PasswordDigest(password, 0));
    ASSERT_TRUE(session_->Connect(-1, 0));
    ASSERT_TRUE(window_.PumpUntilNotice(SessionNotice::kLoggedOn, 0));

    hold->Arm();
    session_->Disconnect();
    ASSERT_TRUE(hold->WaitHeld());
    constexpr const char* kAccepted = "NET: ProtocolServer CreateClient";
    const size_t accepted = log.Count(kAccepted);
    ASSERT_TRUE(session_->Connect(-1, 0));
    // The relay's listener has taken or turned away the new connection.
    log.WaitForCount(kAccepted, accepted + 1);
    ASSERT_EQ(log.Count("CreateClient **FAILED**"), 0u) << "the relay turned the session's new connection away";
    hold->Release();
    ASSERT_TRUE(window_.PumpUntil([&] { return window_.Only({SessionNotice::kLoggedOn}).size() == 2; }));

    const std::vector<TunnelRequest> tunnels = service_.RequestsOf("DoConnect");
    ASSERT_EQ(tunnels.size(), 2u);
    const std::vector<TunnelRequest> closes = service_.RequestsOf("DoDisconnect");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].arguments.at(0), tunnels[0].arguments[0]);
    EXPECT_EQ(server_.WaitForLogons(2).size(), 2u);
    EXPECT_EQ(session_->GetLinkStatus().GetState(), LinkStatus::kStateLoggedOn);
    EXPECT_TRUE(session_->GetTunnelRelay()->IsTunnelConnected());
}

TEST_F(TunnelledSessionTest, HeartBeatIntervalSetsThePollTimeOutAndAUrlPasswordMovesToTheSecretStore) {
    folder_.WriteUser(QuietApplication("\"HTTPT URL\"=\"http://tun:pa55word@127.0.0.1:" +
                                       std::to_string(service_.GetPort()) + "/httptunnelserver/tunnel\"\n") +
                      AppKey() + "\"HeartBeatInterval\"=dword:0000000a\n" + BankKey(0) +
                      "\"Name\"=\"Tunnel\"\n\"Use HTTP Tunnel\"=dword:00000001\n" + ServerKeyOf(0, 0) +
                      "\"Name\"=\"127.0.0.1\"\n\"Port\"=\"" + std::to_string(server_.GetListenPort()) + "\"\n");
    directory_.reset();
    session_ = std::make_unique<ServerConnection>(&window_, nullptr);
    window_.session = session_.get();
    directory_ = std::make_unique<SessionDirectory>(*session_);
    ASSERT_TRUE(session_->Connect(-1, 0));
    EXPECT_EQ(session_->GetTunnelRelay()->GetPollTimeOut(), 120000);
    EXPECT_EQ(folder_.UserText().find("pa55word"), std::string::npos);
    EXPECT_NE(folder_.UserText().find("http://tun@127.0.0.1:"), std::string::npos);
    EXPECT_EQ(GetProfileSecret("", TunnelSettings::kTunnelPassword).value_or(""), "pa55word");
    ASSERT_TRUE(window_.PumpUntilNotice(SessionNotice::kConnectionState, ConnectionState::kConnected));
    session_->Disconnect();
}

TEST_F(TunnelledSessionTest, ABankWithoutTheTunnelDeletesTheRelay) {
    ASSERT_TRUE(session_->Connect(-1, 0));
    ASSERT_NE(session_->GetTunnelRelay(), nullptr);
    ASSERT_TRUE(window_.PumpUntilNotice(SessionNotice::kConnectionState, ConnectionState::kConnected));
    session_->Disconnect();
    // A server that is never reached: only the choice of the relay matters here.
    folder_.WriteUser(QuietApplication() + BankKey(0) + "\"Name\"=\"Direct\"\n" + ServerKeyOf(0, 0) +
                      "\"Name\"=\"127.0.0.1\"\n\"Port\"=\"1\"\n");
    ASSERT_TRUE(session_->Connect(-1, 0));
    EXPECT_EQ(session_->GetTunnelRelay(), nullptr);
    EXPECT_EQ(session_->BuildConnectString(), "TCP:127.0.0.1:1");
}

} // namespace
} // namespace TheTovrik::testing
