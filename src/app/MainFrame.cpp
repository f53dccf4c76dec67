#include "app/MainFrame.h"

#include "app/ApplicationViewShell.h"
#include "app/BaseStatusBar.h"
#include "app/CScalableToolBar.h"
#include "app/CustomMiniDockFrame.h"
#include "app/ImageArea.h"
#include "app/ImageChildFrame.h"
#include "app/ImageFrameView.h"
#include "app/LogDialog.h"
#include "app/MailManager.h"
#include "app/MainFrameMessage.h"
#include "app/ProgramVersion.h"
#include "app/ServerHost.h"
#include "app/PersistentWorkspace.h"
#include "app/Tiler.h"
#include "app/BaseApp.h"
#include "app/WorkspaceCommands.h"
#include "app/ScreenCommands.h"
#include "app/WorkspaceControlWnd.h"
#include "app/WorkspaceFlows.h"
#include "app/WorkspaceManager.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/LogonDialog.h"
#include "dialogs/ShortcutMap.h"
#include "dialogs/WorkspaceDialogs.h"
#include "platform/Clock.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/gui/CursorPos.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/Printer.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ToolBarControl.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/WindowStacking.h"
#include "session/BaseViewManager.h"
#include "session/ServerConnection.h"
#include "session/ServerConversationRestore.h"
#include "util/Logger.h"
#include "util/Profile.h"
#include "views/DesignerCommand.h"
#include "views/PropertiesDialogBar.h"
#include "views/TovrikView.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace TheTovrik {

using platform::UINT;

namespace {

constexpr int kToolBarId = 0xE800;
constexpr platform::COLORREF kClientColor = platform::RGB(128, 128, 128);
constexpr int kTrayAdd = 0;
constexpr int kTrayRemove = 2;
// Runs the completions of the network writes the GUI thread issued, which come back through its
// task queue.
constexpr UINT kTaskTimer = 0x7A11;
constexpr UINT kTaskTimerMs = 50;
// Each further layer of tiled images starts this far right and down.
constexpr int kTileLayerOffset = 25;
// Ends the wait of a close that saves first (kCloseAfterSaveMs).
constexpr UINT kCloseAfterSaveTimer = 0x7A13;

} // namespace

MainFrame::MainFrame() {
    LoadKeyboardShortcuts();
}

MainFrame::~MainFrame() {
    *self_ = nullptr;
    DestroyWindow();
}

const std::vector<platform::MenuItem>& MainFrame::FrameMenu() {
    static const std::vector<platform::MenuItem> menu{
        {0,
         "&File",
         {{ID_FILE_OPEN, "&Open...\tCtrl+O", {}},
          {ID_FILE_CLOSE, "&Close", {}},
          {0, "", {}},
          {ID_APP_EXIT, "E&xit\tCtrl+Q", {}}}},
        {0, "&Help", {{ID_HELP, "&Help Topics\tF1", {}}, {ID_APP_ABOUT, "&About TovrikWorkstation...", {}}}},
    };
    return menu;
}

const std::vector<platform::MenuItem>& MainFrame::DocumentMenu() {
    static const std::vector<platform::MenuItem> menu{
        {0,
         "&File",
         {{ID_FILE_OPEN, "&Open...\tCtrl+O", {}},
          {ID_FILE_CLOSE, "&Close", {}},
          {0, "", {}},
          {ID_PRINT, "&Print...\tCtrl+P", {}},
          {ID_FILE_PRINT_SETUP, "P&rint Setup...", {}},
          {0, "", {}},
          {ID_APP_EXIT, "E&xit\tCtrl+Q", {}}}},
        {0,
         "&Help",
         {{ID_HELP, "&Help Topics\tF1", {}},
          {ID_WEB_PAGE, "Tovrik on the &Web", {}},
          {0, "", {}},
          {ID_APP_ABOUT, "&About TovrikWorkstation...", {}}}},
    };
    return menu;
}

void MainFrame::SetMenu(const std::vector<platform::MenuItem>* menu) {
    if (menu == menu_)
        return;
    menu_ = menu;
    if (!menuBar_)
        return;
    menuBar_->SetItems(menu);
    RecalcLayout();
}

const std::vector<platform::MenuItem>& MainFrame::TrayMenu() {
    static const std::vector<platform::MenuItem> menu{
        {ID_TRAY_OPEN, "Open", {}},
        {ID_TRAY_SHOW_TOOLBAR, "Show ToollBar", {}},
        {ID_TRAY_HIDE_TOOLBAR, "Hide ToolBar", {}},
        {ID_TRAY_EXIT, "Exit", {}},
    };
    return menu;
}

const std::vector<std::pair<UINT, const char*>>& MainFrame::ToolbarButtons() {
    static const std::vector<std::pair<UINT, const char*>> buttons{
        {ID_FILE_OPEN, "Open"},  {ID_FILE_CLOSE, "Close"},  {32783, "Lock Image"},
        {32788, "Move Images"},  {32789, "Size Images"},    {32790, "Tile Images"},
        {32791, "Toggle Zoom"},  {32782, "Send"},           {32787, "Print"},
        {32802, "View Manager"}, {32777, "Load Workspace"}, {32804, "Save Workspace"},
        {32797, "Options"},      {32795, "Email"},          {ID_APP_EXIT, "Exit"},
        {ID_HELP, "Help"},
    };
    return buttons;
}

