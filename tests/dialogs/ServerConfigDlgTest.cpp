#include "dialogs/ServerConfigDlg.h"
#include "controls/KQFieldControlFactory.h"
#include "dialogs/DialogServices.h"
#include "fields/ControlFactory.h"
#include "../common/GuiTestApplication.h"
#include "../common/ReferencePicture.h"

#include "DialogPicture.h"
#include "ServerBankTestFolder.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/ServerBankRegistry.h"
#include "session/ServerConnection.h"
#include "session/TunnelSettings.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace TheTovrik {
namespace {


class ServerConfigDlgEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ::TheTovrik::testing::StartTestGuiApplication(); }
};

[[maybe_unused]] ::testing::Environment* const serverConfigDlgEnvironment =
    ::testing::AddGlobalTestEnvironment(new ServerConfigDlgEnvironment());

const std::string kConfigApp = "\n[Software\\TheTOVRIK\\MorvelantDesktop]\n";

std::string ConfigBank(int n) {
    return "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank" + std::to_string(n) + "]\n";
}

std::string ConfigServer(int bank, int n) {
    return "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank" + std::to_string(bank) + "\\Server" +
           std::to_string(n) + "]\n";
}

class ServerConfigDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // What the program installs at start-up: popup editors and the controls of control fields.
        InstallDialogServices();
        static KQFieldControlFactory controls;
        SetControlFactory(&controls);
        platform::SetDesktopRectForTesting(&screen_);
        settings_.WriteUser(kConfigApp + "\"LogonName\"=\"root\"\n" + ConfigBank(0) + "\"Name\"=\"London\"\n" +
                            "\"LogonName\"=\"ldn\"\n" + ConfigServer(0, 0) + "\"Name\"=\"a\"\n\"Port\"=\"8201\"\n" +
                            ConfigServer(0, 1) + "\"Name\"=\"b\"\n\"Port\"=\"8202\"\n\"Retry\"=\"3\"\n" + ConfigServer(0, 2) +
                            "\"Name\"=\"c\"\n\"Port\"=\"8203\"\n" + ConfigBank(1) + "\"Name\"=\"Tokyo\"\n");
    }
    void TearDown() override {
        SetControlFactory(nullptr);
        platform::SetDesktopRectForTesting(nullptr);
    }

    static BaseField& F(const ServerConfigDlg& dialog, int32_t id) {
        BaseField* field = dialog.GetFieldList()->FindField(id);
        EXPECT_NE(field, nullptr) << id;
        return *field;
    }
    static std::string Text(const ServerConfigDlg& dialog, int32_t id) {
        const char* text = F(dialog, id).GetStringValue();
        return text ? text : "";
    }
    static void Enter(ServerConfigDlg& dialog, int32_t id, const char* text) {
        F(dialog, id).SetStringValue(text);
        F(dialog, id).ClearState();
        dialog.OnFieldEvent(&F(dialog, id));
    }

    // Runs the dialog with the script playing the user.
    static void ModalLoopScript(const std::function<void(ServerConfigDlg&)>& script) {
        platform::ModalLoop::SetScript([&](platform::Window& window) {
            auto* dialog = dynamic_cast<ServerConfigDlg*>(&window);
            ASSERT_NE(dialog, nullptr);
            script(*dialog);
        });
        ServerConfigDlg dialog(nullptr, nullptr);
        dialog.DoModal();
        platform::ModalLoop::SetScript(nullptr);
    }

    testing::ServerBankTestFolder settings_;
    platform::RECT screen_{0, 0, 1280, 1024};
};

