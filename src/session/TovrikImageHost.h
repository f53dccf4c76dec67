#pragma once

#include "session/ImageHost.h"

namespace TheTovrik {

// The image host the application makes for a server: it adds the toggle of a view's ownership,
// whose requests go to the application's server.
class TovrikImageHost : public ImageHost {
public:
    TovrikImageHost() = default;
    ~TovrikImageHost() override;

    // Takes or releases the ownership of the view's image; a locked view only with force, and then
    // it releases. The view's in-flight count goes up before the request is sent and down when it
    // completes, so that a send that fails at once leaves it balanced.
    bool ToggleOwnership(ImageUI* view, bool force) override;
};

} // namespace TheTovrik