namespace {

constexpr float kMinToolbarScale = 0.5f;
constexpr float kMaxToolbarScale = 10.0f;
// The blinking commands in the order of a cToolbarInfo's bitmaps.
constexpr int kBlinkCommands[] = {32788, 32789, 32783, 32795};

std::unique_ptr<CScalableToolBar> MakeToolBar(platform::Window& parent, bool vertical, int toolbarId) {
    std::vector<platform::ToolBarControl::Button> buttons;
    for (const auto& [command, text] : MainFrame::ToolbarButtons())
        buttons.push_back({command, text, text});
    auto bar = std::make_unique<CScalableToolBar>(kMinToolbarScale, kMaxToolbarScale);
    if (!bar->CreateToolBar(&parent, parent.GetClientRect(), kToolBarId, vertical, buttons) ||
        !bar->LoadToolBar(toolbarId))
        return nullptr;
    return bar;
}

} // namespace

bool MainFrame::CreateToolBar(platform::Window& parent, bool vertical) {
    toolBar_ = MakeToolBar(parent, vertical, toolbarId_);
    if (!toolBar_)
        return false;
    for (UINT check : {32788u, 32789u, 32791u, 32783u})
        toolBar_->SetCheckButton(check, true);
    return true;
}

CustomMiniDockFrame* MainFrame::GetToolBarFrame() const {
    return toolBarFrame_.get();
}

platform::Window* MainFrame::GetToolBarWindow() const {
    return toolBarFrame_.get();
}

platform::ToolBarControl* MainFrame::GetToolBar() const {
    return toolBar_.get();
}

const MainFrame::cToolbarInfo& MainFrame::GetToolbarInfo(int toolbarId) {
    if (const auto found = toolbarInfo_.find(toolbarId); found != toolbarInfo_.end())
        return found->second;
    const cToolbarInfo& info = MeasureToolbar(toolbarId);
    if (toolBar_ && toolBar_->GetLoadedId() != toolbarId_)
        toolBar_->LoadToolBar(toolbarId_);
    return info;
}

const MainFrame::cToolbarInfo& MainFrame::MeasureToolbar(int toolbarId) {
    static constexpr struct {
        int id;
        int bitmaps[4];
    } kBlinkBitmaps[] = {
        {128, {197, 198, 0, 199}},
        {139, {196, 195, 0, 194}},
        {145, {171, 169, 172, 170}},
        {148, {202, 201, 0, 200}},
    };
    if (const auto found = toolbarInfo_.find(toolbarId); found != toolbarInfo_.end())
        return found->second;
    cToolbarInfo info;
    // Measured on the bar itself, loaded with that size; it stays loaded.
    if (toolBar_ && (toolBar_->GetLoadedId() == toolbarId || toolBar_->LoadToolBar(toolbarId)))
        info.verticalLength = toolBar_->GetLength();
    for (const auto& entry : kBlinkBitmaps) {
        if (entry.id == toolbarId)
            std::copy(std::begin(entry.bitmaps), std::end(entry.bitmaps), info.blinkBitmaps);
    }
    return toolbarInfo_.emplace(toolbarId, info).first->second;
}

void MainFrame::FitToolbarToFrame() {
    if (!toolBar_ || toolBar_->GetParent() != this)
        return;
    // The toolbar reaches from the top of the client area, beside the menu's row, to the status bar.
    int available = GetClientRect().Height();
    if (platform::Window* bar = BaseStatusBar::GetInstance().GetWindow(); bar && bar->GetParent() == this)
        available -= BaseStatusBar::GetInstance().GetHeight();
    int choice = kToolbarIds[std::size(kToolbarIds) - 1];
    // Measuring leaves the bar loaded with the size measured last: most often the one chosen.
    for (int id : kToolbarIds) {
        // A size whose buttons alone are taller than the room cannot fit: it is not loaded to be
        // measured.
        if (platform::SIZE button; CScalableToolBar::GetToolbarButtonSize(id, button) &&
                                   static_cast<int>(ToolbarButtons().size()) * button.cy > available)
            continue;
        if (MeasureToolbar(id).verticalLength <= available) {
            choice = id;
            break;
        }
    }
    if (choice == toolbarId_) {
        if (toolBar_->GetLoadedId() != choice)
            toolBar_->LoadToolBar(choice);
        return;
    }
    std::vector<int> blinking;
    for (int command : kBlinkCommands) {
        if (toolBar_->IsBlinking(command)) {
            blinking.push_back(command);
            toolBar_->StopBlink(command, false);
        }
    }
    // Button states (checked, enabled) live in the commands, so they stay as they are. Pictures
    // of blinking buttons loaded while measuring are drawn anew.
    if (!blinking.empty() || toolBar_->GetLoadedId() != choice)
        toolBar_->LoadToolBar(choice);
    toolbarId_ = choice;
    const cToolbarInfo& info = GetToolbarInfo(choice);
    for (size_t i = 0; i < std::size(kBlinkCommands); ++i) {
        if (std::find(blinking.begin(), blinking.end(), kBlinkCommands[i]) != blinking.end())
            toolBar_->StartBlink(kBlinkCommands[i], info.blinkBitmaps[i], kBlinkPeriodMs);
    }
}

