#include "app/MainFrame.h"

#include "app/BaseStatusBar.h"
#include "app/CScalableToolBar.h"
#include "app/ImageChildFrame.h"
#include "app/MainFrameMessage.h"
#include "app/ProgramVersion.h"
#include "app/ServerHost.h"
#include "app/Tiler.h"
#include "app/TovrikApp.h"
#include "platform/gui/CursorPos.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ToolBarControl.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/WindowStacking.h"
#include "util/Logger.h"
#include "util/Profile.h"

#include <algorithm>
#include <iterator>

namespace TheTovrik {

using platform::UINT;

namespace {

constexpr int kToolBarId = 0xE800;
constexpr const char* kServerBankEntry = "Server Bank";
constexpr platform::COLORREF kClientColor = platform::RGB(128, 128, 128);
constexpr int kTrayAdd = 0;
constexpr int kTrayRemove = 2;
// Each further layer of tiled images starts this far right and down.
constexpr int kTileLayerOffset = 25;

} // namespace

// The window around the floating toolbar; its commands go to the main frame, and closing it only
// hides it.
class MainFrame::FloatingToolBarFrame final : public platform::Window {
public:
    explicit FloatingToolBarFrame(MainFrame& frame) : frame_(frame) {}
    ~FloatingToolBarFrame() override { DestroyWindow(); }

protected:
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override {
        frame_.SendMessage(platform::WM_COMMAND, wParam, lParam);
        return true;
    }
    void OnClose() override { ShowWindow(false); }
    void OnSize(UINT, int cx, int cy) override {
        if (frame_.toolBar_)
            frame_.toolBar_->MoveWindow(platform::RECT{0, 0, cx, cy});
    }

private:
    MainFrame& frame_;
};

MainFrame::MainFrame() = default;

MainFrame::~MainFrame() {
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
        {0, "&Help", {{ID_HELP, "&Help Topics\tF1", {}}, {57664, "&About TovrikWorkstation...", {}}}},
    };
    return menu;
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

const std::vector<platform::Accelerator>& MainFrame::Accelerators() {
    using platform::FALT;
    using platform::FCONTROL;
    using platform::FSHIFT;
    using platform::FVIRTKEY;
    constexpr uint8_t C = FVIRTKEY | FCONTROL;
    constexpr UINT F1 = 0x70;
    static const std::vector<platform::Accelerator> table{
        {C, 'C', 32803},
        {C, 'E', 32782},
        {C, 'L', 32783},
        {C, 'M', 32795},
        {C, 'N', 32797},
        {C, 'O', 57601},
        {C, 'O', 57600},
        {C, 'P', 32787},
        {C, 'Q', ID_APP_EXIT},
        {C, 'S', 32804},
        {C, 'T', 32790},
        {C, 'V', 32802},
        {FVIRTKEY, F1, ID_HELP},
        {FVIRTKEY | FSHIFT, F1, 57669},
        {C, 'W', 32777},
        {C, 'Z', 32791},
        {FVIRTKEY, F1 + 2, 59160},
        {FVIRTKEY, F1 + 6, 59161},
        {FVIRTKEY, F1 + 7, 59162},
        {FVIRTKEY, 0x6B, 59163},
        {FVIRTKEY | FSHIFT, 0xBB, 59163},
        {FVIRTKEY | FALT, 'X', 59164},
    };
    return table;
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

platform::ToolBarControl* MainFrame::GetToolBar() const {
    return toolBar_.get();
}

const MainFrame::cToolbarInfo& MainFrame::GetToolbarInfo(int toolbarId) {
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
    // Measured on the bar itself, loaded with that size for the moment.
    if (toolBar_ && toolBar_->LoadToolBar(toolbarId)) {
        info.verticalLength = toolBar_->GetLength();
        toolBar_->LoadToolBar(toolbarId_);
    }
    for (const auto& entry : kBlinkBitmaps) {
        if (entry.id == toolbarId)
            std::copy(std::begin(entry.bitmaps), std::end(entry.bitmaps), info.blinkBitmaps);
    }
    return toolbarInfo_.emplace(toolbarId, info).first->second;
}

void MainFrame::FitToolbarToFrame() {
    if (!toolBar_ || toolBar_->GetParent() != this)
        return;
    int available = GetClientRect().Height();
    if (platform::Window* bar = BaseStatusBar::GetInstance().GetWindow(); bar && bar->GetParent() == this)
        available -= BaseStatusBar::GetInstance().GetHeight();
    int choice = kToolbarIds[std::size(kToolbarIds) - 1];
    for (int id : kToolbarIds) {
        if (GetToolbarInfo(id).verticalLength <= available) {
            choice = id;
            break;
        }
    }
    if (choice == toolbarId_)
        return;
    std::vector<int> blinking;
    for (int command : kBlinkCommands) {
        if (toolBar_->IsBlinking(command)) {
            blinking.push_back(command);
            toolBar_->StopBlink(command, false);
        }
    }
    // Button states (checked, enabled) live in the commands, so they stay as they are.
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
    TovrikApp* app = TovrikApp::Get();
    floating_ = app && app->IsFloatingMode();
    if (!CreateToolBar(*this, true))
        return -1;
    if (!floating_ && !BaseStatusBar::GetInstance().Create(*this))
        return -1;

    int bank = 0;
    if (!app || app->GetSelectedServerBankName().empty()) {
        bank = GetProfileInt("", kServerBankEntry, 0);
    } else {
        bank = app->GetSelectedServerBank();
        WriteProfileInt("", kServerBankEntry, bank);
    }
    SetWindowText(FormatTitle(kMainFrameResource, ProgramVersion()));

    SetMenu(&FrameMenu());
    platform::InstallAccelerators(*this, Accelerators());
    if (ServerHost* host = app ? app->GetImageHost(BaseApp::kDefaultServer) : nullptr) {
        host->CreateConnection(*this, bank);
        serverConnection_ = host->GetServerConnection();
    }
    PostMessage(MainFrameMessage::StartLogon);
    RecalcLayout();
    return 0;
}

void MainFrame::RecalcLayout() {
    const platform::RECT client = GetClientRect();
    int bottom = client.bottom;
    if (platform::Window* bar = BaseStatusBar::GetInstance().GetWindow(); bar && bar->GetParent() == this) {
        bottom -= BaseStatusBar::GetInstance().GetHeight();
        bar->MoveWindow(platform::RECT{client.left, bottom, client.right, client.bottom});
    }
    if (toolBar_ && toolBar_->GetParent() == this) {
        const int width = toolBar_->GetThickness();
        toolBar_->MoveWindow(platform::RECT{client.right - width, client.top, client.right, bottom});
    }
}

platform::RECT MainFrame::GetMDIClientRect() const {
    platform::RECT area = GetClientRect();
    if (platform::Window* bar = BaseStatusBar::GetInstance().GetWindow(); bar && bar->GetParent() == this)
        area.bottom -= BaseStatusBar::GetInstance().GetHeight();
    if (toolBar_ && toolBar_->GetParent() == this)
        area.right -= toolBar_->GetThickness();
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
    auto frame = std::make_unique<FloatingToolBarFrame>(*this);
    toolBar_.reset();
    if (!frame->Create(nullptr, platform::RECT{0, 0, 640, 48}, kTrayTip, false) ||
        !CreateToolBar(*frame, false))
        return;
    toolBarFrame_ = std::move(frame);
    toolBar_->MoveWindow(toolBarFrame_->GetClientRect());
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
    platform::TrackPopupMenu(*this, TrayMenu(), platform::GetCursorPos());
}

void MainFrame::QuitWithQuestion() {
    if (platform::MessageBox(this, "Do you really want to quit The TOVRIK?", "Quit TOVRIK",
                             platform::MB_OKCANCEL) != platform::IDOK)
        return;
    quitting_ = true;
    CloseNow();
}

void MainFrame::CloseNow() {
    DestroyWindow();
}

platform::LRESULT MainFrame::WindowProc(UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    if (message != platform::WM_CLOSE)
        return BaseImageMainFrame::WindowProc(message, wParam, lParam);
    if (!IsIconic()) {
        const platform::RECT r = GetNormalWindowRect();
        StorePlacement(platform::POINT{r.left, r.top}, platform::SIZE{r.Width(), r.Height()});
    }
    if (wParam != 0 || lParam != 0) {
        // Saving the workspace before closing needs the session; without it the frame closes now.
        quitting_ = true;
        CloseNow();
    } else if (floating_) {
        ShowWindow(false);
    } else {
        QuitWithQuestion();
    }
    return 0;
}

void MainFrame::OnDestroy() {
    toolBar_.reset();
    toolBarFrame_.reset();
    trayIcon_.reset();
    if (TovrikApp* app = TovrikApp::Get()) {
        if (ServerHost* host = app->GetImageHost(BaseApp::kDefaultServer))
            host->DestroyConnection();
    }
    serverConnection_ = nullptr;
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
    switch (static_cast<UINT>(wParam & 0xFFFF)) {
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
    case ID_TRAY_EXIT:
        TrayIcon(kTrayRemove);
        CloseNow();
        return true;
    default:
        return BaseFrame::OnCommand(wParam, lParam);
    }
}

platform::LRESULT MainFrame::DefWindowProc(UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    if (message == MainFrameMessage::TrayNotify) {
        if (lParam == platform::WM_CONTEXTMENU || lParam == platform::WM_LBUTTONDBLCLK ||
            lParam == platform::WM_RBUTTONDOWN)
            ShowTrayMenu();
        return 0;
    }
    return BaseImageMainFrame::DefWindowProc(message, wParam, lParam);
}

} // namespace TheTovrik