TEST_F(ServerConfigDlgTest, TheSelectedBankIsLoadedWithItsServers) {
    ServerConfigDlg dialog(nullptr, nullptr);
    EXPECT_EQ(dialog.GetBankListText(), "London|Tokyo");
    EXPECT_EQ(Text(dialog, ServerConfigLayout::kUserName), "ldn");
    EXPECT_EQ(Text(dialog, ServerConfigLayout::kServerNames + 1), "b");
    EXPECT_EQ(F(dialog, ServerConfigLayout::kServerPorts + 1).GetIntValue(), 8202);
    EXPECT_EQ(F(dialog, ServerConfigLayout::kServerRetries + 1).GetIntValue(), 3);
    EXPECT_EQ(F(dialog, ServerConfigLayout::kServerRetries + 0).GetIntValue(), 1);
    EXPECT_EQ(F(dialog, ServerConfigLayout::kServerPorts + 3).GetState(), BaseField::kStateBlank);
    EXPECT_FALSE(F(dialog, ServerConfigLayout::kChangePassword).IsEnabled());
    EXPECT_FALSE(F(dialog, ServerConfigLayout::kTunnelUrl).IsEnabled());

    // Another bank marks the settings changed; its empty user name takes the application's.
    auto& selector = dynamic_cast<ListField&>(F(dialog, ServerConfigLayout::kBankSelector));
    selector.SelectIndex(1);
    dialog.OnFieldEvent(&selector);
    EXPECT_TRUE(dialog.IsSettingsChanged());
    EXPECT_EQ(Text(dialog, ServerConfigLayout::kUserName), "root");
    EXPECT_EQ(Text(dialog, ServerConfigLayout::kServerNames), "");
}

// The session writes back the retry count it used for a server without one, and the dialog then
// shows that stored count.
TEST_F(ServerConfigDlgTest, ARetryTheSessionWroteBackIsShownAsStored) {
    {
        ServerConnection session(nullptr, nullptr);
        ASSERT_TRUE(session.ReadServerConfig(-1, 0));
    }
    ServerConfigDlg dialog(nullptr, nullptr);
    EXPECT_EQ(F(dialog, ServerConfigLayout::kServerRetries + 0).GetIntValue(), 0);
    EXPECT_EQ(F(dialog, ServerConfigLayout::kServerRetries + 1).GetIntValue(), 3);
    EXPECT_EQ(F(dialog, ServerConfigLayout::kServerRetries + 2).GetIntValue(), 0);
}

// A bank of the user's without its first server: the session connects to the default server and
// writes it back, and the dialog then shows the server the session uses.
TEST_F(ServerConfigDlgTest, TheFirstServerTheSessionReadForABankWithoutOneIsShown) {
    {
        ServerConnection session(nullptr, nullptr);
        ASSERT_TRUE(session.ReadServerConfig(-1, 1));
    }
    ServerConfigDlg dialog(nullptr, nullptr);
    auto& selector = dynamic_cast<ListField&>(F(dialog, ServerConfigLayout::kBankSelector));
    selector.SelectIndex(1);
    dialog.OnFieldEvent(&selector);
    EXPECT_EQ(Text(dialog, ServerConfigLayout::kServerNames + 0), "SS1");
    EXPECT_EQ(F(dialog, ServerConfigLayout::kServerPorts + 0).GetIntValue(), 8200);
    EXPECT_EQ(F(dialog, ServerConfigLayout::kServerRetries + 0).GetIntValue(), 0);
    EXPECT_EQ(Text(dialog, ServerConfigLayout::kServerNames + 1), "");
}

TEST_F(ServerConfigDlgTest, TheServerListCompactsRowsAndGivesNamedRowsTheDefaultPort) {
    ServerConfigDlg dialog(nullptr, nullptr);
    Enter(dialog, ServerConfigLayout::kServerNames + 0, "");
    Enter(dialog, ServerConfigLayout::kServerNames + 5, "e");
    dialog.OnFieldEvent(&F(dialog, ServerConfigLayout::kServerList));
    EXPECT_TRUE(F(dialog, ServerConfigLayout::kServerNames).IsVisible());
    EXPECT_EQ(Text(dialog, ServerConfigLayout::kServerNames + 0), "b");
    EXPECT_EQ(Text(dialog, ServerConfigLayout::kServerNames + 1), "c");
    EXPECT_EQ(Text(dialog, ServerConfigLayout::kServerNames + 2), "e");
    EXPECT_EQ(F(dialog, ServerConfigLayout::kServerPorts + 2).GetIntValue(), 8200);
    EXPECT_EQ(F(dialog, ServerConfigLayout::kServerRetries + 2).GetIntValue(), 1);
    EXPECT_EQ(F(dialog, ServerConfigLayout::kServerPorts + 3).GetState(), BaseField::kStateBlank);

    dialog.OnFieldEvent(&F(dialog, ServerConfigLayout::kApply));
    ServerBank bank;
    ASSERT_TRUE(ServerBankRegistry::ReadBank(0, bank));
    ASSERT_EQ(bank.Servers.size(), 3u);
    EXPECT_EQ(bank.Servers[0].Name, "b");
    EXPECT_EQ(bank.Servers[0].Port, 8202);
    EXPECT_EQ(bank.Servers[0].Retry, 3);
    EXPECT_EQ(bank.Servers[2].Name, "e");
    EXPECT_EQ(bank.Servers[2].Port, 8200);
}

