/*
 * Runs the workspace tab strip and the bar window that hosts it at the bottom of the main frame.
 * Create builds both, and PlaceBar moves them together. Clicks go through OnTabSelected to the
 * manager, which switches tabs, while SelectTab records the new tab and returns the one shown
 * before.
 */
#include "app/WorkspaceControlWnd.h"

#include "dialogs/ViewManagerTabs.h"
#include "platform/gui/WindowStacking.h"

namespace TheTovrik {

namespace {

constexpr int kBarHeight = 26;

} // namespace

WorkspaceControlWnd::WorkspaceControlWnd() = default;

WorkspaceControlWnd::~WorkspaceControlWnd() {
    // The strip is a child of the bar, so its window goes before the bar is released.
    DestroyWindow();
    bar_.reset();
}

bool WorkspaceControlWnd::Create(platform::Window& mainFrame) {
    // The bar is held locally until both windows exist, so a failed Create leaves bar_ null. In a
    // client area 600 high, it spans 574 to 600.
    auto bar = std::make_unique<WorkspaceControlBar>();
    const platform::RECT client = mainFrame.GetClientRect();
    const platform::RECT area{client.left, client.bottom - kBarHeight, client.right, client.bottom};
    if (!bar->Create(&mainFrame, area, "WorkspaceControlBar"))
        return false;
    const platform::RECT strip = bar->GetClientRect();
    if (!CreateTabs(bar.get(), platform::RECT{0, 0, strip.right, strip.bottom - kStripInset}, kStripId))
        return false;
    bar_ = std::move(bar);
    return true;
}

void WorkspaceControlWnd::PlaceBar(const platform::RECT& rect) {
    if (!bar_)
        return;
    bar_->MoveWindow(rect);
    // Strip coordinates are relative to the bar, hence the origin of 0, 0.
    MoveWindow(platform::RECT{0, 0, rect.Width(), rect.Height() - kStripInset});
}

void WorkspaceControlWnd::RaiseBar() {
    if (bar_)
        platform::RaiseChildWindow(*bar_);
}

int WorkspaceControlWnd::GetBarHeight() const {
    return bar_ ? kBarHeight : 0;
}

void WorkspaceControlWnd::InsertTab(int index, std::string_view text) {
    const int count = GetItemCount();
    // With three tabs, index 1 inserts there, while -1 or 5 appends at 3.
    InsertItem(index >= 0 && index < count ? index : count, text);
}

bool WorkspaceControlWnd::RemoveTab(int index) {
    if (index < 0 || index >= GetItemCount())
        return false;
    // Has to be read before DeleteItem, which changes the selection.
    const bool current = index == GetCurSel();
    DeleteItem(index);
    // The strip moves its selection to a neighbour; the tab that was shown is gone, so the next
    // switch has nothing to hide.
    currentTab_ = current ? -1 : GetCurSel();
    return true;
}

int WorkspaceControlWnd::SelectTab(int index) {
    SetCurSel(index);
    // Returns the recorded tab and not the control's selection, so it is -1 after the shown tab
    // was removed.
    const int previous = currentTab_;
    currentTab_ = index;
    return previous;
}

void WorkspaceControlWnd::OnTabSelected(int index) {
    if (manager_)
        manager_->SwitchToTab(index);
}

void WorkspaceControlWnd::OnTabClick(int index) {
    if (index >= 0)
        OnTabSelected(index);
}

void WorkspaceControlWnd::OnDestroy() {
    // Cleared first, so that nothing during teardown reaches the manager.
    manager_ = nullptr;
    TabControl::OnDestroy();
}

} // namespace TheTovrik
