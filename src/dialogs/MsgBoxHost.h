#pragma once

namespace TheTovrik {

class BaseFrame;

// What the message box asks of the application shell before it shows itself, so that neither the
// splash screen nor a popup editor stays above it and it is not hidden behind a minimised program.
class MsgBoxHost {
public:
    virtual ~MsgBoxHost() = default;
    virtual void CloseSplashIfShown() = 0;
    // Null while the application has no main window.
    virtual BaseFrame* GetMainFrame() = 0;
};

} // namespace TheTovrik
