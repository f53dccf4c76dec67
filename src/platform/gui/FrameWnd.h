#pragma once

#include "platform/gui/Window.h"

namespace TheTovrik::platform {

// A frame: the window around a view. It knows its active view, lays the view over its client
// area and hands the commands it receives to that view first. GUI thread only.
class FrameWnd : public Window {
public:
    // Null clears it. Kept by handle, so a destroyed view simply reads as none.
    void SetActiveView(Window* view);
    Window* GetActiveView() const;
    // The frame whose view the user works in: this frame itself; an MDI frame answers its active
    // child frame.
    virtual FrameWnd* GetActiveFrame() { return this; }
    // Puts the active view over the whole client area.
    virtual void RecalcLayout();
    // What the frame puts around the view at the frame's present size: by default what the two
    // measure as laid out. A frame that lays its view out itself answers from its layout, as the
    // view's own size may still be the one before: a hidden window is laid out only as it is shown.
    virtual SIZE GetViewSurround(const Window& view) const;

    // The nearest window above this one that is a frame; null when there is none.
    static FrameWnd* GetParentFrame(const Window& window);

protected:
    void OnSize(UINT type, int cx, int cy) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    HWND activeView_ = 0;
};

} // namespace TheTovrik::platform
