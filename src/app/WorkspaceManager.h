#pragma once

#include "app/SnapPolicy.h"
#include "app/WorkstationSettingsOwner.h"
#include "dialogs/ViewManagerTabs.h"
#include "platform/Guarded.h"

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

class ActiveImages;
class GuidString;
class StringMapping;
class WorkspaceControlWnd;
class WorkspaceWindow;
class clsWorkspaceConfiguration;
class clsWorkspaceImageConfiguration;
class clsWorkspaceSheetConfiguration;

// One workspace tab: its name and its image windows in activation order, the most recently
// brought to front last. The windows are held through guarded handles: one that went without
// leaving the tab is no longer listed.
class WorkspaceTab {
public:
    explicit WorkspaceTab(std::string name) : name_(std::move(name)) {}

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int GetWindowCount() const { return static_cast<int>(GetWindows().size()); }
    // The windows still there, in activation order.
    std::vector<WorkspaceWindow*> GetWindows() const;
    void AddWindow(WorkspaceWindow* window);
    // Removes the first occurrence; false when the window is not on the tab.
    bool RemoveWindow(WorkspaceWindow* window);
    // Fills the sheet with the tab's name and its windows; a second window of an image already
    // captured leaves the tab's list (it stays open). Always true.
    bool Capture(clsWorkspaceSheetConfiguration& sheet, const ActiveImages* active);

private:
    std::string name_;
    std::vector<platform::Guarded<WorkspaceWindow>> windows_;
};

// Which image windows are open on which workspace tab. Only the current tab's windows are shown.
// Also owns the workstation settings and the name of the workspace last applied. GUI thread only.
class WorkspaceManager : public ViewManagerTabs, public WorkstationSettingsOwner {
public:
    static constexpr const char* kBlankTabName = "Blank Workspace";
    // The program's workspace tabs; null before the program has them.
    static WorkspaceManager* Current();
    static constexpr const char* kDefaultTabNames[] = {"One", "Two", "Three", "Four"};

    WorkspaceManager();
    ~WorkspaceManager() override;
    WorkspaceManager(const WorkspaceManager&) = delete;
    WorkspaceManager& operator=(const WorkspaceManager&) = delete;

    // The strip the tabs show on; null forgets it.
    void SetTabBar(WorkspaceControlWnd* tabBar);
    WorkspaceControlWnd* GetTabBar() const { return tabBar_.Get(); }
    // The default server's running images, which a capture looks its windows up in.
    void SetActiveImages(const ActiveImages* active) { active_ = active; }
    const ActiveImages* GetActiveImages() const { return active_; }

    // Tab operations.
    bool AddTab(int index, const char* name) override;
    void RenameTab(int index, const std::string& name) override;
    void SetTabText(int index, const std::string& text);
    bool DeleteTab(int index) override;
    bool DeleteLastTab();
    // Ends with the four tabs "One" to "Four" and tab 0 current.
    void ResetTabs();
    // False for an index that is not a tab; switching to the current tab changes nothing.
    bool SwitchToTab(int index) override;
    WorkspaceTab* GetCurrentTab() const;
    // What the commands that act on the tab's images need before they are enabled.
    bool CurrentTabHoldsWindows() const;
    // -1 when none is current.
    int GetCurrentTabIndex() const override;
    int GetTabCount() const override { return static_cast<int>(tabs_.size()); }
    WorkspaceTab* GetTab(int index) const;
    std::string GetTabName(int index) const override;
    const std::string& GetWorkspaceName() const { return workspaceName_; }

    // Window operations. Tab -1 is the current tab.
    bool AddImageWindow(WorkspaceWindow* window, int tabIndex, clsWorkspaceImageConfiguration* image);
    bool RemoveWindowFromTabs(WorkspaceWindow* window);
    void BringWindowToFront(WorkspaceWindow* window);
    WorkspaceTab* FindTabOfWindow(WorkspaceWindow* window) const;
    // On the current tab.
    WorkspaceWindow* FindWindowByImageGuid(const GuidString& guid) const;
    // A window of the image on the current tab, else on the first other tab that has one.
    WorkspaceWindow* FindWindowOfImage(const GuidString& guid) const;
    WorkspaceWindow* FindWindowByScreenId(int screenId) const;
    // On the current tab, the first window of the screen whose fields show the values.
    WorkspaceWindow* FindWindowByFieldValues(int screenId, const StringMapping& values) const;
    int GetTotalWindowCount() const;
    // Shows the window's tab when another one is current, then restores and activates the frame.
    void RestoreImageWindow(WorkspaceWindow* window);

    // A drag of the window's frame begins: the borders of its area and the other windows of the
    // current tab are what it snaps to.
    void PrepareSnap(WorkspaceWindow* moving);
    platform::RECT SnapRect(const platform::RECT& rect) const { return snap_.Snap(rect, true); }

    // WorkstationSettingsOwner.
    const WorkstationSettings& GetSettings() const override { return *settings_; }
    void SaveSettings(const WorkstationSettings& settings) override;

    // Workspace operations.
    bool CaptureConfiguration(clsWorkspaceConfiguration& configuration);
    bool ApplyConfiguration(clsWorkspaceConfiguration& configuration);
    // The first window of the tab showing the image takes the record; false when none does.
    bool ReuseWindow(clsWorkspaceImageConfiguration& image, int tabIndex);
    void ClearKeptMarks();
    // Closes the windows with a server image on the configuration's tabs that the load did not
    // keep, and clears the marks.
    void CloseUnkeptWindows(const clsWorkspaceConfiguration& configuration);

private:
    void UpdateWindowCount() const;
    static void ShowTabWindows(const WorkspaceTab& tab, bool show);

    SnapPolicy snap_;
    // The frame's, which may destroy it without telling the manager first.
    platform::Guarded<WorkspaceControlWnd> tabBar_;
    const ActiveImages* active_ = nullptr;
    std::unique_ptr<WorkstationSettings> settings_;
    std::vector<std::unique_ptr<WorkspaceTab>> tabs_;
    std::string workspaceName_;
};

} // namespace TheTovrik