int MainFrame::OnCreate() {
    if (BaseFrame::OnCreate() != 0)
        return -1;
    SetBackgroundColor(kClientColor);
    menuBar_ = std::make_unique<platform::MenuBar>();
    if (!menuBar_->Create(
            *this, [this](UINT command) { return IsCommandEnabled(command); },
            [this](UINT command) { return IsCommandChecked(command); })) {
        menuBar_.reset();
    } else {
        // The menu's row, kept as an empty bar while no menu shows in it.
        menuRow_ = std::make_unique<platform::Window>();
        menuRow_->SetBackgroundColor(platform::MenuBar::GetRowColor());
        if (!menuRow_->Create(this, platform::RECT{}, "MenuRow"))
            menuRow_.reset();
    }
    BaseApp* app = BaseApp::Get();
    floating_ = app && app->IsFloatingMode();
    if (!CreateToolBar(*this, true))
        return -1;
    if (!floating_ && !BaseStatusBar::GetInstance().Create(*this))
        return -1;
    if (!CreateTabBar())
        return -1;
    // The status bar as the user set it up last time.
    BaseStatusBar::GetInstance().ApplySettings(GetWorkspaceManager().GetSettings().GetStatusBarSettings());
    // The properties bar is made when edit mode first shows it: most sessions never design.

    int bank = 0;
    if (!app || app->GetSelectedServerBankName().empty()) {
        bank = GetProfileInt("", kServerBankEntry, 0);
    } else {
        bank = app->GetSelectedServerBank();
        WriteProfileInt("", kServerBankEntry, bank);
    }
    SetWindowText(FormatTitle(kMainFrameResource, ProgramVersion()));

    SetMenu(startsWithMenu_ ? &FrameMenu() : nullptr);
    platform::InstallAccelerators(*this, Accelerators());
    platform::GuiApplication::SetKeyFilter(&OpenShortcutScreen);
    if (ServerHost* host = app ? app->GetImageHost(BaseApp::kDefaultServer) : nullptr) {
        host->CreateConnection(*this, bank);
        serverConnection_ = host->GetServerConnection();
    }
    if (serverConnection_)
        SetTimer(kTaskTimer, kTaskTimerMs);
    PostMessage(MainFrameMessage::StartLogon);
    RecalcLayout();
    return 0;
}

bool MainFrame::CreateTabBar() {
    auto tabBar = std::make_unique<WorkspaceControlWnd>();
    if (!tabBar->Create(*this))
        return false;
    tabBar_ = std::move(tabBar);
    WorkspaceManager& manager = GetWorkspaceManager();
    manager.SetTabBar(tabBar_.get());
    for (int index = 0; index < 4; ++index)
        manager.AddTab(index, WorkspaceManager::kDefaultTabNames[index]);
    manager.SwitchToTab(0);
    WorkspaceSite::Set(this);
    return true;
}

bool MainFrame::CreatePropertiesBar() {
    auto bar = std::make_unique<PropertiesDialogBar>(*this);
    if (!bar->CreateBar())
        return false;
    bar->InitListColumns();
    // It first floats at the top left of the client area below the menu's row: over the row it
    // would hide the designer's menu, shown with it.
    const platform::RECT menuRow = GetMenuRowRect();
    bar->FloatAt(ClientToScreen(platform::POINT{menuRow.left, menuRow.bottom}));
    bar->SetFloatingSize(bar->CalcFixedLayout(false, false));
    propertiesBar_ = std::move(bar);
    return true;
}

void MainFrame::FillNewPropertiesBar() {
    // The active view built its rows while there was no bar to hold them: it fills this one now,
    // so the bar opens showing the selection as it is.
    platform::FrameWnd* frame = GetActiveFrame();
    if (auto* view = frame ? dynamic_cast<BaseView*>(frame->GetActiveView()) : nullptr) {
        view->RequestPropertiesRefresh(0);
        view->RequestFieldListRefresh();
        view->RefreshPropertiesBar();
    }
}

PropertiesDialogBar* MainFrame::GetPropertiesBar() {
    return propertiesBar_.get();
}

const std::vector<platform::MenuItem>& MainFrame::DesignerMenu() {
    static const std::vector<platform::MenuItem> menu = [] {
        std::vector<platform::MenuItem> popups;
        for (const DesignerCommand::MenuItem& item : DesignerCommand::kMenuItems) {
            if (popups.empty() || popups.back().text != item.popup)
                popups.push_back({0, item.popup, {}});
            popups.back().popup.push_back({static_cast<UINT>(item.commandId), item.text, {}});
        }
        return popups;
    }();
    return menu;
}

void MainFrame::ShowPropertiesBar(bool show) {
    if (show == propertiesBarOn_)
        return;
    const bool made = show && !propertiesBar_;
    if (made && !CreatePropertiesBar())
        return;
    if (!propertiesBar_)
        return;
    propertiesBarOn_ = show;
    propertiesBar_->ShowBar(show);
    SetMenu(show ? &DesignerMenu() : nullptr);
    RecalcLayout();
    if (made)
        FillNewPropertiesBar();
}