TEST_F(ServerConfigDlgTest, PasswordsBecomeSecretsAndBarsAtOnce) {
    ServerConfigDlg dialog(nullptr, nullptr);
    dialog.SetLogonMode();
    EXPECT_FALSE(F(dialog, ServerConfigLayout::kApply).IsVisible());
    EXPECT_EQ(F(dialog, ServerConfigLayout::kApplyAndReconnect).GetTitle(), "%OK");
    // Only the password: editing it marks the user name changed too, so the digest is stored.
    Enter(dialog, ServerConfigLayout::kPassword, "s3cret!");
    EXPECT_EQ(Text(dialog, ServerConfigLayout::kPassword), "|||||||");
    F(dialog, ServerConfigLayout::kHttpTunnel).SetIntValue(1);
    dialog.OnFieldEvent(&F(dialog, ServerConfigLayout::kHttpTunnel));
    EXPECT_TRUE(F(dialog, ServerConfigLayout::kProxyPassword).IsEnabled());
    Enter(dialog, ServerConfigLayout::kProxyServer, "proxy.local");
    Enter(dialog, ServerConfigLayout::kProxyPassword, "proxypass");
    int result = 0;
    platform::ModalLoop::SetScript([&](platform::Window&) {
        dialog.OnFieldEvent(&F(dialog, ServerConfigLayout::kApplyAndReconnect));
        result = dialog.GetResult();
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    platform::ModalLoop::SetScript(nullptr);
    EXPECT_EQ(result, 1);

    std::string typed = "s3cret!";
    EXPECT_EQ(ServerBankRegistry::ReadPasswordDigest(0), PasswordDigest(typed, 0));
    EXPECT_EQ(TunnelSettings::Read().ProxyPassword, "proxypass");
    EXPECT_EQ(TunnelSettings::Read().ProxyServerName, "proxy.local");
    const std::string text = settings_.UserText();
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(text.find("proxypass"), std::string::npos);
    EXPECT_EQ(text.find("LogonPassword"), std::string::npos);
    EXPECT_NE(text.find("\"Use HTTP Tunnel\"=dword:00000001"), std::string::npos);
}

TEST_F(ServerConfigDlgTest, TheDialogIsPaintedAsDesigned) {
    ServerConfigDlg dialog(nullptr, nullptr);
    EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(
        *::TheTovrik::testing::PaintedDialog(dialog, 446, 325), "gui/connection-settings-dialog.png"));
}

TEST_F(ServerConfigDlgTest, TheTunnelFieldsLookDisabledWhileTheTunnelIsOffAndEnabledWhileItIsOn) {
    ServerConfigDlg dialog(nullptr, nullptr);
    for (const auto& [on, picture] : {std::pair{1, "gui/connection-settings-tunnel-on.png"},
                                      std::pair{0, "gui/connection-settings-dialog.png"}}) {
        F(dialog, ServerConfigLayout::kHttpTunnel).SetIntValue(on);
        dialog.OnFieldEvent(&F(dialog, ServerConfigLayout::kHttpTunnel));
        EXPECT_EQ(F(dialog, ServerConfigLayout::kTunnelUrl).IsEnabled(), on == 1);
        EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(
            *::TheTovrik::testing::PaintedDialog(dialog, 446, 325), picture))
            << picture;
    }
}

