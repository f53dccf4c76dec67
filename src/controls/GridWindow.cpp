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

void GridWindow::OnMouseMove(platform::UINT flags, platform::POINT point) {
    int col = -1;
    long row = -1;
    if (grid_.HitTest(point, &col, &row, nullptr) == CUGCtrl::kSectionGrid)
        grid_.OnMouseMove(col, row, &point, flags, false);
}

void GridWindow::OnKeyDown(platform::UINT key, platform::UINT, platform::UINT) {
    grid_.OnKeyInput(key);
}

void GridWindow::OnChar(platform::UINT key, platform::UINT, platform::UINT) {
    grid_.OnCharDown(&key, false);
}

void GridWindow::OnSetFocus(platform::Window*) {
    grid_.OnSetFocus(CUGCtrl::kSectionGrid + 1);
}

void GridWindow::OnKillFocus(platform::Window*) {
    grid_.OnKillFocus(CUGCtrl::kSectionGrid + 1);
}

} // namespace TheTovrik