int MainFrame::DockedPropertiesBarWidth() const {
    if (!propertiesBar_ || !propertiesBar_->IsBarVisible() || propertiesBar_->IsFloating())
        return 0;
    return propertiesBar_->CalcFixedLayout(false, false).cx;
}

int MainFrame::MenuBarHeight() const {
    // The row stays whether or not a menu shows in it: the image area, and the frames in it, stay
    // put when the document menu comes and goes, and the frame places a workspace keeps mean the
    // same with or without it.
    return menuBar_ ? platform::MenuBar::GetRowHeight() : 0;
}

platform::RECT MainFrame::GetMenuRowRect() const {
    const platform::RECT client = GetClientRect();
    const int right = toolBar_ && toolBar_->GetParent() == this ? client.right - toolBar_->GetThickness() : client.right;
    return platform::RECT{client.left, client.top, right, client.top + MenuBarHeight()};
}

void MainFrame::RecalcLayout() {
    const platform::RECT client = GetClientRect();
    int bottom = client.bottom;
    if (platform::Window* bar = BaseStatusBar::GetInstance().GetWindow(); bar && bar->GetParent() == this) {
        bottom -= BaseStatusBar::GetInstance().GetHeight();
        bar->MoveWindow(platform::RECT{client.left, bottom, client.right, client.bottom});
    }
    const platform::RECT menuRow = GetMenuRowRect();
    if (toolBar_ && toolBar_->GetParent() == this)
        toolBar_->MoveWindow(platform::RECT{menuRow.right, client.top, client.right, bottom});
    if (menuRow_)
        menuRow_->MoveWindow(menuRow);
    if (menuRow.Height() > 0)
        menuBar_->MoveWindow(menuRow);
    // Docked, the properties bar reaches down to the status bar and no further.
    const int left = client.left + DockedPropertiesBarWidth();
    if (left > client.left)
        propertiesBar_->PlaceDocked(platform::RECT{client.left, menuRow.bottom, left, bottom});
    // The tabs run along the bottom of the image area, beside the toolbar.
    if (tabBar_)
        tabBar_->PlaceBar(platform::RECT{left, bottom - tabBar_->GetBarHeight(), menuRow.right, bottom});
    RaiseBars();
    if (const platform::RECT area = GetMDIClientRect(); area != imageArea_) {
        const std::vector<ImageChildFrame*>& frames = ImageChildFrame::AllFrames();
        ImageArea::KeepBars(*this, {frames.begin(), frames.end()}, imageArea_, area);
        imageArea_ = area;
    }
}

void MainFrame::RaiseBars() {
    // The image frames share the client area with the bars: a frame zoomed or dragged past the
    // image area goes under them, as under the edge of a client window of its own.
    if (platform::Window* bar = BaseStatusBar::GetInstance().GetWindow(); bar && bar->GetParent() == this)
        platform::RaiseChildWindow(*bar);
    if (tabBar_)
        tabBar_->RaiseBar();
    if (toolBar_ && toolBar_->GetParent() == this)
        platform::RaiseChildWindow(*toolBar_);
    if (DockedPropertiesBarWidth() > 0)
        platform::RaiseChildWindow(*propertiesBar_);
    if (menuRow_)
        platform::RaiseChildWindow(*menuRow_);
    if (menuBar_)
        menuBar_->Raise();
}

platform::RECT MainFrame::GetMDIClientRect() const {
    platform::RECT area = GetClientRect();
    area.top += MenuBarHeight();
    if (platform::Window* bar = BaseStatusBar::GetInstance().GetWindow(); bar && bar->GetParent() == this)
        area.bottom -= BaseStatusBar::GetInstance().GetHeight();
    if (tabBar_)
        area.bottom -= tabBar_->GetBarHeight();
    if (toolBar_ && toolBar_->GetParent() == this)
        area.right -= toolBar_->GetThickness();
    area.left += DockedPropertiesBarWidth();
    return area;
}

void MainFrame::TileImages() {
    std::vector<ImageChildFrame*> frames;
    for (ImageChildFrame* frame : ImageChildFrame::AllFrames()) {
        if (frame->GetParent() == this && frame->IsWindowVisible() && !frame->IsIconic())
            frames.push_back(frame);
    }
    const platform::RECT client = GetMDIClientRect();
    Tiler tiler;
    tiler.SetArea(platform::RECT{client.left - 1, client.top - 1, client.right + 1, client.bottom + 1});
    tiler.SetLayerOffset(kTileLayerOffset, kTileLayerOffset);
    for (ImageChildFrame* frame : frames) {
        const platform::RECT r = frame->GetWindowRect();
        tiler.Add(r.Width() - 1, r.Height() - 1, reinterpret_cast<uintptr_t>(frame));
    }
    tiler.Run();
    for (const Tiler::Item& item : tiler.Placed()) {
        auto* frame = reinterpret_cast<ImageChildFrame*>(item.datum);
        const platform::RECT r = frame->GetWindowRect();
        frame->MoveWindow(platform::RECT{item.left, item.top, item.left + r.Width(), item.top + r.Height()});
        frame->Activate();
    }
}

