#pragma once

#include "SessionTestSupport.h"

#include "../platform/SettingsTestFolder.h"
#include "interface/KQInterfaceList.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/gui/FrameWnd.h"
#include "session/BaseViewManager.h"
#include "session/TovrikImageHost.h"
#include "session/ServerConnectionDirectory.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TheTovrik::testing {

// The session, the image host and the view manager of the application's server, an interface
// cache of their own.
class HostedSession final : public ServerConnectionDirectory {
public:
    explicit HostedSession(const std::string& cacheFolder) : cache(cacheFolder, false) { Install(this); }
    ~HostedSession() override { Install(nullptr); }
    CommandConnection* GetServerConnection(const ServerKey&) override { return host.GetConnection(); }
    ImageHost* GetImageHost(const ServerKey&) override { return &host; }
    KQInterfaceList& GetInterfaceCache() override { return cache; }
    BaseViewManager* GetViewManager(const ServerKey&) override { return manager; }
    void SetViewManager(BaseViewManager* next, const ServerKey&) override { manager = next; }

    KQInterfaceList cache;
    TovrikImageHost host;
    // None unless a test files one.
    BaseViewManager* manager = nullptr;
};

// A frame whose one view fills it.
class ViewFrame final : public platform::FrameWnd {
public:
    ~ViewFrame() override { DestroyWindow(); }
    void RecalcLayout() override {
        if (platform::Window* view = GetActiveView())
            view->MoveWindow(GetClientRect());
    }
};

// A session and image host on a bank of one server, the scripted test server, with a clock the
// test drives.
class ScriptedSessionTest : public ::testing::Test {
protected:
    explicit ScriptedSessionTest(ScriptedServerOptions options = {}) : server_(std::move(options)) {
        server_.Screens().AddFixtureScreens();
        EXPECT_TRUE(server_.Start());
        folder_.WriteUser(QuietApplication() + LoopbackBank("Scripted", server_.GetPort()));
        session_ = std::make_unique<HostedSession>(cacheFolder_.Folder() + "/cache");
        window_.session = session_->host.CreateConnection(&window_, nullptr);
    }
    ~ScriptedSessionTest() override {
        session_.reset();
        platform::ThreadTaskQueue::Current().RunPending();
        server_.Stop();
    }

    void LogOn() { ASSERT_TRUE(LogOnAsTrader(window_)); }

    platform::ScopedClock installedClock_{nettest::SharedManualClock()};
    // A folder for the interface cache; the settings then move to the bank's folder.
    platform::testing::SettingsTestFolder cacheFolder_;
    ServerBankTestFolder folder_;
    ScriptedServer server_;
    FakeSessionWindow window_;
    std::unique_ptr<HostedSession> session_;
};

} // namespace TheTovrik::testing
