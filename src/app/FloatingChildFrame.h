#pragma once

#include "app/ImageChildFrame.h"

namespace TheTovrik {

// An image frame as a top-level window of its own (floating mode). Where the desktop does not let
// a window place itself (Wayland), its moves and resizes are the compositor's to allow.
class FloatingChildFrame final : public ImageChildFrame {
public:
    FloatingChildFrame();
    ~FloatingChildFrame() override { DestroyWindow(); }

    // Only in floating mode: outside it no floating frame is made.
    bool CreateFloating(const platform::RECT& rect, std::string_view title, std::unique_ptr<BaseDoc> document,
                        std::unique_ptr<BaseView> view);
    bool IsFloatingMode() const { return floatingMode_; }
    // The screen below the floating toolbar window.
    platform::RECT GetArea() const override;
    // A frame never goes up over the floating toolbar window.
    platform::RECT KeepInArea(const platform::RECT& rect) const override;

protected:
    void PlaceOnTop() override;
    // The window the desktop gives the keys to.
    bool IsOnTop() const override;
    // A window of its own, the frame is the active screen whenever the window manager activates it.
    void OnNcActivate(bool active) override;

private:
    // The main frame's commands and keys go to this frame.
    void BecomeMainFramesChild();

    bool floatingMode_;
};

} // namespace TheTovrik