platform::POINT CentreOf(const BaseField& field) {
    const platform::RECT& r = field.GetRect();
    return platform::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Clicks the field, types into the editor it opens and takes the text with Enter.
void TypeInto(ServerConfigDlg& dialog, int32_t id, const std::string& text) {
    platform::ScriptedInput::Click(dialog, CentreOf(*dialog.GetFieldList()->FindField(id)));
    platform::Window* editor = dialog.GetFieldList()->GetActiveWidget();
    ASSERT_NE(editor, nullptr) << "no editor on field " << id;
    platform::ScriptedInput::TypeText(*editor, text);
    platform::ScriptedInput::PressKey(*editor, platform::VK_RETURN);
}

// The dialog as the user sees it, its controls included.
std::unique_ptr<platform::Bitmap> Shown(ServerConfigDlg& dialog) {
    const platform::RECT client = dialog.GetClientRect();
    auto picture = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    EXPECT_TRUE(dialog.PrintWindow(*picture));
    return picture;
}

TEST_F(ServerConfigDlgTest, TheServerRowsOpenInsideTheDialogAndAreEditedByClicksAndKeys) {
    int rowsBottom = 0;
    platform::RECT client{};
    ModalLoopScript([&](ServerConfigDlg& dialog) {
        EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(*Shown(dialog), "gui/connection-settings-open.png"));
        platform::ScriptedInput::Click(dialog, CentreOf(F(dialog, ServerConfigLayout::kServerList)));
        ASSERT_TRUE(dialog.IsServerListShown());
        client = dialog.GetClientRect();
        const BaseField& last = F(dialog, ServerConfigLayout::kServerRetries + ServerConfigLayout::kRows - 1);
        rowsBottom = dialog.GetFieldList()->ScaleToDevice(platform::SIZE{0, last.GetTop() + last.GetHeight()}).cy;
        // A name and a port typed into the first free row; the list button again gives it one retry.
        TypeInto(dialog, ServerConfigLayout::kServerNames + 3, "d");
        TypeInto(dialog, ServerConfigLayout::kServerPorts + 3, "8204");
        EXPECT_EQ(Text(dialog, ServerConfigLayout::kServerNames + 3), "d");
        platform::ScriptedInput::Click(dialog, CentreOf(F(dialog, ServerConfigLayout::kServerList)));
        platform::ScriptedInput::Click(dialog, CentreOf(F(dialog, ServerConfigLayout::kServerList)));
        EXPECT_EQ(F(dialog, ServerConfigLayout::kServerRetries + 3).GetIntValue(), 1);
        EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(*Shown(dialog), "gui/connection-settings-servers.png"));
        platform::ScriptedInput::Click(dialog, CentreOf(F(dialog, ServerConfigLayout::kApply)));
        dialog.EndDialog(platform::IDCANCEL);
    });
    EXPECT_LE(rowsBottom, client.bottom);
    ServerBank bank;
    ASSERT_TRUE(ServerBankRegistry::ReadBank(0, bank));
    ASSERT_EQ(bank.Servers.size(), 4u);
    EXPECT_EQ(bank.Servers[3].Name, "d");
    EXPECT_EQ(bank.Servers[3].Port, 8204);
    EXPECT_EQ(bank.Servers[3].Retry, 1);
}

// The check box is a control of its own; Escape pressed while it has the keyboard still
// cancels the dialog and stores nothing.
TEST_F(ServerConfigDlgTest, EscapeWhileTheCheckBoxHasTheKeyboardCancelsTheDialog) {
    bool endedByEscape = false;
    ModalLoopScript([&](ServerConfigDlg& dialog) {
        platform::Window* box = F(dialog, ServerConfigLayout::kReviveImages).GetControlWindow();
        ASSERT_NE(box, nullptr);
        box->SetFocus();
        platform::ScriptedInput::PressKey(dialog, platform::VK_ESCAPE);
        endedByEscape = dialog.IsEnded() && dialog.GetResult() == platform::IDCANCEL;
    });
    EXPECT_TRUE(endedByEscape);
}

