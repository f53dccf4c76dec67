#pragma once

#include "platform/gui/Window.h"

#include <string>

namespace TheTovrik {

// The page window of a web browser field. This build has no browser engine: the window keeps the
// address it was sent to and shows it, so that the field and its tests see the same navigation
// calls an engine would receive.
class CWebBrowser2 : public platform::Window {
public:
    ~CWebBrowser2() override;

    bool Create(const platform::RECT& rect, platform::Window* parent, std::string_view windowText);
    // Flags, target frame, post data and headers are passed empty by every caller.
    virtual void Navigate(const std::string& url);
    virtual void SetVisible(bool visible);
    bool GetVisible() const { return visible_; }
    const std::string& GetLocation() const { return location_; }
    int GetNavigationCount() const { return navigations_; }

protected:
    void OnPaint(platform::DC& dc) override;

private:
    std::string location_;
    int navigations_ = 0;
    bool visible_ = true;
};

} // namespace TheTovrik
