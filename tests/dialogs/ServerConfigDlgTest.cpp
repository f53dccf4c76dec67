#include "dialogs/ServerConfigDlg.h"
#include "../common/GuiTestApplication.h"
#include "../common/ReferencePicture.h"

#include "DialogPicture.h"
#include "ServerBankTestFolder.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/ServerBankRegistry.h"
#include "session/TunnelSettings.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/ModalLoop.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik {
namespace {

namespace L = ServerConfigLayout;

class GuiEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ::TheTovrik::testing::StartTestGuiApplication(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment());

const std::string kApp = "\n[Software\\TheTOVRIK\\MorvelantDesktop]\n";

std::string Bank(int n) {
    return "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank" + std::to_string(n) + "]\n";
}

std::string Server(int bank, int n) {
    return "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank" + std::to_string(bank) + "\\Server" +
           std::to_string(n) + "]\n";
}

class ServerConfigDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDesktopRectForTesting(&screen_);
        settings_.WriteUser(kApp + "\"LogonName\"=\"root\"\n" + Bank(0) + "\"Name\"=\"London\"\n" +
                            "\"LogonName\"=\"ldn\"\n" + Server(0, 0) + "\"Name\"=\"a\"\n\"Port\"=\"8201\"\n" +
                            Server(0, 1) + "\"Name\"=\"b\"\n\"Port\"=\"8202\"\n\"Retry\"=\"3\"\n" + Server(0, 2) +
                            "\"Name\"=\"c\"\n\"Port\"=\"8203\"\n" + Bank(1) + "\"Name\"=\"Tokyo\"\n");
    }
    void TearDown() override { platform::SetDesktopRectForTesting(nullptr); }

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

    testing::ServerBankTestFolder settings_;
    platform::RECT screen_{0, 0, 1280, 1024};
};

TEST_F(ServerConfigDlgTest, TheSelectedBankIsLoadedWithItsServers) {
    ServerConfigDlg dialog(nullptr, nullptr);
    EXPECT_EQ(dialog.GetBankListText(), "London|Tokyo");
    EXPECT_EQ(Text(dialog, L::kUserName), "ldn");
    EXPECT_EQ(Text(dialog, L::kServerNames + 1), "b");
    EXPECT_EQ(F(dialog, L::kServerPorts + 1).GetIntValue(), 8202);
    EXPECT_EQ(F(dialog, L::kServerRetries + 1).GetIntValue(), 3);
    EXPECT_EQ(F(dialog, L::kServerRetries + 0).GetIntValue(), 1);
    EXPECT_EQ(F(dialog, L::kServerPorts + 3).GetState(), BaseField::kStateBlank);
    EXPECT_FALSE(F(dialog, L::kChangePassword).IsEnabled());
    EXPECT_FALSE(F(dialog, L::kTunnelUrl).IsEnabled());

    // Another bank marks the settings changed; its empty user name takes the application's.
    auto& selector = dynamic_cast<ListField&>(F(dialog, L::kBankSelector));
    selector.SelectIndex(1);
    dialog.OnFieldEvent(&selector);
    EXPECT_TRUE(dialog.IsSettingsChanged());
    EXPECT_EQ(Text(dialog, L::kUserName), "root");
    EXPECT_EQ(Text(dialog, L::kServerNames), "");
}

TEST_F(ServerConfigDlgTest, TheServerListCompactsRowsAndGivesNamedRowsTheDefaultPort) {
    ServerConfigDlg dialog(nullptr, nullptr);
    Enter(dialog, L::kServerNames + 0, "");
    Enter(dialog, L::kServerNames + 5, "e");
    dialog.OnFieldEvent(&F(dialog, L::kServerList));
    EXPECT_TRUE(F(dialog, L::kServerNames).IsVisible());
    EXPECT_EQ(Text(dialog, L::kServerNames + 0), "b");
    EXPECT_EQ(Text(dialog, L::kServerNames + 1), "c");
    EXPECT_EQ(Text(dialog, L::kServerNames + 2), "e");
    EXPECT_EQ(F(dialog, L::kServerPorts + 2).GetIntValue(), 8200);
    EXPECT_EQ(F(dialog, L::kServerRetries + 2).GetIntValue(), 1);
    EXPECT_EQ(F(dialog, L::kServerPorts + 3).GetState(), BaseField::kStateBlank);

    dialog.OnFieldEvent(&F(dialog, L::kApply));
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
    EXPECT_FALSE(F(dialog, L::kApply).IsVisible());
    EXPECT_EQ(F(dialog, L::kApplyAndReconnect).GetTitle(), "%OK");
    // Only the password: editing it marks the user name changed too, so the digest is stored.
    Enter(dialog, L::kPassword, "s3cret!");
    EXPECT_EQ(Text(dialog, L::kPassword), "|||||||");
    F(dialog, L::kHttpTunnel).SetIntValue(1);
    dialog.OnFieldEvent(&F(dialog, L::kHttpTunnel));
    EXPECT_TRUE(F(dialog, L::kProxyPassword).IsEnabled());
    Enter(dialog, L::kProxyServer, "proxy.local");
    Enter(dialog, L::kProxyPassword, "proxypass");
    int result = 0;
    platform::ModalLoop::SetScript([&](platform::Window&) {
        dialog.OnFieldEvent(&F(dialog, L::kApplyAndReconnect));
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

} // namespace
} // namespace TheTovrik
