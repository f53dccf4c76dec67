/*
 * Brings the workstation program up, runs its message loop and takes it down again. InitInstance
 * first settles whether another instance keeps the field, then reads the command line, builds the
 * server host, view and workspace objects and finally the main frame; Run loops until the end and
 * calls ExitInstance. Many services receive raw pointers to objects owned here, so the destructor
 * withdraws those pointers in a set order. The main frame pointer is null before start-up creates
 * it and after tear-down, and the callbacks test it for that reason.
 */
#include "app/TovrikApp.h"

#include "app/AppImageViewServices.h"
#include "app/ApplicationViewShell.h"
#include "app/BaseStatusBar.h"
#include "app/CSplashWnd.h"
#include "app/CustomMiniDockFrame.h"
#include "app/MainFrame.h"
#include "app/MainFrameMessage.h"
#include "app/PersistentWorkspace.h"
#include "app/PreferredCurrenciesText.h"
#include "app/ProgramVersion.h"
#include "app/SessionServerHost.h"
#include "app/TestControlCommands.h"
#include "app/TovrikDocTemplate.h"
#include "app/TovrikImageView.h"
#include "app/TovrikViewManager.h"
#include "app/ViewManagerImageOpener.h"
#include "app/WorkspaceManager.h"
#include "app/WorkstationConfigDlg.h"
#include "controls/GridFieldRegistration.h"
#include "controls/KQFieldControlFactory.h"
#include "dialogs/ApplDefaultsDlg.h"
#include "dialogs/DialogServices.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/ServerBankRegistry.h"
#include "lists/StringMapping.h"
#include "peers/FieldPeerRegistration.h"
#include "peers/GlobalStringMappingList.h"
#include "platform/SettingsStore.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/InstanceChannel.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/TestControl.h"
#include "platform/gui/UserLocale.h"
#include "platform/gui/WindowStacking.h"
#include "session/BaseViewManager.h"
#include "session/ImageHost.h"
#include "util/ApplicationLog.h"
#include "util/CrashReporter.h"
#include "util/HolidayCalendar.h"
#include "util/KQException.h"
#include "util/Logger.h"
#include "util/Profile.h"
#include "util/TextCase.h"
#include "util/ValueFormat.h"
#include "views/BaseView.h"

#include <cstdio>
#include <unistd.h>

namespace TheTovrik {

namespace {

constexpr const char* kServerBankSwitch = "serverBank";
constexpr const char* kOpenScreenSwitch = "openScreen";
constexpr const char* kFloatingMode = "FloatingMode";
// Given separately to connecting, probing and raising, so the start can wait for more than one
// such span.
constexpr int kInstanceTimeoutMs = 2000;

// The statusbar reaches the link of the default server through the application.
class DefaultServerLink final : public BaseStatusBar::LinkSource {
public:
    explicit DefaultServerLink(const BaseApp& app) : app_(app) {}
    StatusBarLink* GetStatusBarLink() override {
        // Looked up on each call instead of being kept, so the statusbar gets null while no host
        // is registered for the default server.
        ServerHost* host = app_.GetImageHost(BaseApp::kDefaultServer);
        return host ? host->GetStatusBarLink() : nullptr;
    }

private:
    const BaseApp& app_;
};

// BaseStatusBar is given the raw pointer, so this object has to live until the link source is set
// back to null in the destructor.
std::unique_ptr<DefaultServerLink> statusBarLink;

} // namespace

void CommandLineInfo::ParseParam(const std::string& text, bool flag, bool) {
    if (!flag) {
        // The first plain argument wins; later ones are dropped.
        if (fileName.empty())
            fileName = text;
        return;
    }
    if (EqualsIgnoringCase(text, "nologo") || EqualsIgnoringCase(text, "unregister") ||
        EqualsIgnoringCase(text, "unregserver") || EqualsIgnoringCase(text, "regserver")) {
        // These switches do nothing more here than suppress the splash screen; an unknown switch
        // changes nothing at all.
        showSplash = false;
    } else if (EqualsIgnoringCase(text, "Embedding")) {
        showSplash = false;
        // InitInstance reads this flag and runAutomated to leave the main frame unshown and to
        // hold back the notice about the settings file.
        runEmbedded = true;
    } else if (EqualsIgnoringCase(text, "Automation")) {
        showSplash = false;
        runAutomated = true;
    }
}

TovrikApp* TovrikApp::Get() {
    // Null when there is no application object or when it is of another class, so callers have to
    // test the result.
    return dynamic_cast<TovrikApp*>(BaseApp::Get());
}

TovrikApp::TovrikApp(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)), imageHost_(std::make_unique<SessionServerHost>()),
      viewServices_(std::make_unique<AppImageViewServices>()),
      imageTemplate_(std::make_unique<TovrikDocTemplate>([] { return std::make_unique<TovrikImageView>(); })) {
    // Installed already in the constructor, ahead of InitInstance; viewServices_ keeps ownership,
    // and the destructor uninstalls the pointer before the member dies.
    ImageViewServices::Install(viewServices_.get());
}

