#pragma once

#include "RecordingImageUI.h"
#include "SessionTestSupport.h"

#include "../platform/SettingsTestFolder.h"
#include "interface/KQInterfaceList.h"
#include "platform/ThreadTaskQueue.h"
#include "session/BaseViewManager.h"
#include "session/CreateImageCommand.h"
#include "session/ImageHost.h"
#include "session/ServerConversationRestore.h"
#include "support/FixtureScreens.h"
#include "support/ScriptedServer.h"
#include "views/ViewManagerLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TheTovrik::testing {

// The session, image host and view manager of the application's server, as the application
// files them, with an interface cache of their own. The views find their manager through it.
class HostDirectory final : public ServerConnectionDirectory {
public:
    explicit HostDirectory(const std::string& cacheFolder) : cache(cacheFolder, false) {
        Install(this);
        ViewManagerLink::SetFinder([this]() -> ViewManagerLink* { return manager; });
    }
    ~HostDirectory() override {
        ServerConversationRestore::Discard();
        ViewManagerLink::SetFinder({});
        Install(nullptr);
    }
    CommandConnection* GetServerConnection(const ServerKey&) override { return host.GetConnection(); }
    ImageHost* GetImageHost(const ServerKey&) override { return &host; }
    KQInterfaceList& GetInterfaceCache() override { return cache; }
    BaseViewManager* GetViewManager(const ServerKey&) override { return manager; }
    void SetViewManager(BaseViewManager* next, const ServerKey&) override { manager = next; }

    KQInterfaceList cache;
    ImageHost host;
    // The application's own manager unless a test names another.
    BaseViewManager application{ImageHost::kApplicationServer};
    BaseViewManager* manager = &application;
};

// A view that, closed, goes away as an image view does: it tells its view manager.
class ClosingView final : public RecordingImageUI {
public:
    ClosingView(Journal& journal, std::string name, std::string text) : RecordingImageUI(journal, name) {
        SetTitle("Title " + name);
        SetText(text.c_str());
    }
    void CloseView() override {
        RecordingImageUI::CloseView();
        if (closed)
            return;
        closed = true;
        if (ViewManagerLink* manager = ViewManagerLink::OfApplicationServer())
            manager->ReleaseImage(this);
    }
    bool closed = false;
};

// The workstation's session with the image host of the application's server against the
// scripted test server.
class HostedServerTest : public ::testing::Test {
protected:
    HostedServerTest() {
        server_.Screens().AddFixtureScreens();
        EXPECT_TRUE(server_.Start());
        folder_.WriteUser(QuietApplication() + BankKey(0) + "\"Name\"=\"Scripted\"\n" + ServerKeyOf(0, 0) +
                          "\"Name\"=\"127.0.0.1\"\n\"Port\"=\"" + std::to_string(server_.GetPort()) +
                          "\"\n\"Retry\"=\"-1\"\n\"RetryDelay\"=\"1\"\n");
        directory_ = std::make_unique<HostDirectory>(cacheFolder_.Folder() + "/cache");
        window_.session = directory_->host.CreateConnection(&window_, nullptr);
    }
    ~HostedServerTest() override {
        directory_.reset();
        platform::ThreadTaskQueue::Current().RunPending();
        server_.Stop();
    }

    ImageHost& Host() { return directory_->host; }
    void LogOn() {
        std::string password = "secret";
        window_.session->SetLogon("trader", PasswordDigest(password, 0));
        ASSERT_TRUE(window_.session->Connect(-1, 0));
        ASSERT_TRUE(window_.PumpUntilNotice(SessionNotice::kLoggedOn, 0));
    }
    bool PumpUntilActive(ImageUI& view) {
        return window_.PumpUntil([&] { return Host().GetUsedImages().GetImageState(&view) == UsedImages::kActive; });
    }

    platform::ScopedClock installedClock_{nettest::SharedManualClock()};
    platform::testing::SettingsTestFolder cacheFolder_;
    ServerBankTestFolder folder_;
    ScriptedServer server_;
    FakeSessionWindow window_;
    std::unique_ptr<HostDirectory> directory_;
    Journal journal_;
};

} // namespace TheTovrik::testing
