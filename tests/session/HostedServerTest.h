#pragma once

#include "HostedSession.h"
#include "RecordingImageUI.h"

#include "session/CreateImageCommand.h"
#include "session/ImageHostViewServices.h"
#include "session/ServerConversationRestore.h"
#include "support/FixtureScreens.h"

#include <string>

namespace TheTovrik::testing {

// A view that, closed, goes away as an image view does: through the views' services.
class ClosingView final : public RecordingImageUI {
public:
    ClosingView(Journal& journal, std::string name, std::string text) : RecordingImageUI(journal, name) {
        SetTitle("Title " + name);
        SetText(text.c_str());
    }
    void ShowRequestStatus(int count) override {
        RecordingImageUI::ShowRequestStatus(count);
        if (showsRequests)
            SetStatusShown(true);
    }
    void CloseView() override {
        RecordingImageUI::CloseView();
        // Showing its requests, an image view keeps them up until its own later close.
        if (closed || IsStatusShown())
            return;
        closed = true;
        GoAway();
    }
    void GoAway() {
        if (ImageViewServices* services = ImageViewServices::Get())
            services->ReleaseImage(this);
    }
    bool closed = false;
    // Shows the requests of a failed chain, as an image view does.
    bool showsRequests = false;
};

// The application's server against the scripted test server, with a view manager filed for it
// and the views' own services.
class HostedServerTest : public ScriptedSessionTest {
protected:
    HostedServerTest() {
        session_->manager = &application_;
        ImageViewServices::Install(&services_);
    }
    ~HostedServerTest() override {
        ImageViewServices::Install(nullptr);
        ServerConversationRestore::Discard();
    }

    ImageHost& Host() { return session_->host; }
    bool PumpUntilActive(ImageUI& view) {
        return window_.PumpUntil([&] { return Host().GetUsedImages().GetImageState(&view) == UsedImages::kActive; });
    }

    BaseViewManager application_{ImageHost::kApplicationServer};
    ImageHostViewServices services_;
    Journal journal_;
};

} // namespace TheTovrik::testing
