/*
 * Keeps the list of workspace tabs in step with the tab strip and tracks which image windows
 * belong to which tab. The strip holds the current selection, while tabs_ holds the names and
 * windows, so both must use the same index for a tab. Switching hides the frames of the old tab
 * and shows those of the new one. A capture walks the tabs and writes one sheet per tab; applying
 * a configuration goes the other way for settings and tabs, but opens no images. During a load,
 * ReuseWindow hands records to windows already open, and CloseUnkeptWindows then closes those not
 * marked as kept.
 */
#include "app/WorkspaceManager.h"

#include "app/BaseApp.h"
#include "app/BaseStatusBar.h"
#include "app/ChildFrame.h"
#include "app/FrameMetrics.h"
#include "app/ImageArea.h"
#include "app/WorkspaceControlWnd.h"
#include "app/WorkspaceSite.h"
#include "app/WorkspaceWindow.h"
#include "app/clsWorkspaceConfiguration.h"
#include "net/GuidString.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/Window.h"
#include "session/ActiveImages.h"
#include "util/BufferStream.h"
#include "views/ImageViewFrame.h"

#include <algorithm>

namespace TheTovrik {

namespace {

const GuidString& ZeroGuid() {
    static const GuidString zero(0);
    return zero;
}

// An image frame is activated through its own Activate, another frame through the window call. A
// window without a frame is left alone, since the cast of a null pointer gives null.
void ActivateFrame(WorkspaceWindow& window) {
    platform::Window* frame = window.GetFrameWindow();
    if (auto* image = dynamic_cast<WorkspaceFrame*>(frame))
        image->Activate();
    else if (frame)
        frame->SetActiveWindow();
}

// A frame's rectangle as the workspace keeps it: counted from the area the frames live in.
platform::RECT StoredPlaceOf(const platform::Window& frame, const platform::RECT& rect) {
    const auto* imageFrame = dynamic_cast<const ImageViewFrame*>(&frame);
    return imageFrame ? imageFrame->ToStoredPlace(rect) : rect;
}

// A window showing a local document keeps its frame rectangle and the document's path.
void CaptureLocalDocument(WorkspaceWindow& window, clsWorkspaceImageConfiguration& image) {
    platform::Window* frame = window.GetFrameWindow();
    const platform::RECT r = frame ? StoredPlaceOf(*frame, frame->GetWindowRect()) : platform::RECT{};
    image.Left = r.left;
    image.Top = r.top;
    image.Width = r.Width();
    image.Height = r.Height();
    image.DocumentName = window.GetDocumentPathName();
}

// The row must be a valid row of the active images, because the image's information, id and
// version are read from it. The rest comes from the window and its frame; without a frame, the
// place, size and minimized fields are not written here.
void CaptureServerImage(WorkspaceWindow& window, const ActiveImages& active, int row,
                        clsWorkspaceImageConfiguration& image) {
    image.Information = active.GetString(row, active.InformationColumn());
    image.ImageId = active.GetRowGuid(row);
    image.ScreenId = window.GetScreenId();
    image.Version = active.GetInt(row, active.VersionColumn());
    if (platform::Window* frame = window.GetFrameWindow()) {
        // The normal rectangle is used so that a minimized or maximized window is stored with the
        // place it returns to.
        const platform::RECT normal = StoredPlaceOf(*frame, frame->GetNormalWindowRect());
        image.Left = normal.left;
        image.Top = normal.top;
        const ChildFrame* child = window.GetChildFrame();
        const bool scaled = child && child->IsScaleMode();
        // Zero width and height mark a scale-mode window, so its pixel size is not stored; its
        // size comes back through the zoom stored below.
        image.Width = scaled ? 0 : normal.Width();
        image.Height = scaled ? 0 : normal.Height();
        image.Minimized = frame->IsIconic();
        if (image.Minimized && frame->GetParent()) {
            const platform::RECT iconic = StoredPlaceOf(*frame, frame->GetWindowRect());
            image.MinimizedX = iconic.left;
            image.MinimizedY = iconic.top;
        } else if (image.Minimized) {
            // A floating window minimises as a window, with no place of its own: its caption bar
            // in MDI mode takes the first free place along the bottom, not the window's place.
            image.MinimizedX = -1;
            image.MinimizedY = -1;
        }
    }
    image.DocumentName.clear();
    image.DataNormalColor = window.GetDataNormalColor();
    image.DataBackgroundColor = window.GetDataBackgroundColor();
    image.ScreenForegroundColor = window.GetScreenForegroundColor();
    image.ScreenBackgroundColor = window.GetScreenBackgroundColor();
    // A scale-mode screen comes back at its normal place at the stored zoom, and a maximised one's
    // view holds the maximised zoom.
    const ChildFrame* child = window.GetChildFrame();
    image.Zoom = child && child->IsScaleMode() ? child->GetNormalZoom() : window.GetZoom();
    image.Scale2 = 1.0;
    image.Scale3 = 1.0;
    auto state = std::make_unique<BufferStream>(0, true);
    window.WriteInterface(*state);
    // Writing leaves the stream at its end, so it is wound back before the image takes ownership;
    // a reader then starts at the first byte.
    state->Seek(0);
    image.SetViewState(std::move(state));
}

} // namespace

// Returns a new vector of plain pointers, leaving out handles whose window is gone. Callers may
// change the tab while looping over it, but the pointers are not guarded and should not be kept
// for later.
std::vector<WorkspaceWindow*> WorkspaceTab::GetWindows() const {
    std::vector<WorkspaceWindow*> windows;
    for (const platform::Guarded<WorkspaceWindow>& window : windows_) {
        if (window)
            windows.push_back(window.Get());
    }
    return windows;
}

void WorkspaceTab::AddWindow(WorkspaceWindow* window) {
    windows_.emplace_back(window);
}

bool WorkspaceTab::RemoveWindow(WorkspaceWindow* window) {
    // Handles of destroyed windows are dropped here, so the stored list shrinks on removals even
    // though GetWindows merely skips them.
    std::erase_if(windows_, [](const platform::Guarded<WorkspaceWindow>& listed) { return !listed; });
    const auto found = std::find_if(windows_.begin(), windows_.end(),
                                    [window](const platform::Guarded<WorkspaceWindow>& listed) { return listed == window; });
    if (found == windows_.end())
        return false;
    windows_.erase(found);
    return true;
}

bool WorkspaceTab::Capture(clsWorkspaceSheetConfiguration& sheet, const ActiveImages* active) {
    sheet.Name = name_;
    const std::vector<WorkspaceWindow*> windows = GetWindows();
    for (WorkspaceWindow* window : windows) {
        // Without active images no row can be found, so local documents are then the only windows
        // captured. A window that has no row and shows no local document gets no record but stays
        // on the tab.
        const int row = active ? active->FindRowByGuid(window->GetImageGuid()) : -1;
        if (row >= 0) {
            const GuidString guid = active->GetRowGuid(row);
            // An image is recorded once per sheet. The check looks only at this sheet, so the same
            // image on another tab is still captured there.
            const bool seen = std::any_of(sheet.Images.begin(), sheet.Images.end(),
                                          [&](const auto& image) { return image->ImageId == guid; });
            if (seen) {
                RemoveWindow(window);
                continue;
            }
            CaptureServerImage(*window, *active, row, *sheet.AddImage());
        } else if (window->IsLocalDocument()) {
            CaptureLocalDocument(*window, *sheet.AddImage());
        }
    }
    return true;
}

// The settings object is created here because GetSettings dereferences it without a check.
WorkspaceManager::WorkspaceManager() : settings_(std::make_unique<WorkstationSettings>()) {
    snap_.SetSnapDistance(2 * FrameMetrics::kCaptionHeight);
}

// The strip may outlive the manager and holds a pointer back to it, which is cleared here. If the
// strip went first, the guarded handle is already null.
WorkspaceManager::~WorkspaceManager() {
    if (tabBar_)
        tabBar_->SetManager(nullptr);
}

WorkspaceManager* WorkspaceManager::Current() {
    // The program's manager outlives the main frame, whose windows leave their tabs as it goes.
    if (BaseApp* app = BaseApp::Get(); app && app->GetWorkspaceManager())
        return app->GetWorkspaceManager();
    WorkspaceSite* site = WorkspaceSite::Get();
    return site ? &site->GetWorkspaceManager() : nullptr;
}

// The old strip lets go of the manager before the new one is attached, so a replaced strip does
// not keep calling it. Tabs that already exist are not added to the new strip here.
void WorkspaceManager::SetTabBar(WorkspaceControlWnd* tabBar) {
    if (tabBar_)
        tabBar_->SetManager(nullptr);
    tabBar_ = tabBar;
    if (tabBar_)
        tabBar_->SetManager(this);
}

bool WorkspaceManager::AddTab(int index, const char* name) {
    const std::string text = name ? name : kBlankTabName;
    // The record goes where the strip puts the item, so that tab index and item index agree.
    const int position = index >= 0 && index < GetTabCount() ? index : GetTabCount();
    tabs_.insert(tabs_.begin() + position, std::make_unique<WorkspaceTab>(text));
    if (tabBar_)
        tabBar_->InsertTab(position, text);
    return true;
}

void WorkspaceManager::RenameTab(int index, const std::string& name) {
    WorkspaceTab* tab = GetTab(index);
    if (!tab)
        return;
    tab->SetName(name);
    SetTabText(index, name);
}

// Changes only the text on the strip; the name in the tab's record, which a capture stores, stays
// as it was. RenameTab changes both.
void WorkspaceManager::SetTabText(int index, const std::string& text) {
    if (tabBar_ && index >= 0 && index < tabBar_->GetItemCount())
        tabBar_->SetTabText(index, text);
}

bool WorkspaceManager::DeleteTab(int index) {
    WorkspaceTab* tab = GetTab(index);
    if (!tab)
        return false;
    // Read before the strip removes its item, because that moves the strip's selection.
    const bool wasCurrent = index == GetCurrentTabIndex();
    // Closing may take a window off the tab at once, so the list is copied first.
    const std::vector<WorkspaceWindow*> windows = tab->GetWindows();
    for (WorkspaceWindow* window : windows)
        window->CloseImageWindow();
    // If the strip refuses, the record stays so that the indices still match, but the tab's
    // windows have already been told to close.
    if (tabBar_ && !tabBar_->RemoveTab(index))
        return false;
    tabs_.erase(tabs_.begin() + index);
    UpdateWindowCount();
    // The strip has already moved its selection to a neighbour, whose windows are still hidden.
    if (wasCurrent && GetTabCount() > 0)
        SwitchToTab(std::min(index, GetTabCount() - 1));
    return true;
}

bool WorkspaceManager::DeleteLastTab() {
    if (tabs_.empty())
        return false;
    const bool deleted = DeleteTab(GetTabCount() - 1);
    if (deleted && !tabs_.empty())
        SwitchToTab(GetTabCount() - 1);
    return deleted;
}

void WorkspaceManager::ResetTabs() {
    // Runs from the end so that a deletion does not shift the indices still to be visited.
    for (int index = GetTabCount() - 1; index >= 0; --index)
        DeleteTab(index);
    for (int index = 0; index < 4; ++index)
        AddTab(index, kDefaultTabNames[index]);
    SwitchToTab(0);
}

bool WorkspaceManager::SwitchToTab(int index) {
    // The range is checked against the strip, so without a strip no switch is possible, even when
    // tab records exist.
    if (!tabBar_ || index < 0 || index >= tabBar_->GetItemCount())
        return false;
    const int previous = tabBar_->SelectTab(index);
    // SelectTab returns the former selection. When it equals the new one, the windows are already
    // in the right state and are left untouched.
    if (previous == index)
        return true;
    // After the current tab was deleted there is no previous tab to hide, but the new one must
    // still come up.
    if (WorkspaceTab* old = GetTab(previous))
        ShowTabWindows(*old, false);
    if (WorkspaceTab* tab = GetTab(index)) {
        ShowTabWindows(*tab, true);
        // The last window in the list is the one most recently brought to front, so the tab comes
        // back with that window active.
        if (!tab->GetWindows().empty())
            ActivateFrame(*tab->GetWindows().back());
    }
    // The screen in use may be one the tab left behind has just hidden.
    ImageArea::FollowTabInFront();
    return true;
}

void WorkspaceManager::ShowTabWindows(const WorkspaceTab& tab, bool show) {
    for (WorkspaceWindow* window : tab.GetWindows()) {
        if (platform::Window* frame = window->GetFrameWindow())
            frame->ShowWindow(show);
    }
}

WorkspaceTab* WorkspaceManager::GetCurrentTab() const {
    return GetTab(GetCurrentTabIndex());
}

bool WorkspaceManager::CurrentTabHoldsWindows() const {
    const WorkspaceTab* tab = GetCurrentTab();
    return tab && tab->GetWindowCount() > 0;
}

int WorkspaceManager::GetCurrentTabIndex() const {
    return tabBar_ ? tabBar_->GetCurrentTab() : -1;
}

WorkspaceTab* WorkspaceManager::GetTab(int index) const {
    if (index < 0 || index >= GetTabCount())
        return nullptr;
    return tabs_[static_cast<size_t>(index)].get();
}

std::string WorkspaceManager::GetTabName(int index) const {
    const WorkspaceTab* tab = GetTab(index);
    return tab ? tab->GetName() : std::string();
}

// Puts the window at the end of the tab's list, which makes it the front one. A window without an
// image record is only listed; its frame is neither moved nor shown.
bool WorkspaceManager::AddImageWindow(WorkspaceWindow* window, int tabIndex, clsWorkspaceImageConfiguration* image) {
    const int index = tabIndex == -1 ? GetCurrentTabIndex() : tabIndex;
    WorkspaceTab* tab = GetTab(index);
    if (!tab)
        return false;
    tab->AddWindow(window);
    if (image) {
        window->SetImageConfiguration(image);
        if (platform::Window* frame = window->GetFrameWindow()) {
            const platform::RECT r = frame->GetWindowRect();
            // The position comes from the record and the size from the window as it is now. With
            // Left 40, Top 30 and a frame of 400 by 300, the rectangle is 40, 30, 440, 330.
            platform::RECT stored{image->Left, image->Top, image->Left + r.Width(), image->Top + r.Height()};
            if (const auto* imageFrame = dynamic_cast<const ImageViewFrame*>(frame))
                stored = imageFrame->FromStoredPlace(stored);
            frame->MoveWindow(stored);
            // On a tab that is not current the frame is not shown here; SwitchToTab shows it
            // later.
            if (index == GetCurrentTabIndex())
                frame->ShowWindow(true);
        }
    }
    UpdateWindowCount();
    return true;
}

bool WorkspaceManager::RemoveWindowFromTabs(WorkspaceWindow* window) {
    WorkspaceTab* tab = FindTabOfWindow(window);
    if (!tab)
        return false;
    tab->RemoveWindow(window);
    UpdateWindowCount();
    return true;
}

// Changes only the order in the list, not the frame on screen. With A, B, C listed, bringing A to
// front gives B, C, A, and SwitchToTab will then activate A. A window on no tab is ignored.
void WorkspaceManager::BringWindowToFront(WorkspaceWindow* window) {
    if (WorkspaceTab* tab = FindTabOfWindow(window)) {
        tab->RemoveWindow(window);
        tab->AddWindow(window);
    }
}

WorkspaceTab* WorkspaceManager::FindTabOfWindow(WorkspaceWindow* window) const {
    for (const auto& tab : tabs_) {
        // GetWindows returns a temporary vector. Binding it once keeps it alive and makes begin
        // and end belong to the same vector.
        const auto& windows = tab->GetWindows();
        if (std::find(windows.begin(), windows.end(), window) != windows.end())
            return tab.get();
    }
    return nullptr;
}

WorkspaceWindow* WorkspaceManager::FindWindowByImageGuid(const GuidString& guid) const {
    if (WorkspaceTab* tab = GetCurrentTab()) {
        for (WorkspaceWindow* window : tab->GetWindows()) {
            if (window->GetImageGuid() == guid)
                return window;
        }
    }
    return nullptr;
}

// The current tab goes first, so an image open on several tabs is found where the user is looking,
// without a tab switch.
WorkspaceWindow* WorkspaceManager::FindWindowOfImage(const GuidString& guid) const {
    if (WorkspaceWindow* window = FindWindowByImageGuid(guid))
        return window;
    for (const auto& tab : tabs_) {
        for (WorkspaceWindow* window : tab->GetWindows()) {
            if (window->GetImageGuid() == guid)
                return window;
        }
    }
    return nullptr;
}

WorkspaceWindow* WorkspaceManager::FindWindowByFieldValues(int screenId, const StringMapping& values) const {
    if (WorkspaceTab* tab = GetCurrentTab()) {
        for (WorkspaceWindow* window : tab->GetWindows()) {
            if (window->GetScreenId() == screenId && window->MatchesFieldValues(values))
                return window;
        }
    }
    return nullptr;
}

WorkspaceWindow* WorkspaceManager::FindWindowByScreenId(int screenId) const {
    if (WorkspaceTab* tab = GetCurrentTab()) {
        for (WorkspaceWindow* window : tab->GetWindows()) {
            if (window->GetScreenId() == screenId)
                return window;
        }
    }
    return nullptr;
}

int WorkspaceManager::GetTotalWindowCount() const {
    int total = 0;
    for (const auto& tab : tabs_)
        total += tab->GetWindowCount();
    return total;
}

void WorkspaceManager::RestoreImageWindow(WorkspaceWindow* window) {
    // A frame shows only with its tab.
    if (WorkspaceTab* tab = FindTabOfWindow(window); tab && tab != GetCurrentTab()) {
        const auto found = std::find_if(tabs_.begin(), tabs_.end(), [tab](const auto& t) { return t.get() == tab; });
        // The tab is found by pointer and turned into an index, since SwitchToTab works with
        // indices.
        SwitchToTab(static_cast<int>(found - tabs_.begin()));
    }
    if (platform::Window* frame = window->GetFrameWindow()) {
        frame->ShowRestored();
        // Runs last because SwitchToTab may have activated another window, the last one in the
        // tab's list.
        ActivateFrame(*window);
    }
}

// Builds the snap targets afresh for each drag, so windows moved or closed since the last one
// leave no trace. SnapRect relies on this state while the drag goes on.
void WorkspaceManager::PrepareSnap(WorkspaceWindow* moving) {
    snap_.Reset();
    platform::Window* frame = moving ? moving->GetFrameWindow() : nullptr;
    // The area the frames live in: the image area of the main frame, or the desktop.
    platform::RECT area = platform::GetDesktopRect();
    if (auto* imageFrame = dynamic_cast<WorkspaceFrame*>(frame))
        area = imageFrame->GetArea();
    else if (frame && frame->GetParent())
        area = frame->GetParent()->GetClientRect();
    // The bounds lie two pixels inside the area on each side: an area of 0, 0, 1000, 700 gives 2,
    // 2, 998, 698.
    snap_.SetBounds(platform::RECT{area.left + 2, area.top + 2, area.right - 2, area.bottom - 2});
    if (WorkspaceTab* tab = GetCurrentTab()) {
        for (WorkspaceWindow* window : tab->GetWindows()) {
            platform::Window* other = window->GetFrameWindow();
            // The moving window is left out, as it would otherwise snap to its own starting place.
            if (window != moving && other)
                snap_.AddObstacle(other->GetWindowRect());
        }
    }
}

void WorkspaceManager::SaveSettings(const WorkstationSettings& settings) {
    settings_->Save(settings);
}

// Each tab gets a sheet, even an empty one, so sheet positions match tab indices when the
// configuration is applied. Capturing can also change the tabs, as duplicate windows of an image
// leave their list.
bool WorkspaceManager::CaptureConfiguration(clsWorkspaceConfiguration& configuration) {
    configuration.ZoomDefault = settings_->ZoomDefault;
    configuration.ZoomMax = settings_->ZoomMax;
    configuration.ZoomMin = settings_->ZoomMin;
    configuration.ActiveTab = GetCurrentTabIndex();
    for (int index = 0; index < GetTabCount(); ++index) {
        clsWorkspaceSheetConfiguration* sheet = configuration.AddSheet();
        sheet->TabIndex = index;
        GetTab(index)->Capture(*sheet, active_);
    }
    return true;
}

// Changes the settings in memory without calling SaveSettings. The result covers deleting and
// adding tabs; whether the final switch worked is not reported.
bool WorkspaceManager::ApplyConfiguration(clsWorkspaceConfiguration& configuration) {
    settings_->ZoomDefault = configuration.ZoomDefault;
    settings_->ZoomMax = configuration.ZoomMax;
    settings_->ZoomMin = configuration.ZoomMin;
    workspaceName_ = configuration.Name;
    const int sheets = static_cast<int>(configuration.Sheets.size());
    bool result = true;
    // Surplus tabs go from the end: with five tabs and three sheets, indices 4 and 3 are deleted.
    // The result is part of the condition because a refused deletion leaves the count unchanged
    // and the loop would not end.
    while (GetTabCount() > sheets && result)
        result = DeleteTab(GetTabCount() - 1);
    for (int index = 0; index < sheets && result; ++index) {
        const std::string& name = configuration.Sheets[static_cast<size_t>(index)]->Name;
        // Existing tabs are reused with their windows and renamed where the name differs, which
        // lets ReuseWindow find images that are already open.
        if (WorkspaceTab* tab = GetTab(index)) {
            if (tab->GetName() != name)
                RenameTab(index, name);
        } else {
            result = AddTab(GetTabCount(), name.c_str());
        }
    }
    SwitchToTab(configuration.ActiveTab);
    return result;
}

bool WorkspaceManager::ReuseWindow(clsWorkspaceImageConfiguration& image, int tabIndex) {
    WorkspaceTab* tab = GetTab(tabIndex);
    if (!tab)
        return false;
    for (WorkspaceWindow* window : tab->GetWindows()) {
        if (window->GetImageGuid() == image.ImageId) {
            window->ApplyImageConfiguration(image);
            return true;
        }
    }
    return false;
}

// Covers all tabs, so marks left by an earlier load do not keep a window open in the next one.
void WorkspaceManager::ClearKeptMarks() {
    for (const auto& tab : tabs_) {
        for (WorkspaceWindow* window : tab->GetWindows())
            window->SetKept(false);
    }
}

void WorkspaceManager::CloseUnkeptWindows(const clsWorkspaceConfiguration& configuration) {
    // The smaller count keeps GetTab from returning null when there are fewer tabs than sheets.
    const int count = std::min(static_cast<int>(configuration.Sheets.size()), GetTabCount());
    for (int index = 0; index < count; ++index) {
        for (WorkspaceWindow* window : GetTab(index)->GetWindows()) {
            // Windows without an image id, such as local documents, are neither closed nor have
            // their mark cleared here.
            if (window->GetImageGuid() == ZeroGuid())
                continue;
            if (!window->IsKept()) {
                if (platform::Window* frame = window->GetFrameWindow())
                    frame->PostMessage(platform::WM_CLOSE, 0, 0);
            }
            window->SetKept(false);
        }
    }
}

// Shows the total over all tabs, not just the current one. Code that adds or removes windows calls
// it after changing the lists.
void WorkspaceManager::UpdateWindowCount() const {
    BaseStatusBar::GetInstance().SetWindowCount(GetTotalWindowCount());
}

} // namespace TheTovrik
