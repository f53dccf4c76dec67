#pragma once

#include "platform/gui/Window.h"

namespace TheTovrik {

class CUGCtrl;

// The window of a grid: paints the grid and hands mouse input to it.
class GridWindow : public platform::Window {
public:
    explicit GridWindow(CUGCtrl& grid) : grid_(grid) {}
    ~GridWindow() override;

protected:
    void OnPaint(platform::DC& dc) override;
    void OnSize(platform::UINT type, int width, int height) override;
    void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
    void OnLButtonUp(platform::UINT flags, platform::POINT point) override;
    void OnLButtonDblClk(platform::UINT flags, platform::POINT point) override;
    void OnRButtonDown(platform::UINT flags, platform::POINT point) override;
    void OnRButtonUp(platform::UINT flags, platform::POINT point) override;
    void OnMouseMove(platform::UINT flags, platform::POINT point) override;
    void OnKeyDown(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;
    void OnChar(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;
    void OnSetFocus(platform::Window* previous) override;
    void OnKillFocus(platform::Window* next) override;

private:
    CUGCtrl& grid_;
};

} // namespace TheTovrik
