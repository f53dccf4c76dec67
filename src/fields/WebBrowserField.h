#pragma once

#include "fields/BaseField.h"
#include "fields/ControlField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A web page shown by a browser window over the field. The Title is the page's address: a new
// Title makes the browser go there, and showing the field again loads the page anew.
class WebBrowserField : public ControlField<BaseField, BrowserFieldControl> {
public:
    static constexpr int kDefaultWidth = 75;
    static constexpr int kDefaultHeight = 23;

    WebBrowserField(int32_t id, FieldList* list, int32_t type);

    std::unique_ptr<BaseField> Clone() const override;
    // Carried by the peers; nothing in the field changes it.
    int32_t GetIntValue() const override { return value_; }
    // Shows or hides the window on every call; shown, the page loads again.
    bool SetVisible(bool visible) override;
    bool SetTitle(const char* title) override;
    void FormatText() override;
    void Paint(platform::DC& dc) override;

protected:
    WebBrowserField(const WebBrowserField& other) = default;

    std::unique_ptr<BrowserFieldControl> MakeControl(ControlFactory& factory) override;
    bool CreateWindow(BrowserFieldControl& control, platform::Window* parent) override;
    void AfterCreate(BrowserFieldControl& control) override;

private:
    int32_t value_ = 0;
};

} // namespace TheTovrik
