#include "app/ProgramVersion.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/ProxyCredentialsDlg.h"
#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

constexpr int kTunnelTestTabKey = 0x09;
constexpr int kTunnelTestEnterKey = 0x0D;
// The tunnel service, not a proxy, asks here, and its dialog says so.
constexpr const char* kTunnelLoginCaption = ProxyCredentialsDlg::kServiceCaption;

// The line of the shown message box whose text holds the words ("<caption> [<button>]... <text>",
// line breaks as '|'); empty when none.
std::string MessageBoxSaying(WorkstationRun& run, const std::string& words) {
    for (const std::string& line : run.Ask("boxes"))
        if (line.find(words) != std::string::npos)
            return line;
    return {};
}

// The tunnel service wants a login (401) before it carries the session: the program asks the user,
// sends the answer with its requests, and logs on through the tunnel.
TEST(WorkstationE2eTest, ATunnelThatWantsALoginAsksTheUserAndCarriesTheSession) {
    WorkstationRun run;
    {
        std::ofstream credentials(run.Folder() + "/tunnel-login");
        credentials << "tunneller:open-sesame\n";
    }
    ASSERT_TRUE(run.StartServer({"--tunnel-port-file", run.Folder() + "/tunnel-port", "--tunnel-credentials-file",
                                 run.Folder() + "/tunnel-login"}))
        << run.ServerOutput();
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::string text = ReadWholeFile(run.Folder() + "/tunnel-port");
        return !text.empty() && text.back() == '\n';
    })) << run.ServerOutput();
    const int tunnelPort = std::atoi(ReadWholeFile(run.Folder() + "/tunnel-port").c_str());
    // The bank goes through the tunnel to the test server.
    const std::string profile =
        "REGEDIT4\n\n[Software\\TheTOVRIK\\MorvelantDesktop]\n\"Server Bank\"=dword:00000000\n"
        "\"HTTPT URL\"=\"http://127.0.0.1:" + std::to_string(tunnelPort) + "/httptunnelserver/tunnel\"\n"
        "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0]\n\"Name\"=\"Test server\"\n"
        "\"Use HTTP Tunnel\"=dword:00000001\n"
        "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0\\Server0]\n"
        "\"Name\"=\"127.0.0.1\"\n\"Port\"=\"" + std::to_string(run.GetServerPort()) + "\"\n";
    {
        std::ofstream out(run.Folder() + "/user.reg", std::ios::trunc);
        out << profile;
    }
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();

    // The first request through the tunnel is refused: the program asks for the tunnel's login,
    // before or after the user's logon, as the connection starts.
    bool asked = false;
    auto answerPrompt = [&] {
        ASSERT_EQ(run.Ask("type focus tunneller"), std::vector<std::string>{"OK"});
        ASSERT_TRUE(run.PressKey("focus", kTunnelTestTabKey));
        ASSERT_EQ(run.Ask("type focus open-sesame"), std::vector<std::string>{"OK"});
        ASSERT_TRUE(run.PressKey("focus", kTunnelTestEnterKey));
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.FindWindow(kTunnelLoginCaption).empty(); }))
            << "the credentials dialog stayed";
        asked = true;
    };
    std::string logon;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        logon = WindowWithFields(run, {LogonLayout::kUserName, LogonLayout::kPassword, LogonLayout::kConnect});
        return !logon.empty() || !run.FindWindow(kTunnelLoginCaption).empty();
    })) << run.ProgramOutput();
    if (logon.empty()) {
        answerPrompt();
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            logon = WindowWithFields(run, {LogonLayout::kUserName, LogonLayout::kPassword, LogonLayout::kConnect});
            return !logon.empty();
        })) << run.ProgramOutput();
    }
    ASSERT_TRUE(run.TypeIntoField(logon, LogonLayout::kUserName, "trader"));
    ASSERT_TRUE(run.TypeIntoField(logon, LogonLayout::kPassword, "secret"));
    ASSERT_TRUE(run.ClickField(logon, LogonLayout::kConnect));
    if (!asked) {
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return !run.FindWindow(kTunnelLoginCaption).empty(); }))
            << "no credentials dialog; windows:\n" << ::testing::PrintToString(run.Ask("windows")) << "\nserver:\n"
            << run.ServerOutput() << "\nprogram:\n" << run.ProgramOutput();
        answerPrompt();
        if (::testing::Test::HasFatalFailure())
            return;
    }
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.IsConnected(); }))
        << "transcript:\n" << ::testing::PrintToString(run.Transcript()) << "\nserver:\n" << run.ServerOutput();
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), "Logon user trader"); }))
        << ::testing::PrintToString(run.Transcript());
    // The login is the service's, not the proxy's: it is kept for this run only.
    EXPECT_EQ(ReadWholeFile(run.Folder() + "/user.reg").find("tunneller"), std::string::npos);
    Quit(run);
    EXPECT_TRUE(run.StopServer()) << run.ServerOutput();
}

// The server accepts only a newer client: the program downloads it, says where the installer was
// saved and that the program must be updated, and closes; the installer holds the server's parts.
TEST(WorkstationE2eTest, ARefusedVersionDownloadsTheNewClientSaysWhereItIsAndCloses) {
    constexpr int kParts = 3;
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer({"--commands", run.Folder() + "/commands"})) << run.ServerOutput();
    {
        std::ofstream commands(run.Folder() + "/commands", std::ios::app);
        commands << "newer-client " << kApplicationGuidText << " " << kInstallerGuidText << " 99.0.0 " << kParts
                 << "\n";
    }
    ASSERT_TRUE(WorkstationRun::WaitUntil(
        [&] { return Lines(ReadWholeFile(run.Folder() + "/commands.done")) == std::vector<std::string>{"ok"}; }))
        << "the server's answer to newer-client: " << ReadWholeFile(run.Folder() + "/commands.done");
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    LogOn(run);

    std::string question;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        question = MessageBoxSaying(run, "You need version 99.0.0");
        return !question.empty();
    })) << "no question about the new version; windows:\n"
        << ::testing::PrintToString(run.Ask("windows"));
    EXPECT_NE(question.find("[Yes][No]"), std::string::npos) << question;
    ASSERT_EQ(run.Ask("boxbutton Yes"), std::vector<std::string>{"OK"});

    std::string saved;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        saved = MessageBoxSaying(run, "The new client was saved as");
        return !saved.empty();
    })) << "no word of the saved installer; windows:\n"
        << ::testing::PrintToString(run.Ask("windows")) << "\nprogram:\n" << run.ProgramOutput();
    const std::string installer = run.Folder() + "/cache/TheTOVRIK/ClientDownload/InstallClient.exe";
    EXPECT_NE(saved.find("saved as|" + installer + "|SHA-256: "), std::string::npos) << saved;
    EXPECT_NE(saved.find("This program must be updated"), std::string::npos) << saved;
    std::string expected;
    for (int k = 1; k <= kParts; ++k)
        expected += std::string(1024, static_cast<char>(k));
    EXPECT_EQ(ReadWholeFile(installer), expected);

    ASSERT_EQ(run.Ask("boxbutton OK"), std::vector<std::string>{"OK"});
    const std::optional<int> code = run.WaitForProgramExit();
    ASSERT_TRUE(code.has_value()) << "the program did not close; windows:\n"
                                  << ::testing::PrintToString(run.Ask("windows"));
    EXPECT_EQ(*code, 0) << run.ProgramOutput();
    EXPECT_TRUE(run.StopServer()) << run.ServerOutput();
}

} // namespace
} // namespace TheTovrik::e2e
