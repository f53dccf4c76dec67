#pragma once

#include "platform/gui/FrameWnd.h"

namespace TheTovrik::platform {

// A main frame holding child frames, one of them active. GUI thread only.
class MDIFrameWnd : public FrameWnd {
public:
    // Null clears it. Kept by handle, so a destroyed child simply reads as none.
    void SetActiveChild(FrameWnd* child);
    // The active child frame; this frame when there is none.
    FrameWnd* GetActiveFrame() override;

protected:
    // The active child frame gets the command first, then the frame's own view.
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    FrameWnd* GetActiveChild() const;

    HWND activeChild_ = 0;
};

} // namespace TheTovrik::platform