void MainFrame::EnterFloatingMode() {
    auto frame = std::make_unique<CustomMiniDockFrame>(*this);
    toolBar_.reset();
    if (!frame->CreateFrame(kTrayTip) || !CreateToolBar(*frame, false))
        return;
    // The status bar moves with the user's attention from the hidden main frame to this window.
    BaseStatusBar& statusBar = BaseStatusBar::GetInstance();
    statusBar.DestroyWindow();
    if (!statusBar.Create(*frame))
        LogMessage(LogId::Information, __FILE_NAME__, __LINE__, "The status bar could not be made");
    const platform::RECT desktop = platform::GetDesktopRect();
    frame->MoveWindow(platform::RECT{desktop.left, desktop.top, desktop.left + 1, desktop.top + 1});
    frame->SnapToBars();
    toolBarFrame_ = std::move(frame);
    if (!TrayIcon(kTrayAdd))
        LogMessage(LogId::Information, __FILE_NAME__, __LINE__,
                   "The desktop has no notification area: the program is reached through its toolbar window");
    ShowWindow(false);
    toolBarFrame_->ShowWindow(true);
    floating_ = true;
}

bool MainFrame::TrayIcon(int operation) {
    if (operation == kTrayRemove) {
        trayIcon_.reset();
        return true;
    }
    if (operation != kTrayAdd)
        return false;
    trayIcon_ = std::make_unique<platform::TrayIcon>();
    if (trayIcon_->Add(*this, MainFrameMessage::TrayNotify, kTrayIconId, kTrayTip))
        return true;
    trayIcon_.reset();
    return false;
}

bool MainFrame::HasTrayIcon() const {
    return trayIcon_ && trayIcon_->IsShown();
}

void MainFrame::ShowTrayMenu() {
    platform::TrackPopupMenu(*this, TrayMenu(), platform::GetCursorPos(),
                             [this](UINT command) { return IsCommandEnabled(command); });
}

void MainFrame::QuitWithQuestion() {
    // Once confirmed, the quit is under way: asking again would save "Last" again and put the
    // end further off with each answer.
    if (quitting_)
        return;
    KQ_MsgBox box("Do you really want to quit The TOVRIK?", "Quit TOVRIK", false, false, true, true, this);
    if (box.DoModal() != platform::IDOK)
        return;
    quitting_ = true;
    if (!SaveAndClose(true))
        CloseNow();
}

bool MainFrame::SaveAndClose(bool asLast) {
    // The program is on its way out: a request that times out while the save is under way (a
    // first logon step nobody answered) must not have the session connect and log on again
    // before the frame closes.
    if (serverConnection_)
        serverConnection_->StopReconnecting();
    closeSaveName_ = asLast ? WorkspaceFlows::kLastName : GetWorkspaceManager().GetWorkspaceName();
    if (closeSaveName_.empty())
        closeSaveName_ = WorkspaceFlows::kDefaultName;
    if (!serverConnection_ || !BaseApp::Get() || !BaseApp::Get()->IsServerConnected()) {
        LogUnsavedOnClose("the session is not logged on");
        // Nor does it connect again while the program ends.
        if (serverConnection_)
            serverConnection_->Disconnect();
        return false;
    }
    closeAfterSave_ = true;
    const bool started = asLast ? PersistentWorkspace::SaveAs(WorkspaceFlows::kLastName) : OnSaveWorkspaceCommand(true);
    if (!started) {
        closeAfterSave_ = false;
        LogUnsavedOnClose("the save could not start");
        return false;
    }
    // The chain closes the frame when it ends; should it not end soon, the frame closes anyway.
    SetTimer(kCloseAfterSaveTimer, kCloseAfterSaveMs);
    return true;
}

void MainFrame::ShowDueWorkspaceBoxes() {
    while (workspaceBoxesDue_ > 0) {
        // Over a box still up (a screen's failed update that timed out with the save) it would
        // stand on it: it waits until the user has closed that one.
        if (!quitting_ && platform::ModalLoop::GetDepth() > 0) {
            SetTimer(kWorkspaceBoxTimer, kLogonDialogRetryMs);
            return;
        }
        --workspaceBoxesDue_;
        std::optional<std::pair<std::string, std::string>> box = workspaceBoxes_.Take();
        if (!box)
            continue;
        // The user has chosen to go: what failed meanwhile is no longer theirs to read.
        if (quitting_)
            LogBoxNotShown(box->first, box->second);
        else
            ShowNotice(box->first, box->second);
    }
    KillTimer(kWorkspaceBoxTimer);
}

void MainFrame::LogUnsavedOnClose(const std::string& why) {
    KQ_LOG(LogId::Error, "Quit: the workspace \"" + closeSaveName_ + "\" was not saved: " + why);
}

void MainFrame::LogBoxNotShown(const std::string& text, const std::string& caption) {
    KQ_LOG(LogId::Information, "Box not shown while quitting: " + caption + ": " + text);
}

void MainFrame::CloseNow() {
    // The restore tells what it found at its 2 s ticks, which fall behind on a busy machine: a
    // quit's wait may end before the next, and what came meanwhile would go with the process.
    if (quitting_)
        ServerConversationRestore::TellIfAnswered();
    DestroyWindow();
}

