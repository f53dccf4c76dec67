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
    void CloseView() override {
        RecordingImageUI::CloseView();
        if (closed)
            return;
        closed = true;
        if (!lingers)
            GoAway();
    }
    void GoAway() {
        if (ImageViewServices* services = ImageViewServices::Get())
            services->ReleaseImage(this);
    }
    bool closed = false;
    // Closed, it stays until GoAway, as an image view showing the requests of its failed chain does.
    bool lingers = false;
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
