#pragma once

#include "platform/gui/Window.h"

namespace TheTovrik {

class MainWindow;

// The window around the floating main toolbar and, below it, the status bar: the main frame stays
// hidden in floating mode. It draws its own small caption, by which the user moves it, with a
// close box that only hides it. Its commands and the program's keys go to the main frame. GUI
// thread only.
class CustomMiniDockFrame final : public platform::Window {
public:
    static constexpr int kSmallCaptionHeight = 16; // SM_CYSMCAPTION
    // The room the bars are measured in before the window takes their size.
    static constexpr int kSnapMeasure = 1150;

    explicit CustomMiniDockFrame(MainWindow& frame);
    ~CustomMiniDockFrame() override;

    bool CreateFrame(const char* title);
    // Measures the bars in the room the window may take (kSnapMeasure square, no wider than the
    // screen) and takes that size where it stands.
    void SnapToBars();
    platform::RECT GetCaptionRect() const;
    platform::RECT GetCloseBoxRect() const;

protected:
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnClose() override;
    void OnSize(platform::UINT type, int cx, int cy) override;
    void OnPaint(platform::DC& dc) override;
    void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
    void OnMouseMove(platform::UINT flags, platform::POINT point) override;
    void OnLButtonUp(platform::UINT flags, platform::POINT point) override;

private:
    int StatusBarHeight() const;

    MainWindow& frame_;
    // Where the caption was taken, from the window's top-left, while the user moves the window.
    bool moving_ = false;
    platform::POINT grab_{};
    bool closePressed_ = false;
};

} // namespace TheTovrik
