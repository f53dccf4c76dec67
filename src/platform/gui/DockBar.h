#pragma once

#include "platform/gui/Window.h"

#include <memory>
#include <string_view>

namespace TheTovrik::platform {

class Bitmap;
class FrameWnd;
class DockBarHolder;

// A bar of controls that a frame docks along one of its sides or that floats as a small window
// of its own, with a title strip whose button floats it and docks it again and whose close
// button hides it. The bar is the window the controls are created in; the frame places it while
// it is docked (PlaceDocked) and hears of every change of docking through RecalcLayout. GUI
// thread only.
class DockBar : public Window {
public:
    DockBar();
    ~DockBar() override;

    // Created hidden and docked.
    bool CreateBar(FrameWnd* frame, std::string_view title, SIZE size);
    bool IsFloating() const;
    void SetFloating(bool floating);
    // Floats the bar with its top left at a screen point.
    void FloatAt(POINT screen);
    void ShowBar(bool show);
    bool IsBarVisible() const;
    // Places the docked bar (title strip included) in the frame's client area.
    void PlaceDocked(const RECT& rect);
    // The bar with its title strip, in the frame's client area or on the screen when floating.
    RECT GetBarRect() const;
    // Resizes the floating bar (title strip included).
    void SetFloatingSize(SIZE size);
    // The bar as the user sees it, title strip included, in a new bitmap; null without the bar.
    std::unique_ptr<Bitmap> PrintBar() const;

protected:
    void OnDestroy() override;

private:
    friend class DockBarHolder;
    void OnDockingChanged();

    FrameWnd* frame_ = nullptr;
    std::unique_ptr<DockBarHolder> holder_;
};

} // namespace TheTovrik::platform