TovrikApp::~TovrikApp() {
    // The idle handler goes first, as it would otherwise reach into the frame and views while they
    // are being taken apart.
    platform::GuiApplication::SetIdleHandler(nullptr);
    // The image views leave the session's registry while it still exists.
    imageTemplate_.reset();
    KQ_MsgBox::SetHost(nullptr);
    CSplashWnd::HideSplashScreen();
    // The modal loop holds a raw pointer to the frame, so it is cleared before the frame is
    // destroyed.
    platform::ModalLoop::SetMainWindow(nullptr);
    mainFrame_.reset();
    workspaceManager_.reset();
    WorkstationConfigDlg::SetWorkspaceSaver(nullptr);
    if (statusBarLink) {
        // The source is withdrawn before the object behind it is deleted; the other order would
        // leave the statusbar with a dangling pointer. Nothing is installed when InitInstance
        // stopped early, hence the test.
        BaseStatusBar::SetLinkSource(nullptr);
        statusBarLink.reset();
    }
    ImageViewServices::Install(nullptr);
}

void TovrikApp::OpenRequestedScreen() {
    if (!openScreen_)
        return;
    // Copied out because the reset destroys the stored value. Clearing it before the attempt makes
    // the request good for one try, even if opening fails or this method is entered again
    // meanwhile.
    const ScreenRequest screen = *openScreen_;
    openScreen_.reset();
    // Through the view manager, like the start-up images: the screen joins the current tab.
    BaseViewManager* manager = GetViewManager(kDefaultServer);
    // A missing view manager and a refused screen end alike, in the message box below.
    if (manager && manager->OpenImageWithValues(screen.screenId, screen.version, StringMapping(), true))
        return;
    char text[96];
    std::snprintf(text, sizeof text, "Failed to Create Application. sid: %d, version: %d", screen.screenId,
                  screen.version);
    platform::MessageBox(mainFrame_.get(), text, "Startup Error", platform::MB_OK);
}

// Call this before InitInstance, which passes the raw pointer of imageHost_ to AddImageHost; a
// later replacement would destroy the host that pointer names.
void TovrikApp::SetServerHost(std::unique_ptr<ServerHost> host) {
    imageHost_ = std::move(host);
}

// What builds fields from layouts, gives control fields their windows, lets dialogs and popup
// editors run and frees what undelivered messages carry. Once per process: the services are
// process-wide.
void TovrikApp::InstallFieldAndDialogServices() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Static because SetControlFactory receives its address, which has to stay valid beyond this
    // call.
    static KQFieldControlFactory controls;
    FieldPeerRegistration::RegisterAll();
    RegisterGridField();
    SetControlFactory(&controls);
    InstallDialogServices();
}

void TovrikApp::TakeDateOrderFromUserLocale() {
    ValueFormat::SetMonthFirst(!platform::UserLocaleIsMetric().value_or(false));
}

MainWindow* TovrikApp::GetMainWindow() const {
    return mainFrame_.get();
}

