/*
 * Drives the splash window through its static functions: allowing it, showing it, taking it away
 * by a press or by the application, and lending its picture to the logon and password dialogs.
 * Permission and the shown window are shared by the whole process, so each test sets the
 * permission it needs before showing, and the fixture clears both afterwards.
 */
#include "app/CSplashWnd.h"

#include "app/TovrikApp.h"
#include "../common/ReferencePicture.h"
#include "../dialogs/DialogPicture.h"
#include "../dialogs/ServerBankTestFolder.h"
#include "dialogs/ChangePwdDlg.h"
#include "dialogs/LogonDialog.h"
#include "platform/gui/Desktop.h"
#include "util/PasswordDigest.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik {
namespace {

class SplashTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a splash left up by one test can't be found by the next.
    void TearDown() override {
        CSplashWnd::HideSplashScreen();
        CSplashWnd::EnableSplashScreen(false);
    }
};

TEST_F(SplashTest, ShownOnlyWhenAllowedAndOnlyOnce) {
    CSplashWnd::EnableSplashScreen(false);
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::GetShown(), nullptr);

    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(nullptr);
    CSplashWnd* shown = CSplashWnd::GetShown();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsWindowVisible());
    // A second call while the splash is up keeps the same window, which the pointer comparison
    // proves.
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::GetShown(), shown);
    // The picture carries the build's date, so it is looked at rather than compared.
    EXPECT_TRUE(shown->SaveAsPng(testing::PictureOutputPath("splash.png")));
}

TEST_F(SplashTest, TheNextPressTakesItAwayAndIsConsumed) {
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashWnd::GetShown(), nullptr);
    // True means that the press was used up by closing the splash. The second call finds no splash
    // and answers false.
    EXPECT_TRUE(CSplashWnd::PreTranslateAppMessage());
    EXPECT_EQ(CSplashWnd::GetShown(), nullptr);
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage());
}

TEST_F(SplashTest, TheApplicationClosesItBeforeAMessageBox) {
    TovrikApp app({"TovrikWorkstation"});
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashWnd::GetShown(), nullptr);
    MsgBoxHost& host = app;
    host.CloseSplashIfShown();
    EXPECT_EQ(CSplashWnd::GetShown(), nullptr);
    // InitInstance was not run, so there is no main frame; closing the splash has to work without
    // one.
    EXPECT_EQ(host.GetMainFrame(), nullptr);
}

TEST_F(SplashTest, TheNoLogoSwitchForbidsIt) {
    TovrikApp app({"TovrikWorkstation", "/nologo"});
    CommandLineInfo info;
    // Only the parsing is exercised here, so the test hands the parsed flag to the splash itself.
    app.ParseCommandLine(info);
    CSplashWnd::EnableSplashScreen(info.showSplash);
    CSplashWnd::ShowSplashScreen(nullptr);
    EXPECT_EQ(CSplashWnd::GetShown(), nullptr);
}

TEST_F(SplashTest, TheLogonAndPasswordDialogsShowTheSplashPictureAboveTheirInputs) {
    testing::ServerBankTestFolder settings;
    settings.WriteUser("\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0]\n\"Name\"=\"London\"\n");
    // A fixed desktop size keeps the pictures independent of the machine's screen. It is taken
    // back at the end because the setting outlives this test.
    platform::RECT screen{0, 0, 1280, 1024};
    platform::SetDesktopRectForTesting(&screen);
    CSplashWnd::RegisterDialogPicture();

    std::string user = "trader";
    std::string secret = "secret";
    LogonDialog logon(&user, PasswordDigest(secret, 0), nullptr, nullptr);
    logon.OnInitDialog();
    logon.SetStatusText(LogonDialog::kIdleText);
    EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(*::TheTovrik::testing::PaintedDialog(logon, 580, 322),
                                                              "gui/logon-dialog-splash.png"));
    ChangePwdDlg change("trader", nullptr, nullptr);
    change.OnInitDialog();
    EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(*::TheTovrik::testing::PaintedDialog(change, 480, 346),
                                                              "gui/change-password-dialog-splash.png"));
    platform::SetDesktopRectForTesting(nullptr);
}

} // namespace
} // namespace TheTovrik