platform::LRESULT MainFrame::WindowProc(UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    if (message != platform::WM_CLOSE)
        return BaseImageMainFrame::WindowProc(message, wParam, lParam);
    if (loadPumping_) {
        // A workspace load is between two images: it stops after the one in hand and hands the
        // close back.
        closeDuringLoad_ = true;
        closeWParam_ = wParam;
        closeLParam_ = lParam;
        return 0;
    }
    if (!IsIconic() && !IsZoomed()) {
        const platform::RECT r = GetWindowRect();
        StorePlacement(platform::POINT{r.left, r.top}, platform::SIZE{r.Width(), r.Height()});
    }
    if (wParam != 0 && lParam == 0) {
        // Saving the workspace before closing needs the session; without it the frame closes now.
        quitting_ = true;
        if (!closeAfterSave_ && SaveAndClose(false))
            return 0;
        CloseNow();
    } else if (lParam != 0) {
        quitting_ = true;
        // The user's own quit from the logon dialog keeps the open screens as "Last", as every
        // quit of the user does, when the session is there to take them.
        if (!std::exchange(saveLastOnClose_, false) || !SaveAndClose(true))
            CloseNow();
    } else if (floating_) {
        ShowWindow(false);
    } else if (!closeAfterSave_) {
        // While a save ends in a close, the close box has nothing to ask.
        QuitWithQuestion();
    }
    return 0;
}

void MainFrame::OnDestroy() {
    KillTimer(kTaskTimer);
    KillTimer(kLoadRetryTimer);
    KillTimer(kCloseAfterSaveTimer);
    KillTimer(kLogonDialogTimer);
    KillTimer(kWorkspaceBoxTimer);
    platform::GuiApplication::SetKeyFilter(nullptr);
    // Commands that end from here on find no frame to report to.
    if (WorkspaceSite::Get() == this) {
        WorkspaceSite::Set(nullptr);
        LoadWorkspaceCommand::EndSettlingLoads();
    }
    GetWorkspaceManager().SetTabBar(nullptr);
    tabBar_.reset();
    if (LogonProgress* dialog = logon_.GetDialog())
        dialog->CloseWithResult(LogonFlow::kLogonFinished);
    toolBar_.reset();
    menuRow_.reset();
    if (toolBarFrame_ && BaseStatusBar::GetInstance().GetWindow() &&
        BaseStatusBar::GetInstance().GetWindow()->GetParent() == toolBarFrame_.get())
        BaseStatusBar::GetInstance().DestroyWindow();
    toolBarFrame_.reset();
    trayIcon_.reset();
    // Forgotten first: destroying the session may run the loop.
    serverConnection_ = nullptr;
    propertiesBar_.reset();
    LogDialog::CloseLog();
    DestroySession();
    // What is still posted is handled before the loop is told to end.
    if (platform::GuiApplication::IsInitialised())
        platform::GuiApplication::ProcessPendingMessages();
    BaseStatusBar::GetInstance().DestroyWindow();
    if (platform::GuiApplication::IsInitialised())
        platform::GuiApplication::Quit(0);
}

void MainFrame::OnSize(UINT type, int cx, int cy) {
    if (floating_ && type == platform::SIZE_MINIMIZED) {
        ShowWindow(false);
        return;
    }
    if (!floating_ && type != platform::SIZE_MINIMIZED)
        FitToolbarToFrame();
    BaseImageMainFrame::OnSize(type, cx, cy);
}

bool MainFrame::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
    const UINT command = static_cast<UINT>(wParam & 0xFFFF);
    if (!IsCommandEnabled(command))
        return true;
    // A key pad left open would stand over frames the command moves, or answer for a closed image.
    CloseActivePopupWidget();
    // The designer works on the image in use, which in floating mode is no child of this frame.
    if (DesignerCommand::IsDesignerCommand(static_cast<int>(command))) {
        if (ImageChildFrame* frame = ImageChildFrame::GetActiveImageFrame())
            frame->SendMessage(platform::WM_COMMAND, wParam, lParam);
        return true;
    }
    switch (command) {
    case ID_APP_EXIT:
        QuitWithQuestion();
        return true;
    case ID_TRAY_SHOW_TOOLBAR:
        if (toolBarFrame_)
            platform::BringWindowToTop(*toolBarFrame_);
        return true;
    case ID_TRAY_HIDE_TOOLBAR:
        if (toolBarFrame_)
            toolBarFrame_->ShowWindow(false);
        return true;
    case ID_TILE_IMAGES:
        TileImages();
        return true;
    case ID_MOVE_IMAGES:
    case ID_SIZE_IMAGES:
        ToggleImageMode(command);
        return true;
    case ID_LOCK_IMAGE:
        // A floating image frame is no child of this frame: the command goes to the one in use.
        if (ImageChildFrame* frame = ImageChildFrame::GetActiveImageFrame())
            frame->SendMessage(platform::WM_COMMAND, wParam, lParam);
        return true;
    case ID_LOAD_WORKSPACE:
        OnLoadWorkspaceCommand();
        return true;
    case ID_SAVE_WORKSPACE:
        OnSaveWorkspaceCommand(false);
        return true;
    case ID_FILE_CLOSE:
        if (CloseAllUsedImages())
            return true;
        // No image took it: the active image closes, as from its own menu.
        if (ImageChildFrame* frame = ImageChildFrame::GetActiveImageFrame())
            frame->SendMessage(platform::WM_COMMAND, ImageChildFrame::SC_CLOSE);
        return true;
    case ID_COPY_IMAGE:
        CopyActiveImage();
        return true;
    case ID_SCREEN_1304:
    case ID_SCREEN_2005:
    case ID_SCREEN_1302:
    case ID_SCREEN_1301:
    case ID_ACT_ON_SCREEN_1301:
        if (BaseViewManager* views = BaseApp::Get() ? BaseApp::Get()->GetViewManager(BaseApp::kDefaultServer)
                                                      : nullptr)
            RunFixedScreenCommand(*views, GetWorkspaceManager(), static_cast<int>(command));
        return true;
    case ID_VIEW_MANAGER: {
        ViewManagerDlg dialog(GetWorkspaceManager(), this);
        dialog.DoModal();
        return true;
    }
    case ID_OPTIONS:
        RunOptions();
        return true;
    case ID_SEND:
        SendScreens(*this, GetWorkspaceManager().GetSettings());
        return true;
    case ID_EMAIL:
        OpenMailProgram(GetWorkspaceManager().GetSettings());
        return true;
    case ID_PRINT:
        PrintScreens(*this);
        return true;
    case ID_WEB_PAGE:
        OpenWebPage();
        return true;
    case ID_FILE_PRINT_SETUP:
        platform::RunPageSetupDialog();
        return true;
    case ID_APP_ABOUT: {
        AboutDialog about;
        about.DoModal();
        return true;
    }
    case ID_HELP_INDEX:
    case ID_CONTEXT_HELP:
    case ID_HELP:
    case ID_DEFAULT_HELP:
        ShowHelp();
        return true;
    case ID_FILE_OPEN:
    case ID_FILE_OPEN_SECOND:
        OnFileOpen();
        return true;
    case ID_TRAY_OPEN:
        OnFileOpen(true);
        return true;
    case ID_TRAY_EXIT:
        TrayIcon(kTrayRemove);
        CloseNow();
        return true;
    default:
        return BaseFrame::OnCommand(wParam, lParam);
    }
}

