#pragma once

#include "app/BaseApp.h"
#include "app/ScreenOpener.h"
#include "dialogs/MsgBoxHost.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TheTovrik {

class AppImageViewServices;
class ApplicationViewShell;
class MainFrame;
class ServerHost;
class WorkspaceManager;
class TovrikDocTemplate;
class TovrikViewManager;
class WorkspaceImageOpener;

namespace platform {
class InstanceServer;
class TestControlServer;
}

// The framework's standard switches of the command line.
struct CommandLineInfo {
    bool showSplash = true;
    bool runEmbedded = false;
    bool runAutomated = false;
    // The first argument that is not a switch.
    std::string fileName;

    // One argument, its switch mark removed; last when it is the last argument.
    void ParseParam(const std::string& text, bool flag, bool last);
};

// The application object: start-up, the guarded message loop and shut-down, the single-instance
// rule, the command line and the program's per-server objects. GUI thread only.
class TovrikApp : public BaseApp, public MsgBoxHost {
public:
    // The socket name the instances of one user meet under.
    static constexpr const char* kInstanceName = "TovrikWorkstation.instance";
    static constexpr const char* kFatalText =
        "Application has generated errors and will be closed.\nYou will need to restart the program.\n"
        "Please restart the program or contact administrator.";
    // The log category of an exception that escaped an event handler.
    static constexpr uint32_t kUnhandledCategory = 14;

    static TovrikApp* Get();
    // Dates take the order of the user's locale: day first in metric countries, month first in the
    // US and without a locale. Once, before anything is logged: every log line begins with a date.
    static void TakeDateOrderFromUserLocale();

    // The process's argument vector, the program first.
    explicit TovrikApp(std::vector<std::string> arguments);
    ~TovrikApp() override;

    // False ends the process at once.
    bool InitInstance();
    // The message loop until the main frame ends it or an exception escapes a handler; then
    // ExitInstance. Returns the exit code.
    int Run();
    // The idle time of the loop: the active view brings the properties bar up to date.
    void OnIdle();
    int ExitInstance();

    void ParseCommandLine(CommandLineInfo& info);
    // True when this instance must not start.
    bool CheckOtherInstance();
    static bool ReadFloatingMode();
    bool IsFloatingMode() const override { return floatingMode_; }
    // Whether an image view has a popup value editor open.
    bool HasOpenPopupWidget() const;
    bool IsServerConnected() const override;
    // InitInstance ended because the user kept to the running instance.
    bool WasSecondInstanceDeclined() const { return secondInstanceDeclined_; }

    // The screen the command line names (-openScreen SID:VERSION) opens, once, with the start-up
    // images after the first logon's workspace load.
    void OpenRequestedScreen();
    const std::optional<ScreenRequest>& GetScreenToOpen() const { return openScreen_; }
    TovrikDocTemplate& GetImageTemplate() { return *imageTemplate_; }

    int GetSelectedServerBank() const override { return selectedServerBank_; }
    const std::string& GetSelectedServerBankName() const override { return selectedServerBankName_; }
    MainFrame* GetFrame() const { return mainFrame_.get(); }
    MainWindow* GetMainWindow() const override;
    // Null before InitInstance made it.
    WorkspaceManager* GetWorkspaceManager() const override { return workspaceManager_.get(); }
    // The view manager of the application's server and the shell that makes its views.
    TovrikViewManager* GetTovrikViewManager() const { return viewManager_.get(); }
    ApplicationViewShell* GetViewShell() const { return viewShell_.get(); }

    void CloseSplashIfShown() override;
    BaseFrame* GetMainFrame() override;

    // The text logged for an exception that escaped an event handler.
    static std::string DescribeUnhandled(const std::exception_ptr& escaped);

    // Tests meet under a name of their own.
    void SetInstanceName(std::string name) { instanceName_ = std::move(name); }
    // Tests give the host the frame's session comes from; by default the program's own.
    void SetServerHost(std::unique_ptr<ServerHost> host);

private:
    static void InstallFieldAndDialogServices();
    void ListenForOtherInstances();
    // Test builds: the line end-to-end tests drive the program through, when the environment names it.
    void ListenForTestControl();

    std::vector<std::string> arguments_;
    std::string instanceName_ = kInstanceName;
    std::unique_ptr<ServerHost> imageHost_;
    std::unique_ptr<WorkspaceManager> workspaceManager_;
    std::unique_ptr<AppImageViewServices> viewServices_;
    std::unique_ptr<TovrikDocTemplate> imageTemplate_;
    std::unique_ptr<ApplicationViewShell> viewShell_;
    std::unique_ptr<TovrikViewManager> viewManager_;
    std::unique_ptr<WorkspaceImageOpener> imageOpener_;
    std::optional<ScreenRequest> openScreen_;
    std::unique_ptr<MainFrame> mainFrame_;
    std::unique_ptr<platform::InstanceServer> instanceServer_;
    std::unique_ptr<platform::TestControlServer> testControl_;
    int selectedServerBank_ = 0;
    std::string selectedServerBankName_;
    bool floatingMode_ = false;
    bool secondInstanceDeclined_ = false;
};

} // namespace TheTovrik
