#include "controls/GridWindow.h"

#include "controls/GridCtrl.h"

namespace TheTovrik {

GridWindow::~GridWindow() {
    DestroyWindow();
}

void GridWindow::OnPaint(platform::DC& dc) {
    grid_.Paint(dc);
}

void GridWindow::OnSize(platform::UINT, int width, int height) {
    grid_.SetClientRect(platform::RECT{0, 0, width, height});
    grid_.AdjustComponentSizes();
}

void GridWindow::OnLButtonDown(platform::UINT, platform::POINT point) {
    grid_.OnMouseButton(platform::WM_LBUTTONDOWN, point);
}

void GridWindow::OnLButtonUp(platform::UINT, platform::POINT point) {
    grid_.OnMouseButton(platform::WM_LBUTTONUP, point);
}

void GridWindow::OnLButtonDblClk(platform::UINT, platform::POINT point) {
    grid_.OnMouseButton(platform::WM_LBUTTONDBLCLK, point);
}

void GridWindow::OnRButtonDown(platform::UINT, platform::POINT point) {
    grid_.OnMouseButton(platform::WM_RBUTTONDOWN, point);
}

void GridWindow::OnRButtonUp(platform::UINT, platform::POINT point) {
    grid_.OnMouseButton(platform::WM_RBUTTONUP, point);
}

} // namespace TheTovrik