platform::LRESULT MainFrame::DefWindowProc(UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    namespace M = MainFrameMessage;
    switch (message) {
    case M::LogonStatus:
        OnLogonStatus(wParam, {});
        return 0;
    case M::ConnectionStatus:
        // Once the user has chosen to quit, the connection coming and going asks nothing of them:
        // a box or logon dialog put up now would hold the exit back.
        if (!quitting_)
            logon_.OnConnectionState(wParam);
        return 0;
    case M::StartLogon:
        // The main window is on screen before the logon dialog is built over it, not after.
        ShowOnScreenNow();
        return ShowLogonDialog();
    case M::ShowLogonDialog:
        // Over a box still up the dialog would hide it and take its input: it waits for it.
        if (platform::ModalLoop::GetDepth() > 0) {
            logonDialogWaiting_ = true;
            SetTimer(kLogonDialogTimer, kLogonDialogRetryMs);
            return LogonFlow::kLogonFinished;
        }
        return ShowLogonDialog();
    case M::ServerSettings:
        return RunServerSettings();
    case M::ConnectionCommand:
        // A request the session gave up waiting for fails as timed out.
        if (serverConnection_)
            serverConnection_->FailCommand(static_cast<uint32_t>(wParam));
        return 0;
    case M::ForceInternetCheck:
        ForceInternetCheck();
        return 0;
    case M::LoadWorkspace:
        quietLoad_ = true;
        WorkspaceFlows::LoadWorkspace(*this);
        return 0;
    case M::SaveWorkspaceAs:
        OnSaveWorkspaceCommand(true);
        return 0;
    case M::WorkspaceBox:
        ++workspaceBoxesDue_;
        ShowDueWorkspaceBoxes();
        return 0;
    case SessionNotice::kOnlineServiceHost:
    case SessionNotice::kPasswordChanged:
    case SessionNotice::kConnectionLost:
        return 0;
    default:
        break;
    }
    if (message == MainFrameMessage::TrayNotify) {
        if (lParam == platform::WM_CONTEXTMENU || lParam == platform::WM_LBUTTONDBLCLK ||
            lParam == platform::WM_RBUTTONDOWN)
            ShowTrayMenu();
        return 0;
    }
    return BaseImageMainFrame::DefWindowProc(message, wParam, lParam);
}

void MainFrame::OnTimer(UINT id) {
    if (id == kTaskTimer) {
        platform::ThreadTaskQueue::Current().RunPending();
    } else if (id == kLoadRetryTimer) {
        KillTimer(kLoadRetryTimer);
        PostMessage(platform::WM_COMMAND, ID_LOAD_WORKSPACE, 0);
    } else if (id == kCloseAfterSaveTimer) {
        KillTimer(kCloseAfterSaveTimer);
        LogUnsavedOnClose("the server did not confirm the save within " + std::to_string(kCloseAfterSaveMs / 1000) +
                          " s");
        CloseNow();
    } else if (id == kLogonDialogTimer) {
        ShowWaitingLogonDialog();
    } else if (id == kWorkspaceBoxTimer) {
        ShowDueWorkspaceBoxes();
    }
}

