#pragma once

#include "app/BaseImageMainFrame.h"
#include "app/LogonFlow.h"
#include "platform/gui/Menu.h"
#include "util/PasswordDigest.h"

#include <map>
#include <memory>
#include <vector>

namespace TheTovrik {

class AsyncCommand;

class CScalableToolBar;

namespace platform {
class ToolBarControl;
class TrayIcon;
} // namespace platform

// The main window of the workstation: the command toolbar, the status bar, the tray icon and
// floating mode, in which the frame stays hidden and the toolbar floats on its own. GUI thread
// only.
class MainFrame : public BaseImageMainFrame, private LogonFlow::Site {
public:
    static constexpr int kMainFrameResource = 128;
    static constexpr platform::UINT kTrayIconId = 128;
    static constexpr const char* kTrayTip = "TovrikWorkstation";

    // Commands of this Part's menus and of the toolbar.
    enum Command : platform::UINT {
        ID_FILE_OPEN = 57600,
        ID_FILE_CLOSE = 57602,
        ID_APP_EXIT = 57665,
        ID_HELP = 57670,
        ID_TRAY_OPEN = 32940,
        ID_TRAY_SHOW_TOOLBAR = 32941,
        ID_TRAY_HIDE_TOOLBAR = 32942,
        ID_TRAY_EXIT = 32943,
        ID_TILE_IMAGES = 32790,
    };

    // The four toolbar sizes, largest first, and the one loaded at start.
    static constexpr int kToolbarIds[] = {148, 145, 139, 128};
    static constexpr int kInitialToolbarId = 139;
    static constexpr platform::UINT kBlinkPeriodMs = 500;

    // A toolbar size as measured once: its length docked at the side, and the bitmaps its
    // blinking buttons alternate with (Move Images, Size Images, Lock Image, Email; 0 for none).
    struct cToolbarInfo {
        int verticalLength = 0;
        int blinkBitmaps[4] = {};
    };

    MainFrame();
    // Frees the heap payload of a private message whose window is gone before it arrives.
    static void RegisterDroppedMessageRules();
    ~MainFrame() override;

    // The menus and the accelerator table of the program's resources.
    static const std::vector<platform::MenuItem>& FrameMenu();
    static const std::vector<platform::MenuItem>& TrayMenu();
    static const std::vector<platform::Accelerator>& Accelerators();
    static const std::vector<std::pair<platform::UINT, const char*>>& ToolbarButtons();

    void EnterFloatingMode();
    bool IsFloating() const { return floating_; }
    // Operation 0 adds, 2 removes the icon; false when the desktop has no tray.
    bool TrayIcon(int operation);
    bool HasTrayIcon() const;
    void ShowTrayMenu();
    // The frame's own menu: shown until start-up removes it.
    const std::vector<platform::MenuItem>* GetMenu() const { return menu_; }
    void SetMenu(const std::vector<platform::MenuItem>* menu) { menu_ = menu; }
    platform::ToolBarControl* GetToolBar() const;
    CScalableToolBar* GetScalableToolBar() const { return toolBar_.get(); }
    int GetToolbarId() const { return toolbarId_; }
    const cToolbarInfo& GetToolbarInfo(int toolbarId);
    // Loads the largest toolbar size that fits the frame's height, keeping button states and
    // blinking.
    void FitToolbarToFrame();
    platform::Window* GetToolBarFrame() const { return toolBarFrame_.get(); }
    void QuitWithQuestion();
    // The logon dialog, unless one is open already (then kLogonFinished at once); its result.
    int ShowLogonDialog();
    // The connection settings; "Apply Changes & Reconnect" reconnects the session.
    int RunServerSettings();
    LogonFlow& GetLogonFlow() { return logon_; }
    const std::string& GetLogonUserName() const { return userName_; }
    void RecalcLayout() override;
    // The part of the client area the image frames live in: left of the toolbar, above the
    // status bar.
    platform::RECT GetMDIClientRect() const;
    // Packs the image frames against the top-left of their area without resizing them.
    void TileImages();
    // WM_CLOSE: wParam not 0 closes after saving, lParam not 0 closes at once, (0, 0) asks.
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    // Minimising hides the frame in floating mode.
    void OnSize(platform::UINT type, int cx, int cy) override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    platform::LRESULT DefWindowProc(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    bool IsQuitting() const override { return quitting_; }
    void OnTimer(platform::UINT id) override;

private:
    class FloatingToolBarFrame;

    bool CreateToolBar(platform::Window& parent, bool vertical);
    void CloseNow();
    int RunLogonDialog(const std::string& statusText, bool autoLogon);
    void OnLogonStatus(platform::WPARAM code, platform::LPARAM lParam);

    // LogonFlow::Site.
    void Disconnect() override;
    void ShowBox(const std::string& text) override;
    void ShowNotice(const std::string& text, const std::string& caption) override;
    void PostClose(bool atOnce) override;
    void PostShowLogonDialog() override;
    void RunLogonDialog(const std::string& statusText) override;
    int RunChangePassword() override;
    void RunFirstLogonSteps() override;

    class VersionCompletion;
    // The client version check of the first logon has its answer.
    void OnVersionInfo(AsyncCommand* command);
    // The workspace list follows the version check.
    void RunWorkspaceListSteps();

    std::unique_ptr<CScalableToolBar> toolBar_;
    int toolbarId_ = kInitialToolbarId;
    std::map<int, cToolbarInfo> toolbarInfo_;
    std::unique_ptr<platform::Window> toolBarFrame_;
    std::unique_ptr<platform::TrayIcon> trayIcon_;
    const std::vector<platform::MenuItem>* menu_ = nullptr;
    bool quitting_ = false;
    bool floating_ = false;
    LogonFlow logon_{*this};
    // The user name and password digest of the last logon.
    std::string userName_;
    PasswordDigest digest_;
    // Completions that arrive after the frame is gone find null here.
    std::shared_ptr<MainFrame*> self_ = std::make_shared<MainFrame*>(this);
};

} // namespace TheTovrik
