#pragma once

#include "platform/gui/NativeControl.h"
#include "platform/gui/network/NetworkModule.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace TheTovrik::platform {

// A web page shown as rich text. Only http and https addresses are fetched; the page's own
// resources (pictures, style sheets, scripts) are never loaded, nothing is downloaded and no
// script runs. A link the user follows goes through the same check. GUI thread only.
class BrowserControl : public NativeControl {
public:
    // The largest page taken; a longer answer is cut there.
    static constexpr int64_t kMaxPageBytes = 4 * 1024 * 1024;

    ~BrowserControl() override;

    bool CreateBrowser(Window* parent, const RECT& rect, int controlId);
    // Starts fetching the address; false, with the page saying why, for an address that is not
    // http or https. A fetch still running is abandoned.
    bool Navigate(std::string_view address);
    // Whether the address is one the browser goes to.
    static bool IsNavigable(std::string_view address);
    // Shows or hides the page inside the window.
    void ShowPage(bool show);
    bool IsPageShown() const;
    // The text of the page shown, without markup.
    std::string GetPageText() const;
    // Fetches finished, failed or not; 0 before the first.
    int GetLoadCount() const { return loads_; }
    bool IsLoading() const { return loading_; }

protected:
    // A fetch finished; the page (or the failure text) is shown.
    virtual void OnPageLoaded() {}
    // The fetch ends with the window that owns it.
    void OnDestroy() override;

private:
    // Ends the fetch in progress without showing anything of it.
    void Abandon();
    void Finish(const FetchedPage& page);

    std::unique_ptr<PageFetch> fetch_;
    std::string pageAddress_;
    int loads_ = 0;
    bool loading_ = false;
};

} // namespace TheTovrik::platform