bool MainFrame::IsMailAvailable() {
    if (!MailManager::GetInstance() || !GetWorkspaceManager().GetSettings().EnableMail)
        return false;
    const int64_t now = platform::GetClock().NowMs();
    if (mailProgramCheckedMs_ == INT64_MIN || now - mailProgramCheckedMs_ >= kMailProgramCheckMs) {
        mailProgramCheckedMs_ = now;
        mailProgramFound_ = MailManager::IsMailClientInstalled();
    }
    return mailProgramFound_;
}

CommandConditions MainFrame::GetCommandConditions() {
    CommandConditions conditions;
    conditions.loadWorkspaceAllowed = workspaceCommandsEnabled_;
    conditions.saveWorkspaceAllowed = workspaceCommandsEnabled_;
    conditions.sessionLoggedOn =
        serverConnection_ && serverConnection_->GetLinkStatus().GetState() == LinkStatus::kStateLoggedOn;
    conditions.sessionReady = BaseApp::Get() && BaseApp::Get()->IsServerConnected();
    conditions.currentTabHasWindows = GetWorkspaceManager().CurrentTabHoldsWindows();
    conditions.hasOpenDocuments = !ImageChildFrame::AllFrames().empty();
    conditions.mailAvailable = IsMailAvailable();
    const ImageChildFrame* image = ImageChildFrame::GetActiveImageFrame();
    const auto* design = image ? dynamic_cast<const ImageFrameView*>(image->GetView()) : nullptr;
    conditions.designing = design && design->IsEditMode();
    return conditions;
}

bool MainFrame::IsCommandEnabled(UINT command) {
    return !HasEnableRule(command) || TheTovrik::IsCommandEnabled(command, GetCommandConditions());
}

bool MainFrame::IsCommandChecked(UINT command) {
    if (command != static_cast<UINT>(DesignerCommand::ID_EDIT_TAB_ORDER))
        return false;
    const ImageChildFrame* image = ImageChildFrame::GetActiveImageFrame();
    const BaseView* view = image ? image->GetView() : nullptr;
    return view && view->OnUpdateEditTabOrder();
}

void MainFrame::UpdateCommandStates() {
    if (!toolBar_)
        return;
    const CommandConditions conditions = GetCommandConditions();
    for (const auto& [command, text] : ToolbarButtons()) {
        if (HasEnableRule(command))
            toolBar_->EnableButton(command, TheTovrik::IsCommandEnabled(command, conditions));
    }
    UpdateImageCommands();
    // As a document's frame would: its menu is the frame's while an image is the active one.
    if (!propertiesBarOn_ && !floating_ && (menu_ == nullptr || menu_ == &DocumentMenu()))
        SetMenu(ImageChildFrame::GetActiveImageFrame() ? &DocumentMenu() : nullptr);
}

void MainFrame::ToggleImageMode(UINT command) {
    // Without images on the tab the command is disabled: there is nothing to move or size.
    SetImageModes(command == ID_MOVE_IMAGES && !moveImages_, command == ID_SIZE_IMAGES && !sizeImages_);
}

void MainFrame::SetImageModes(bool move, bool size) {
    moveImages_ = move;
    sizeImages_ = size;
    if (!toolBar_)
        return;
    const cToolbarInfo& info = GetToolbarInfo(toolbarId_);
    const struct {
        UINT command;
        bool on;
        int bitmap;
    } modes[] = {{ID_MOVE_IMAGES, move, info.blinkBitmaps[0]}, {ID_SIZE_IMAGES, size, info.blinkBitmaps[1]}};
    // The mode going off stops first: its last blink step would flip the other button too.
    for (const auto& mode : modes) {
        toolBar_->SetChecked(mode.command, mode.on);
        if (!mode.on)
            toolBar_->StopBlink(static_cast<int>(mode.command), true);
    }
    for (const auto& mode : modes) {
        if (mode.on)
            toolBar_->StartBlink(static_cast<int>(mode.command), mode.bitmap, kBlinkPeriodMs);
    }
}

void MainFrame::UpdateImageCommands() {
    // The modes end with the last image of the tab; their buttons' enabling is the rule table's.
    if (!GetWorkspaceManager().CurrentTabHoldsWindows() && (moveImages_ || sizeImages_))
        SetImageModes(false, false);
    toolBar_->SetChecked(ID_MOVE_IMAGES, moveImages_);
    toolBar_->SetChecked(ID_SIZE_IMAGES, sizeImages_);
    ImageChildFrame* frame = ImageChildFrame::GetActiveImageFrame();
    const ImageChildFrame::CommandState lock =
        frame ? frame->GetLockImageState() : ImageChildFrame::CommandState{};
    toolBar_->EnableButton(ID_LOCK_IMAGE, lock.enabled);
    toolBar_->SetChecked(ID_LOCK_IMAGE, lock.checked);
    // Toggle Zoom is the active image's command: without one nothing would take it. It shows
    // pressed while that image is away from its first zoom preset.
    const auto* view = frame ? dynamic_cast<const TovrikView*>(frame->GetView()) : nullptr;
    toolBar_->EnableButton(TovrikView::ID_TOGGLE_ZOOM, view != nullptr);
    toolBar_->SetChecked(TovrikView::ID_TOGGLE_ZOOM, view && view->GetZoomPreset() != 0);
}

void MainFrame::SetToolbarButtonStyle(UINT command, UINT style) {
    if (toolBar_)
        toolBar_->SetButtonStyle(command, style);
}

} // namespace TheTovrik
