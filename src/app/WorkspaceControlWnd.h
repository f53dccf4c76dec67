#pragma once

#include "platform/gui/TabControl.h"

#include <memory>
#include <string>
#include <string_view>

namespace TheTovrik {

class ViewManagerTabs;

// The bar the main frame keeps along its bottom edge, hosting the workspace tab strip; the strip
// places it and fits itself into it.
class WorkspaceControlBar : public platform::Window {};

// The workspace tab bar: the strip of tabs along the bottom of the main frame, one per workspace
// tab, in a bar window of its own. The workspace manager inserts, renames and removes the items
// and keeps the current item in step with its current tab; a click on a tab asks the manager to
// switch to it. GUI thread only.
class WorkspaceControlWnd : public platform::TabControl {
public:
    static constexpr int kBarId = 145;
    static constexpr int kStripId = 1000;
    // The strip is this much lower than its bar.
    static constexpr int kStripInset = 2;

    WorkspaceControlWnd();
    ~WorkspaceControlWnd() override;

    // Creates the bar as a child of the main frame and the strip inside it.
    bool Create(platform::Window& mainFrame);
    // The bar that hosts the strip; null before Create.
    WorkspaceControlBar* GetBar() const { return bar_.get(); }
    // Places the bar at the rectangle and fits the strip into it.
    void PlaceBar(const platform::RECT& rect);
    // Above the image frames that share the main frame's client area with it.
    void RaiseBar();
    // The bar's height as the main frame lays it out.
    int GetBarHeight() const;

    // The workspace manager, which switches to the tab the user picks.
    void SetManager(ViewManagerTabs* manager) { manager_ = manager; }

    // An index below the item count inserts there; any other appends.
    void InsertTab(int index, std::string_view text);
    // False for an index at or beyond the item count.
    bool RemoveTab(int index);
    // Returns the index selected before.
    int SelectTab(int index);
    int GetCurrentTab() const { return GetCurSel(); }
    void SetTabText(int index, std::string_view text) { SetItemText(index, text); }
    int GetClientHeight() const { return GetClientRect().Height(); }

    virtual void OnTabSelected(int index);

protected:
    // A click on any tab, the current one included, goes to the manager.
    void OnTabClick(int index) override;
    void OnDestroy() override;

private:
    std::unique_ptr<WorkspaceControlBar> bar_;
    ViewManagerTabs* manager_ = nullptr;
    int currentTab_ = -1;
};

} // namespace TheTovrik
