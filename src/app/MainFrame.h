#pragma once

#include "app/BaseImageMainFrame.h"
#include "app/CommandRules.h"
#include "app/FrameCommands.h"
#include "app/LogonFlow.h"
#include "app/MainWindow.h"
#include "app/WorkspaceSite.h"
#include "lists/QueryResultList.h"
#include "platform/gui/Menu.h"
#include "platform/gui/PostedQueue.h"
#include "session/SessionWindow.h"
#include "util/PasswordDigest.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {

class AsyncCommand;

class CScalableToolBar;
class CustomMiniDockFrame;
class WorkspaceControlWnd;
class PropertiesDialogBar;

namespace platform {
class ToolBarControl;
class TrayIcon;
} // namespace platform

// The main window of the workstation: the command toolbar, the status bar, the tray icon and
// floating mode, in which the frame stays hidden and the toolbar floats on its own. GUI thread
// only.
class MainFrame : public BaseImageMainFrame,
                  public FrameCommands,
                  public MainWindow,
                  public SessionNoticeListener,
                  private LogonFlow::Site,
                  private WorkspaceSite {
public:
    static constexpr int kMainFrameResource = 128;
    static constexpr platform::UINT kTrayIconId = 128;
    static constexpr const char* kTrayTip = "TovrikWorkstation";


    // The four toolbar sizes, largest first, and the one loaded at start.
    static constexpr int kToolbarIds[] = {148, 145, 139, 128};
    static constexpr int kInitialToolbarId = 139;
    static constexpr platform::UINT kBlinkPeriodMs = 500;
    // A close that saves the workspace first waits this long at most for the server to confirm
    // the save: the user has chosen to go, and a server that stopped answering is told from a slow
    // one only by the heartbeat monitor, half a minute later.
    static constexpr platform::UINT kCloseAfterSaveMs = 3000;

    // A toolbar size as measured once: its length docked at the side, and the bitmaps its
    // blinking buttons alternate with (Move Images, Size Images, Lock Image, Email; 0 for none).
    struct cToolbarInfo {
        int verticalLength = 0;
        int blinkBitmaps[4] = {};
    };

    MainFrame();
    // Tests start the process's first workspace list (and its mail logon) over.
    static void ForgetMailLogonForTesting() { mailLogonDone_ = false; }
    ~MainFrame() override;

    // The menus and the accelerator table of the program's resources.
    static const std::vector<platform::MenuItem>& FrameMenu();
    // The menu of an image's document, shown while an image is the active one.
    static const std::vector<platform::MenuItem>& DocumentMenu();
    static const std::vector<platform::MenuItem>& TrayMenu();
    static const std::vector<std::pair<platform::UINT, const char*>>& ToolbarButtons();
    // A key bound in the shortcut map opens its screen, unless a popup editor is open; the key
    // goes on to its window either way.
    static bool OpenShortcutScreen(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

    void EnterFloatingMode();
    bool IsFloating() const { return floating_; }
    // Operation 0 adds, 2 removes the icon; false when the desktop has no tray.
    bool TrayIcon(int operation);
    bool HasTrayIcon() const;
    void ShowTrayMenu();
    // The frame's own menu: shown until start-up removes it.
    const std::vector<platform::MenuItem>* GetMenu() const { return menu_; }
    void SetMenu(const std::vector<platform::MenuItem>* menu);
    // Before LoadFrame: the frame is made without its menu, which a normal start takes away at
    // once anyway.
    void StartWithoutMenu() { startsWithMenu_ = false; }
    platform::MenuBar* GetMenuBar() const { return menuBar_.get(); }
    platform::ToolBarControl* GetToolBar() const;
    // The toolbar buttons of the commands with an enable rule follow it (at idle time).
    void UpdateCommandStates();
    CommandConditions GetCommandConditions();
    // A disabled command does nothing, whether it comes from a key, a menu or a message.
    bool IsCommandEnabled(platform::UINT command);
    // Whether the command's menu item shows its check mark: Edit of the designer's tab order
    // while the image in use is in tab-order mode.
    bool IsCommandChecked(platform::UINT command);
    // The Move Images and Size Images modes exclude each other; the button of the mode that is
    // on blinks.
    bool IsMoveImagesMode() const override { return moveImages_; }
    bool IsSizeImagesMode() const override { return sizeImages_; }
    void SetToolbarButtonStyle(platform::UINT command, platform::UINT style) override;
    // How often idle time looks for the mail program on the PATH again.
    static constexpr int64_t kMailProgramCheckMs = 5000;
    CScalableToolBar* GetScalableToolBar() const override { return toolBar_.get(); }
    int GetToolbarId() const { return toolbarId_; }
    const cToolbarInfo& GetToolbarInfo(int toolbarId);
    // Loads the largest toolbar size that fits the frame's height, keeping button states and
    // blinking.
    void FitToolbarToFrame();
    // The window around the floating toolbar; null outside floating mode.
    CustomMiniDockFrame* GetToolBarFrame() const;
    platform::Window* GetToolBarWindow() const override;
    void QuitWithQuestion();
    // The logon dialog, unless one is open already (then kLogonFinished at once); its result.
    int ShowLogonDialog();
    // The connection settings; "Apply Changes & Reconnect" reconnects the session.
    int RunServerSettings() override;
    // The diagnostic of the internet connection: the session is dropped, the desktop's state is
    // shown, and the session connects again.
    void ForceInternetCheck();
    // The options hub, then what its result asks for; the hub's result.
    int RunOptions();
    // Opens the help file of the data folder with the desktop's program for it.
    void ShowHelp();
    static constexpr const char* kHelpFile = "TovrikHelp.chm";
    // The maker's web page of the Help menu: the http or https address of this application
    // profile value; without one the user is told that none is set up.
    static constexpr const char* kWebPageUrlValue = "Web Page URL";
    static constexpr const char* kWebPageCaption = "Tovrik on the Web";
    static constexpr const char* kNoWebPageText =
        "No web page of the program is set up (an http or https address is needed).\n"
        "Please ask your administrator.";
    static constexpr const char* kWebPageFailedText = "The web page could not be opened:\n";
    void OpenWebPage();
    LogonFlow& GetLogonFlow() { return logon_; }
    const std::string& GetLogonUserName() const { return userName_; }
    // The layout designer's bar; none until edit mode first shows it.
    PropertiesDialogBar* GetPropertiesBar() override;
    // On: shows the bar with the designer menu as the frame's menu; off: hides both.
    void ShowPropertiesBar(bool show) override;
    bool IsPropertiesBarOn() const { return propertiesBarOn_; }
    static const std::vector<platform::MenuItem>& DesignerMenu();
    void RecalcLayout() override;
    // The part of the client area the image frames live in: left of the toolbar, above the
    // status bar.
    platform::RECT GetMDIClientRect() const override;
    // The row of the menu above the image area, beside the toolbar; it stays without a menu.
    platform::RECT GetMenuRowRect() const;
    // The bars stay above the image frames, which live in the area between them.
    void RaiseBars() override;
    // MainWindow.
    BaseFrame& GetFrameWindow() override { return *this; }
    // Packs the image frames against the top-left of their area without resizing them.
    void TileImages();
    WorkspaceControlWnd* GetTabBar() const { return tabBar_.get(); }
    const QueryResultList& GetWorkspaceListCopy() const { return workspaceList_; }
    const std::string& GetWorkspaceMappingText() const { return workspaceMapping_; }
    bool IsWorkspaceListReceived() const { return workspaceListReceived_; }
    bool AreWorkspaceCommandsEnabled() const { return workspaceCommandsEnabled_; }
    // What opens the images of a loaded workspace (the default server's view manager).
    void SetImageOpener(WorkspaceImageOpener* opener) { imageOpener_ = opener; }
    // Empties the workspace list and asks the server for it again.
    void RequestWorkspaceList();
    // The Open command: the open-image dialog while connected; with "Administrative" set, Shift+Alt
    // opens every stock screen and Ctrl+Alt brings up every running image instead. From the tray,
    // an open-image dialog already running is brought forward instead of a second one.
    void OnFileOpen(bool fromTray = false);
    // File Close with "Administrative" set and Shift+Alt held: every image in use on the default
    // server closes, the last one first. False when the keys or the setting ask for the plain Close.
    bool CloseAllUsedImages();
    // SessionNoticeListener: the session's notices, as the frame's own messages by their numbers.
    intptr_t OnSessionNotice(const SessionNote& note) override;
    bool AskTunnelCredentials(bool proxy, std::string& user, std::string& password) override;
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
    static constexpr const char* kServerBankEntry = "Server Bank";
    // The Load Workspace command waits for the workspace list in steps of this.
    static constexpr platform::UINT kLoadRetryTimer = 0x7A12;
    static constexpr platform::UINT kLoadRetryMs = 20;
    // A logon dialog asked for while a box or another dialog is up waits for it in steps of this.
    static constexpr platform::UINT kLogonDialogTimer = 0x7A14;
    static constexpr platform::UINT kLogonDialogRetryMs = 200;
    // So does a workspace box, in the same steps.
    static constexpr platform::UINT kWorkspaceBoxTimer = 0x7A15;

    bool CreateToolBar(platform::Window& parent, bool vertical);
    // GetToolbarInfo without loading the shown size back: the bar stays loaded with the size
    // measured.
    const cToolbarInfo& MeasureToolbar(int toolbarId);
    void ToggleImageMode(platform::UINT command);
    void SetImageModes(bool move, bool size);
    // Lock Image follows the image frame the user works in; the modes need images on the tab.
    void UpdateImageCommands();
    bool CreatePropertiesBar();
    void FillNewPropertiesBar();
    // The width the docked properties bar takes at the left, 0 when it floats or is hidden.
    int DockedPropertiesBarWidth() const;
    int MenuBarHeight() const;
    void CloseNow();
    void DestroySession();
    int RunLogonDialog(const std::string& statusText, bool autoLogon);
    // The logon dialog that waited for a box or dialog to go, once none is up.
    void ShowWaitingLogonDialog();
    bool IsLoggedOn();
    void OnLogonStatus(platform::WPARAM code, const std::string& text);

    // LogonFlow::Site.
    void Disconnect() override;
    void ShowBox(const std::string& text) override;
    void ShowNotice(const std::string& text, const std::string& caption) override;
    void PostClose(bool atOnce) override;
    void PostShowLogonDialog() override;
    void RunLogonDialog(const std::string& statusText) override;
    int RunChangePassword() override;
    void RunFirstLogonSteps() override;

    // WorkspaceSite.
    QueryResultList& GetWorkspaceList() override { return workspaceList_; }
    std::string& GetWorkspaceMapping() override { return workspaceMapping_; }
    void SetWorkspaceList(const QueryResultList& list, const std::string& mapping) override;
    void OnWorkspaceListReceived() override;
    void OnWorkspaceListFailed(const AsyncCommand& command) override;
    // The first time the list arrives in the process, the mail manager is made and logged on.
    void LogonMailOnce();
    void EnableWorkspaceCommands(bool enable) override;
    void SetStatusText(const std::string& text) override;
    bool IsQuietLoad() const override { return quietLoad_; }
    bool IsQuietSave() const override { return quietSave_; }
    bool IsCloseAfterSave() const override { return closeAfterSave_; }
    void PostCloseAtOnce() override;
    void ShowWorkspaceBox(const std::string& text, const std::string& caption) override;
    void PostWorkspaceBox(const std::string& text, const std::string& caption) override;
    bool AskWorkspaceQuestion(const std::string& text, const std::string& caption) override;
    bool OpenStartUpImages() override;
    std::string GetSessionUserName() override;
    bool RunLoadWorkspaceDialog(const std::string& mapping, int& row) override;
    bool RunSaveWorkspaceDialog(const std::string& mapping, std::string& name, int& saveMode) override;
    int RunWorkspaceConfigDialog(const std::string& mapping, int& selection, std::string& newName) override;
    WorkspaceManager& GetWorkspaceManager() override;
    WorkspaceImageOpener* GetImageOpener() override { return imageOpener_; }
    ActiveImages* GetActiveImages() override;
    UsedImages* GetUsedImages() override;
    bool PumpMessages(bool wait) override;

    bool CreateTabBar();
    void OnLoadWorkspaceCommand();
    // The Save Workspace command, or quietly under the current name; whether a save started.
    bool OnSaveWorkspaceCommand(bool quiet);
    // Saves the open images (as "Last", or quietly under the current name) and closes once the
    // save has ended; false when no save could start.
    bool SaveAndClose(bool asLast);
    // Shows the workspace boxes due, one after another, unless a box or dialog is up.
    void ShowDueWorkspaceBoxes();
    // The process log's line of a close whose save of the workspace did not happen, and why.
    void LogUnsavedOnClose(const std::string& why);
    // The process log's line of a box not shown because the user has chosen to quit.
    static void LogBoxNotShown(const std::string& text, const std::string& caption);
    // A mail manager, mail enabled and a mail program found by the last look.
    bool IsMailAvailable();

    class VersionCompletion;
    // The client version check of the first logon has its answer.
    void OnVersionInfo(AsyncCommand* command);
    // The workspace list follows the version check.
    void RunWorkspaceListSteps();

    std::unique_ptr<CScalableToolBar> toolBar_;
    std::unique_ptr<WorkspaceControlWnd> tabBar_;
    WorkspaceImageOpener* imageOpener_ = nullptr;
    // Workspace manager of a frame made without the application (tests).
    std::unique_ptr<WorkspaceManager> ownWorkspaceManager_;
    QueryResultList workspaceList_;
    std::string workspaceMapping_;
    bool quietLoad_ = false;
    bool quietSave_ = false;
    bool closeAfterSave_ = false;
    // The workspace the close saves first.
    std::string closeSaveName_;
    // Boxes of the workspace commands' failures, each shown from a message of its own.
    platform::PostedQueue<std::pair<std::string, std::string>> workspaceBoxes_;
    // The boxes announced and not yet shown: they wait while another box or dialog is up.
    int workspaceBoxesDue_ = 0;
    bool workspaceListReceived_ = false;
    // The list request went with the connection: the next logon asks again.
    bool workspaceListLost_ = false;
    bool workspaceCommandsEnabled_ = true;
    // A workspace load is opening images and handling messages between them: a close waits.
    bool loadPumping_ = false;
    bool closeDuringLoad_ = false;
    platform::WPARAM closeWParam_ = 0;
    platform::LPARAM closeLParam_ = 0;
    int toolbarId_ = kInitialToolbarId;
    std::map<int, cToolbarInfo> toolbarInfo_;
    std::unique_ptr<CustomMiniDockFrame> toolBarFrame_;
    std::unique_ptr<platform::TrayIcon> trayIcon_;
    std::unique_ptr<PropertiesDialogBar> propertiesBar_;
    bool propertiesBarOn_ = false;
    const std::vector<platform::MenuItem>* menu_ = nullptr;
    bool startsWithMenu_ = true;
    std::unique_ptr<platform::MenuBar> menuBar_;
    std::unique_ptr<platform::Window> menuRow_;
    // The image area as the last layout left it: the caption bars of minimised screens follow it.
    platform::RECT imageArea_{};
    bool quitting_ = false;
    // The logon dialog's quit: the close at once saves "Last" first when it can.
    bool saveLastOnClose_ = false;
    // A logon dialog waits for the boxes up now: the plain one, or one after a refusal with its
    // status line.
    bool logonDialogWaiting_ = false;
    std::optional<std::string> waitingLogonStatus_;
    bool moveImages_ = false;
    bool sizeImages_ = false;
    bool floating_ = false;
    platform::Guarded<platform::Window> openDialog_;
    LogonFlow logon_{*this};
    // The user name and password digest of the last logon.
    std::string userName_;
    PasswordDigest digest_;
    static inline bool mailLogonDone_ = false;
    // The last look for the mail program: idle time is too frequent to search the PATH each time.
    int64_t mailProgramCheckedMs_ = INT64_MIN;
    bool mailProgramFound_ = false;
    // Completions that arrive after the frame is gone find null here.
    std::shared_ptr<MainFrame*> self_ = std::make_shared<MainFrame*>(this);
};

} // namespace TheTovrik
