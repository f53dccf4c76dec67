#pragma once

#include "controls/CWebBrowser2.h"
#include "platform/Guarded.h"

#include <string>

namespace TheTovrik {

class BaseField;

// The browser of a web browser field: it shows the page of its address and loads it again every
// time it is shown.
class KQWebBrowserCtrl : public CWebBrowser2 {
public:
    static constexpr platform::DWORD kStyle = 0x50010003;

    KQWebBrowserCtrl();
    ~KQWebBrowserCtrl() override;

    bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD extraStyle,
                const std::string& address);
    void SetOwner(BaseField* field);
    BaseField* GetOwner() const { return owner_.Get(); }
    void SetURL(const std::string& address);
    const std::string& GetURL() const { return address_; }
    void Show(bool show);
    void Enable(bool enable) { EnableWindow(enable); }
    void SetBounds(const platform::RECT& rect) { MoveWindow(rect); }

private:
    std::string address_;
    platform::COLORREF backColor_;
    platform::Guarded<BaseField> owner_;
};

} // namespace TheTovrik
