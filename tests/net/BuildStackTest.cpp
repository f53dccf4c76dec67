/*
 * Checks how a connection URL becomes a stack of elements, with a fake transport standing in for
 * TCP. The test connection overrides only the making of that protocol and leaves other names to
 * its base class. CreateConnection returns the bottom element, and the tests then walk upwards
 * from it or search the recorded log. The fakes are held by raw pointer, so a test that built a
 * stack calls DeleteStacks before the connection goes out of scope.
 */
#include "net/BasicConnection.h"

#include "../util/RecordingLogSink.h"
#include "ConnectionHarness.h"
#include "net/CompressionFilter.h"
#include "net/DefaultMessageBuilder.h"
#include "net/EncryptionFilter.h"
#include "net/EndPointAdaptor.h"
#include "net/ModuleToken.h"
#include "net/RawMessageBuilder.h"
#include "net/SessionEstablishedFilter.h"
#include "net/Token.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// Builds its stacks over fake transports, which it keeps (a real transport deletes itself).
class StackBuildingConnection final : public BasicConnection {
public:
    explicit StackBuildingConnection(const char* url) : BasicConnection(url, true) {}
    // Stopped here and not left to the base destructor, because by then the overrides of this
    // class and its list of transports are gone.
    ~StackBuildingConnection() override { StopActivity(); }

    bool Connect(const char*) override { return false; }
    bool ConnectBlocking(const char*) override { return false; }

    std::unique_ptr<StackElement> CreateProtocol(const std::string& name, intptr_t handle,
                                                 const ModuleToken* token,
                                                 std::unique_ptr<StackElement>& upper,
                                                 ProtocolServer* listener, int32_t writeTimeoutMs) override {
        // Only the exact name TCP gets the fake. For UDP:1 the outcome is the base class's: no
        // stack, and no invalid URL in the log.
        if (name != "TCP")
            return BasicConnection::CreateProtocol(name, handle, token, upper, listener, writeTimeoutMs);
        // The elements above move into the transport, which leaves the caller's upper empty.
        auto transport = std::make_unique<connectiontest::FakeTransport>(std::move(upper), token->GetText());
        if (invalid)
            transport->MakeInvalid();
        // Ownership goes back to the caller and only a raw pointer stays here. DeleteStacks relies
        // on the builder letting go of the transport without deleting it; otherwise it would be
        // freed twice.
        made.push_back(transport.get());
        return transport;
    }

    // Deletes the stacks it made, bottom first, as their transports would.
    void DeleteStacks() {
        for (connectiontest::FakeTransport* transport : made)
            delete transport;
        made.clear();
    }

    bool invalid = false;
    std::vector<connectiontest::FakeTransport*> made;
};

