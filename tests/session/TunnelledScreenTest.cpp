/*
 * Opens one screen on a scripted server through the HTTP tunnel and follows a value change back to
 * the view. The fixture starts the server, writes a bank entry with its port and the tunnel's
 * address, and only then makes the session; the view sits in a real frame. Pumping the fake window
 * keeps the session moving until a condition holds. At the end the requests kept by the tunnel
 * service show that the traffic took that route.
 */
#include "HostedSession.h"
#include "TunnelService.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "peers/FieldPeerRegistration.h"
#include "platform/gui/FrameWnd.h"
#include "session/CreateImageCommand.h"
#include "session/ImageHostViewServices.h"
#include "support/FixtureScreens.h"
#include "views/TovrikView.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik::testing {
namespace {

using platform::RECT;

// A screen opened through the HTTP tunnel: the bank is marked "Use HTTP Tunnel", so every byte
// of the session goes through the relay and the tunnel service to the scripted server. The
// relay's reader polls on the real clock, so this test keeps it.
class TunnelledScreenTest : public ::testing::Test {
protected:
    TunnelledScreenTest() {
        server_.Screens().AddFixtureScreens();
        EXPECT_TRUE(server_.Start());
        // The text needs the server's port and the service's address, so both must be listening
        // before it is written, and it must be written before the session that uses the bank is
        // made.
        folder_.WriteUser(QuietApplication("\"HTTPT URL\"=\"" + service_.Url() + "\"\n") +
                          LoopbackBank("Tunnel", server_.GetPort(), "\"Use HTTP Tunnel\"=dword:00000001\n"));
        session_ = std::make_unique<HostedSession>(cacheFolder_.Folder() + "/cache");
        window_.session = session_->host.CreateConnection(&window_, nullptr);
        FieldPeerRegistration::RegisterFieldListBuilder(session_->cache);
        ImageViewServices::Install(&services_);
        EXPECT_TRUE(frame_.Create(nullptr, RECT{0, 0, 400, 300}, "frame", true));
        EXPECT_TRUE(view_->Create(&frame_, RECT{0, 0, 400, 300}, "view", true));
        frame_.SetActiveView(view_.get());
    }
    ~TunnelledScreenTest() override {
        // The view goes while the session and the view services still exist. The task queue runs
        // after the session has gone, so tasks it left behind are finished here and not in a later
        // test.
        view_.reset();
        ImageViewServices::Install(nullptr);
        session_.reset();
        platform::ThreadTaskQueue::Current().RunPending();
        server_.Stop();
    }

    BaseField* Field(int32_t id) const { return view_->GetImageFields()->FindField(id); }

    platform::testing::SettingsTestFolder cacheFolder_;
    ServerBankTestFolder folder_;
    TunnelService service_;
    ScriptedServer server_;
    FakeSessionWindow window_;
    std::unique_ptr<HostedSession> session_;
    ImageHostViewServices services_;
    ViewFrame frame_;
    std::unique_ptr<TovrikView> view_ = std::make_unique<TovrikView>();
};

TEST_F(TunnelledScreenTest, AScreenOpensAndFollowsItsUpdatesThroughTheTunnel) {
    ASSERT_TRUE(LogOnAsTrader(window_));
    ASSERT_NE(window_.session->GetTunnelRelay(), nullptr);
    ImageHost& host = session_->host;
    ASSERT_TRUE(host.AddImageUI(view_.get()));
    const ImageParameters quote{FixtureScreens::kQuoteScreen, 0, FixtureScreens::kVersion, 0, "Quotes", ""};
    ASSERT_TRUE(host.OpenNewImage(view_.get(), quote));
    // The server sends the first full update after the open.
    ASSERT_TRUE(window_.PumpUntil([&] { return view_->GetUpdateSequence() > 0; }));
    EXPECT_DOUBLE_EQ(Field(FixtureScreens::kBidField)->GetDoubleValue(), 99.25);

    const GuidString guid = view_->GetImageGuid();
    ASSERT_TRUE(server_.SetFieldValue(guid, FixtureScreens::kBidField, 100.125));
    ASSERT_TRUE(server_.SendIncrementalUpdate(guid));
    // 100.125 is 100 + 1/8, which a double holds exactly, so plain equality works without a
    // tolerance.
    ASSERT_TRUE(window_.PumpUntil([&] { return Field(FixtureScreens::kBidField)->GetDoubleValue() == 100.125; }));
    EXPECT_FALSE(service_.RequestsOf("DoWrite").empty());
    EXPECT_FALSE(service_.RequestsOf("DoRead").empty());
}

} // namespace
} // namespace TheTovrik::testing