// Tab reaches the check box as every other field and leaves it again; while it has the keyboard it
// shows so, as a marked field shows its mark.
TEST_F(ServerConfigDlgTest, TabTakesTheKeyboardOntoTheCheckBoxVisiblyAndOnAgain) {
    ModalLoopScript([&](ServerConfigDlg& dialog) {
        // Activated as a window manager does it.
        platform::GuiApplication::ProcessPendingMessages();
        FieldList& list = *dialog.GetFieldList();
        BaseField& revive = F(dialog, ServerConfigLayout::kReviveImages);
        platform::Window* box = revive.GetControlWindow();
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < list.GetFieldCount() && list.GetFocusField() != &revive; ++i)
            platform::ScriptedInput::PressKey(dialog, platform::VK_TAB);
        ASSERT_EQ(list.GetFocusField(), &revive) << "Tab never reached the check box";
        EXPECT_EQ(platform::Window::GetFocus(), box);
        const platform::RECT client = box->GetClientRect();
        auto shown = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
        ASSERT_TRUE(box->PrintWindow(*shown));
        EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(
            *shown, "gui/connection-settings-check-box-tabbed.png"));
        platform::ScriptedInput::PressKey(dialog, platform::VK_TAB);
        EXPECT_EQ(list.GetFocusField(), &F(dialog, ServerConfigLayout::kBankSelector));
        EXPECT_EQ(platform::Window::GetFocus(), &dialog) << "the keys of a painted field go to the dialog";
        dialog.EndDialog(platform::IDCANCEL);
    });
}

TEST_F(ServerConfigDlgTest, CreateNewSystemTakesATypedNameAndChoosesTheNewSystem) {
    ModalLoopScript([&](ServerConfigDlg& dialog) {
        platform::ScriptedInput::Click(dialog, CentreOf(F(dialog, ServerConfigLayout::kCreateBank)));
        platform::Window* editor = dialog.GetFieldList()->GetActiveWidget();
        ASSERT_NE(editor, nullptr) << "no keyboard for the name";
        platform::ScriptedInput::TypeText(*editor, "Paris");
        platform::ScriptedInput::PressKey(*editor, platform::VK_RETURN);
        EXPECT_EQ(dialog.GetBankListText(), "London|Tokyo|Paris");
        EXPECT_EQ(dialog.GetSelectedBank(), 2);
        EXPECT_TRUE(dialog.IsSettingsChanged());
        dialog.EndDialog(platform::IDCANCEL);
    });
    EXPECT_EQ(ServerBankRegistry::EnumerateBanks(), (std::vector<std::string>{"London", "Tokyo", "Paris"}));
    EXPECT_EQ(ServerBankRegistry::GetSelectedBank(), 2);
}

TEST_F(ServerConfigDlgTest, WithoutAConfiguredProxyTheSystemsProxyIsShown) {
    const char* saved = std::getenv("http_proxy");
    const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("http_proxy", "http://puser:ppass@proxy.example.test:3128/", 1);
    {
        ServerConfigDlg dialog(nullptr, nullptr);
        F(dialog, ServerConfigLayout::kHttpTunnel).SetIntValue(1);
        dialog.OnFieldEvent(&F(dialog, ServerConfigLayout::kHttpTunnel));
        EXPECT_EQ(Text(dialog, ServerConfigLayout::kProxyServer), "proxy.example.test");
        EXPECT_EQ(F(dialog, ServerConfigLayout::kProxyPort).GetIntValue(), 3128);
        EXPECT_EQ(Text(dialog, ServerConfigLayout::kProxyUser), "puser");
        EXPECT_EQ(Text(dialog, ServerConfigLayout::kProxyPassword), "ppass");
    }
    // A configured proxy wins over the system's.
    settings_.WriteUser(kConfigApp + "\"HTTPT Proxy Server Name\"=\"mine.example.test\"\n\"HTTPT Proxy Server Port\"=dword:00000050\n");
    {
        ServerConfigDlg dialog(nullptr, nullptr);
        F(dialog, ServerConfigLayout::kHttpTunnel).SetIntValue(1);
        dialog.OnFieldEvent(&F(dialog, ServerConfigLayout::kHttpTunnel));
        EXPECT_EQ(Text(dialog, ServerConfigLayout::kProxyServer), "mine.example.test");
        EXPECT_EQ(F(dialog, ServerConfigLayout::kProxyPort).GetIntValue(), 80);
    }
    if (restore)
        ::setenv("http_proxy", restore->c_str(), 1);
    else
        ::unsetenv("http_proxy");
}

} // namespace
} // namespace TheTovrik
