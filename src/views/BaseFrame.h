#pragma once

#include "platform/gui/MDIFrameWnd.h"

namespace TheTovrik {

class PropertiesDialogBar;

// The frame base of the main frames: a command never runs while the active view still has a
// popup value editor open. GUI thread only.
class BaseFrame : public platform::MDIFrameWnd {
public:
    // Commands of the main window that image views take part in.
    static constexpr platform::UINT ID_LOCK_IMAGE = 32783;
    static constexpr platform::UINT ID_MOVE_IMAGES = 32788;
    static constexpr platform::UINT ID_SIZE_IMAGES = 32789;
    // Toolbar button styles: the low word the kind, the high word the state.
    static constexpr platform::UINT kButtonStyleCheckBox = 2;
    static constexpr platform::UINT kButtonStateChecked = 0x10000;
    static constexpr platform::UINT kButtonStateDisabled = 0x40000;

    ~BaseFrame() override { DestroyWindow(); }

    // Ends the open popup editor of the active view's field list, without taking its value.
    void CloseActivePopupWidget();
    // The layout designer's properties bar of the frame; none here.
    virtual PropertiesDialogBar* GetPropertiesBar() { return nullptr; }
    // Shows or hides the properties bar; without one nothing happens.
    virtual void ShowPropertiesBar(bool) {}
    // While one of these modes is on, a press in an image view moves (or sizes) its frame; the
    // mode's command ends it. Neither here.
    virtual bool IsMoveImagesMode() const { return false; }
    virtual bool IsSizeImagesMode() const { return false; }
    // The kind and state of the frame's toolbar button of the command; without a toolbar nothing.
    virtual void SetToolbarButtonStyle(platform::UINT, platform::UINT) {}

protected:
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
};

} // namespace TheTovrik