bool TovrikApp::InitInstance() {
    InstallSehTranslator();
    InstallFieldAndDialogServices();
    bool result = true;
    SetRegistryKey(kDefaultRegistryKey, kApplicationName);
    // The check comes before this process listens under the same name, so the peer it finds is a
    // different process.
    if (CheckOtherInstance()) {
        secondInstanceDeclined_ = true;
        result = false;
    } else {
        // From here on probe and raise requests can be served although the frame does not exist
        // yet; the handlers test for that.
        ListenForOtherInstances();
        ListenForTestControl();
        CommandLineInfo info;
        // Has to precede the splash screen, since the switches decide whether it is shown, and
        // also the use of the embedded and automated flags further down.
        ParseCommandLine(info);
        CSplashWnd::EnableSplashScreen(info.showSplash);
        CSplashWnd::RegisterDialogPicture();

        GlobalStringMappingList::LoadIntoRegistry();

        floatingMode_ = ReadFloatingMode();
        SetSingleServer(true);
        // The host stays owned by imageHost_; ClearImageHosts in ExitInstance drops the
        // registration.
        AddImageHost(kDefaultServer, imageHost_.get());
        // The next objects build on one another: the view manager takes the shell by reference and
        // the image opener takes the view manager, so this order cannot be changed.
        viewShell_ = std::make_unique<ApplicationViewShell>();
        viewShell_->AddTemplate(*imageTemplate_);
        viewManager_ = std::make_unique<TovrikViewManager>(*viewShell_);
        AddViewManager(kDefaultServer, viewManager_.get());
        imageOpener_ = std::make_unique<ViewManagerImageOpener>(*viewManager_);
        WorkstationConfigDlg::SetWorkspaceSaver(
            [](const std::string& name) { PersistentWorkspace::SaveAs(name.c_str()); });
        TovrikImageView::InstallColorServices();
        statusBarLink = std::make_unique<DefaultServerLink>(*this);
        BaseStatusBar::SetLinkSource(statusBarLink.get());
        workspaceManager_ = std::make_unique<WorkspaceManager>();
        // A host may have no images; the workspace manager is then left without an active image
        // list.
        if (ImageHost* images = imageHost_->GetImages())
            workspaceManager_->SetActiveImages(&images->GetActiveImages());

        mainFrame_ = std::make_unique<MainFrame>();
        if (!info.runEmbedded && !info.runAutomated)
            mainFrame_->StartWithoutMenu();
        if (!mainFrame_->LoadFrame(MainFrame::kMainFrameResource)) {
            // With the pointer null again, everything that tests mainFrame_ sees that there is no
            // frame, rather than one that failed to load.
            mainFrame_.reset();
            return false;
        }
        mainFrame_->SetImageOpener(imageOpener_.get());
        // Set only after the frame has loaded, so a failed start leaves neither message boxes nor
        // modal loops pointing at a discarded window.
        KQ_MsgBox::SetHost(this);
        platform::ModalLoop::SetMainWindow(mainFrame_.get());
        // The handler captures nothing and asks for the application on each call, so it does
        // nothing when there is none.
        platform::GuiApplication::SetIdleHandler([] {
            if (TovrikApp* app = Get())
                app->OnIdle();
        });
        if (!info.runEmbedded && !info.runAutomated) {
            mainFrame_->SetMenu(nullptr);
            // Floating mode hands the showing of windows to EnterFloatingMode; otherwise the frame
            // is shown, maximized and painted at once.
            if (floatingMode_) {
                mainFrame_->EnterFloatingMode();
            } else {
                mainFrame_->ShowWindow(true);
                platform::ShowMaximized(*mainFrame_);
                mainFrame_->UpdateWindow();
            }
        }
        LoadPreferredCurrencies();
        HolidayCalendar::LoadCalendarResources();
        ApplDefaultsDlg::LoadDefaultsText();
        // A damaged settings file met while starting is told once, in a box that waits for nobody:
        // a modal one here would run the whole session inside its loop, out of reach of the quit.
        // The log has it in any case.
        const std::string notice = platform::SettingsStore::Instance().TakeUserNotice();
        if (!notice.empty() && !info.runEmbedded && !info.runAutomated)
            platform::ShowNotice(notice, kApplicationName);
    }
    // A declined second instance gets here as well. Failure to open the log is reported but does
    // not change the result.
    if (!InstallApplicationLog())
        LogMessage(LogId::Information, __FILE_NAME__, __LINE__, "The application log cannot be opened");
    return result;
}