// The stack's elements, top-down.
std::string Elements(StackElement* bottom) {
    std::vector<std::string> names;
    // GetFront leads upwards, so each name is inserted at the front: first "Transport", then
    // "Default Transport", and at the end "EndPoint Session Default Transport".
    for (StackElement* e = bottom; e; e = e->GetFront()) {
        if (dynamic_cast<EndPointAdaptor*>(e))
            names.insert(names.begin(), "EndPoint");
        else if (dynamic_cast<SessionEstablishedFilter*>(e))
            names.insert(names.begin(), "Session");
        else if (dynamic_cast<DefaultMessageBuilder*>(e))
            names.insert(names.begin(), "Default");
        else if (dynamic_cast<RawMessageBuilder*>(e))
            names.insert(names.begin(), "Raw");
        else if (dynamic_cast<CompressionFilter*>(e))
            names.insert(names.begin(), "Compress");
        else if (dynamic_cast<EncryptionFilter*>(e))
            names.insert(names.begin(), "Encrypt");
        else if (dynamic_cast<connectiontest::FakeTransport*>(e))
            names.insert(names.begin(), "Transport");
        else
            names.insert(names.begin(), "?");
    }
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// The two expectations are independent: a broken order can log the URL as invalid and still leave
// a stack, while UDP:1 gives no stack without that log line.
struct BuildCase {
    const char* url;
    const char* stack; // empty: no stack
    bool invalidLogged;
};

class BuildStackTest : public ::testing::Test {
protected:
    testing::RecordingLogSink log_;
};

TEST_F(BuildStackTest, StacksOfUrls) {
    const std::vector<BuildCase> cases = {
        {"TCP:HOST:5000", "EndPoint Session Default Transport", false},
        {"TCP:HOST:5000|s_secure_c", "EndPoint Session Default Encrypt Transport", false},
        {"TCP:HOST:5000|s_secure_c|S_COMPRESS", "EndPoint Session Default Compress Encrypt Transport", false},
        {"TCP:0|RAW", "EndPoint Session Raw Transport", false},
        {"TCP:0|S_COMPRESS|RAW", "EndPoint Session Raw Compress Transport", false},
        // The protocol made, the order broke: what was made before is kept.
        {"S_SECURE_C|TCP:HOST:5000", "EndPoint Session Default Transport", true},
        {"S_COMPRESS|S_SECURE_C", "", true},
        {"TCP:0|RAW|S_COMPRESS", "", true},
        {"TCP:0|RAW|RAW", "", true},
        {"TCP:0|M_X|RAW", "", true},
        {"UDP:1", "", false},
    };
    for (const BuildCase& c : cases) {
        // A new sink for each case, so that a line logged for an earlier URL cannot satisfy a
        // later one.
        testing::RecordingLogSink log;
        StackBuildingConnection connection(c.url);
        StackElement* bottom = connection.CreateConnection(0, nullptr);
        // A missing stack is compared as an empty string, the way the cases write it.
        EXPECT_EQ(bottom ? Elements(bottom) : "", c.stack) << c.url;
        EXPECT_EQ(log.Contains("NET: Invalid URL detected: " + connection.GetName()), c.invalidLogged)
            << c.url;
        connection.DeleteStacks();
    }
}

TEST_F(BuildStackTest, UnknownFilterIsLoggedAndLeftOut) {
    StackBuildingConnection connection("TCP:HOST:5000|S_OTHER");
    StackElement* bottom = connection.CreateConnection(0, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(Elements(bottom), "EndPoint Session Default Transport");
    EXPECT_TRUE(log_.Contains("NET: TCP:HOST:5000|S_OTHER Unable To Create StackElement S_OTHER"));
    // An unknown filter name does not make the URL invalid: the filter is skipped and the rest of
    // the stack is built.
    EXPECT_FALSE(log_.Contains("Invalid URL"));
    connection.DeleteStacks();
}

TEST_F(BuildStackTest, StackCarriesTheEndpointsRegistries) {
    StackBuildingConnection connection("TCP:HOST:5000");
    StackElement* bottom = connection.CreateConnection(0, nullptr);
    ASSERT_NE(bottom, nullptr);
    void* registries = nullptr;
    ASSERT_TRUE(bottom->GetCookieJar().Get(StackCookie::kMsgTypeRegListPtr, registries));
    // Compares addresses: the cookie has to lead to the connection's own list, not to an equal
    // copy.
    EXPECT_EQ(registries, &connection.GetRegistryList());
    connection.DeleteStacks();
}

TEST_F(BuildStackTest, EmptyUrlBuildsNothing) {
    StackBuildingConnection connection("");
    EXPECT_EQ(connection.CreateConnection(0, nullptr), nullptr);
    EXPECT_TRUE(log_.Contains("NET: Invalid URL detected: "));
    // The empty URL is turned down before any transport is made, so there is nothing to delete.
    EXPECT_TRUE(connection.made.empty());
}

TEST_F(BuildStackTest, ModuleWithoutNameReachesTheCaller) {
    StackBuildingConnection connection(":HOST");
    // Nothing stands before the colon, and the token's exception passes through CreateConnection
    // instead of becoming a null result.
    EXPECT_THROW(connection.CreateConnection(0, nullptr), Token::InvalidToken);
}

TEST_F(BuildStackTest, InvalidTransportIsDestroyedAndNoStackReturned) {
    StackBuildingConnection connection("TCP:HOST:5000");
    // Has to be set before CreateConnection, since CreateProtocol reads it while making the
    // transport.
    connection.invalid = true;
    EXPECT_EQ(connection.CreateConnection(0, nullptr), nullptr);
    ASSERT_EQ(connection.made.size(), 1u);
    // Exactly one Destroy call, with graceful 0. The fake only notes the call and stays alive, so
    // it can still be asked here and is freed below.
    EXPECT_EQ(connection.made[0]->Destroyed(), std::vector<int>{0});
    connection.DeleteStacks();
}

} // namespace
} // namespace TheTovrik
