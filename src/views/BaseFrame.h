#pragma once

#include "platform/gui/MDIFrameWnd.h"

namespace TheTovrik {

class PropertiesDialogBar;

// The frame base of the main frames: a command never runs while the active view still has a
// popup value editor open. GUI thread only.
class BaseFrame : public platform::MDIFrameWnd {
public:
    ~BaseFrame() override { DestroyWindow(); }

    // Ends the open popup editor of the active view's field list, without taking its value.
    void CloseActivePopupWidget();
    // The layout designer's properties bar of the frame; none here.
    virtual PropertiesDialogBar* GetPropertiesBar() { return nullptr; }
    // Shows or hides the properties bar; without one nothing happens.
    virtual void ShowPropertiesBar(bool) {}

protected:
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
};

} // namespace TheTovrik
