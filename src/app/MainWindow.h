#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik {

class BaseFrame;
class CScalableToolBar;
namespace platform {
class Window;
}

// The main frame as the image frames, views, dialogs and test commands below it see it; they
// find it through the application (BaseApp::GetMainWindow). GUI thread only.
class MainWindow {
public:
    virtual ~MainWindow() = default;
    // The frame's window: the parent of the image frames inside it, where its commands go.
    virtual BaseFrame& GetFrameWindow() = 0;
    // The part of the client area the image frames live in.
    virtual platform::RECT GetMDIClientRect() const = 0;
    // The window around the floating toolbar; null outside floating mode.
    virtual platform::Window* GetToolBarWindow() const = 0;
    // The bars stay above the image frames, which live in the area between them.
    virtual void RaiseBars() = 0;
    // The command toolbar, docked in the frame or floating in the toolbar window.
    virtual CScalableToolBar* GetScalableToolBar() const = 0;
    // The connection settings; "Apply Changes & Reconnect" reconnects the session.
    virtual int RunServerSettings() = 0;
    // The user has confirmed the quit (or the program closes by itself): the frame is on its
    // way out.
    virtual bool IsQuitting() const = 0;
};

} // namespace TheTovrik
