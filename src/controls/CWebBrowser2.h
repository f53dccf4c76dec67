#pragma once

#include "platform/gui/BrowserControl.h"

#include <string>

namespace TheTovrik {

// The page window of a web browser field: it goes to the addresses it is sent to and shows the
// page. Addresses other than http and https are refused; the window says so.
class CWebBrowser2 : public platform::BrowserControl {
public:
    static constexpr int kControlId = 12;

    ~CWebBrowser2() override;

    bool Create(const platform::RECT& rect, platform::Window* parent, std::string_view windowText);
    // Flags, target frame, post data and headers are passed empty by every caller.
    virtual void Navigate(const std::string& url);
    virtual void SetVisible(bool visible);
    bool GetVisible() const { return visible_; }
    const std::string& GetLocation() const { return location_; }
    int GetNavigationCount() const { return navigations_; }

private:
    std::string location_;
    int navigations_ = 0;
    bool visible_ = true;
};

} // namespace TheTovrik