bool TovrikApp::HasOpenPopupWidget() const {
    return TovrikImageView::IsAnyPopupEditorOpen();
}

void TovrikApp::OnIdle() {
    if (mainFrame_)
        mainFrame_->UpdateCommandStates();
    // The chain of null tests covers a missing frame, no active child frame and an active view
    // that is not a BaseView; in those cases the properties bar is left alone.
    platform::FrameWnd* frame = mainFrame_ ? mainFrame_->GetActiveFrame() : nullptr;
    if (auto* view = frame ? dynamic_cast<BaseView*>(frame->GetActiveView()) : nullptr)
        view->RefreshPropertiesBar();
}

int TovrikApp::Run() {
    int code = platform::GuiApplication::Run();
    // An exception that left an event handler is kept by the loop and collected here, after the
    // loop has ended. The user is told, the code becomes 1, and the normal shut-down below still
    // runs.
    if (std::exception_ptr escaped = platform::GuiApplication::TakeEscapedException()) {
        if (IsLogCategoryEnabled(kUnhandledCategory))
            LogMessage(kUnhandledCategory, __FILE_NAME__, __LINE__, DescribeUnhandled(escaped));
        platform::MessageBox(mainFrame_.get(), kFatalText, kApplicationName, platform::MB_OK);
        code = 1;
    }
    const int exitCode = ExitInstance();
    // A failure code from the loop takes precedence: after an escaped exception code is 1 and
    // exitCode 0, and the process reports 1.
    return code != 0 ? code : exitCode;
}

int TovrikApp::ExitInstance() {
    // A frame exists only if start-up got past LoadFrame and on to LoadPreferredCurrencies;
    // without that, saving would write currencies that were never loaded.
    if (mainFrame_)
        SavePreferredCurrencies();
    ClearImageHosts();
    return 0;
}

std::string TovrikApp::DescribeUnhandled(const std::exception_ptr& escaped) {
    const std::string prefix = "Unhandled exception ";
    try {
        // Rethrowing is the way to get the type back from an exception_ptr. A
        // std::runtime_error("bad") gives "Unhandled exception bad"; a type not named below gives
        // the bare prefix. The pointer must not be null.
        std::rethrow_exception(escaped);
    } catch (const std::exception& e) {
        return prefix + e.what();
    } catch (const KQException& e) {
        return prefix + "ZolkApp::PumpMessage() : " + FormatCaughtException(e);
    } catch (...) {
        return prefix;
    }
}

void TovrikApp::ParseCommandLine(CommandLineInfo& info) {
    const size_t count = arguments_.size();
    for (size_t i = 1; i < count; ++i) {
        std::string text = arguments_[i];
        const bool flag = !text.empty() && (text[0] == '-' || text[0] == '/');
        // One mark is removed: "-openScreen" and "/openScreen" both become "openScreen", while
        // "--openScreen" keeps a dash and matches no switch.
        if (flag)
            text.erase(0, 1);
        const bool last = i + 1 == count;
        if (flag && EqualsIgnoringCase(text, kOpenScreenSwitch)) {
            if (last)
                break;
            // Advancing i consumes the value, so it is not taken for a file name in the next
            // round. A value that does not parse leaves openScreen_ empty, even if an earlier
            // switch had filled it.
            openScreen_ = ScreenRequest::Parse(arguments_[++i]);
            if (!openScreen_)
                LogMessage(LogId::Information, __FILE_NAME__, __LINE__,
                           "The screen to open is not SID:VERSION: " + arguments_[i]);
            continue;
        }
        if (!EqualsIgnoringCase(text, kServerBankSwitch)) {
            info.ParseParam(text, flag, last);
            continue;
        }
        // A switch with no name after it selects nothing.
        if (last)
            break;
        const std::string& wanted = arguments_[++i];
        const size_t banks = ServerBankRegistry::EnumerateBanks().size();
        // The position in the list is the bank number, and the first match wins. Case is ignored
        // in the comparison, and the name is kept as the profile call returned it. Without a match
        // the selection stays as it was, at first bank 0 with an empty name.
        for (size_t n = 0; n < banks; ++n) {
            const int bank = static_cast<int>(n);
            const std::string name =
                GetProfileString(ServerBankRegistry::BankSection(bank), ServerBankRegistry::kName, wanted);
            if (EqualsIgnoringCase(name, wanted)) {
                selectedServerBank_ = bank;
                selectedServerBankName_ = name;
                break;
            }
        }
    }
}

// True only when a peer answers normally and the user declines a second instance; the peer is then
// raised. With no peer, no answer, a peer that is quitting, or the user's consent, this instance
// starts.
bool TovrikApp::CheckOtherInstance() {
    platform::InstanceClient other;
    if (!other.Connect(instanceName_, static_cast<uint32_t>(::getuid()), kInstanceTimeoutMs))
        return false;
    const platform::InstanceClient::ProbeAnswer answer = other.Probe(kInstanceTimeoutMs);
    if (answer == platform::InstanceClient::ProbeAnswer::Quitting) {
        platform::MessageBox(nullptr,
                             "TovrikWorkstation is already running in a bad state.\n  Terminating it!",
                             "TheTovrik", platform::MB_OK);
        // The peer is ended only after the box is closed, and this start then goes on in its
        // place.
        other.TerminatePeer();
        return false;
    }
    if (answer == platform::InstanceClient::ProbeAnswer::NoAnswer)
        return false;
    if (platform::MessageBox(nullptr, "TovrikWorkstation is already running.  Run more than one?",
                             kApplicationName, platform::MB_YESNO) == platform::IDYES)
        return false;
    other.Raise(kInstanceTimeoutMs);
    return true;
}

void TovrikApp::ListenForTestControl() {
    const std::string path = platform::TestControlServer::RequestedPath();
    if (path.empty())
        return;
    testControl_ = std::make_unique<platform::TestControlServer>();
    // The commands are added before listening starts, so the first client already finds them.
    AddProgramTestCommands(*testControl_, *this);
    if (!testControl_->Listen(path, static_cast<uint32_t>(::getuid()))) {
        LogMessage(LogId::Information, __FILE_NAME__, __LINE__, "The test control socket cannot be opened");
        // Start-up goes on without test control.
        testControl_.reset();
    }
}

void TovrikApp::ListenForOtherInstances() {
    instanceServer_ = std::make_unique<platform::InstanceServer>();
    platform::InstanceServer::Handlers handlers;
    handlers.probe = [this] {
        // Answers false while there is no frame, which covers early start-up and tear-down, and
        // also when the frame returns zero for the probe message.
        return mainFrame_ && mainFrame_->SendMessage(MainFrameMessage::InstanceProbe) != 0;
    };
    handlers.raise = [this] {
        // In floating mode the toolbar's frame is brought up instead of the main frame, provided
        // it exists.
        if (mainFrame_ && !mainFrame_->IsFloating())
            platform::BringWindowToTop(*mainFrame_);
        else if (mainFrame_ && mainFrame_->GetToolBarFrame())
            platform::BringWindowToTop(*mainFrame_->GetToolBarFrame());
    };
    // A later instance started while another one still listens does not listen itself.
    if (!instanceServer_->Listen(instanceName_, std::move(handlers), static_cast<uint32_t>(::getuid())))
        instanceServer_.reset();
}

bool TovrikApp::ReadFloatingMode() {
    const std::string section;
    std::vector<uint8_t> ignored;
    // The bytes are thrown away; the read just tells whether the setting is there. If it reports
    // nothing, 0 is written as the starting value.
    if (!TheTovrik::GetProfileBinary(section, kFloatingMode, ignored))
        WriteProfileInt(section, kFloatingMode, 0);
    // Just the value 1 switches floating mode on; a stored 2 counts as off.
    return TheTovrik::GetProfileInt(section, kFloatingMode, 0) == 1;
}

void TovrikApp::CloseSplashIfShown() {
    CSplashWnd::CloseIfShown();
}

BaseFrame* TovrikApp::GetMainFrame() {
    return mainFrame_.get();
}

bool TovrikApp::IsServerConnected() const {
    ServerHost* host = GetImageHost(kDefaultServer);
    // No registered host counts as not connected.
    return host && host->IsConnected();
}

} // namespace TheTovrik
