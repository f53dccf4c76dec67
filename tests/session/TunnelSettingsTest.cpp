/*
 * Checks that tunnel settings fall back to defaults when nothing is stored, come back as written,
 * and take a proxy password from the machine-wide text until the user saves another. Each test
 * gets its own folder fixture, so no values carry over between tests. What Write() leaves behind
 * is checked both through a fresh Read() and, in one test, as the raw user text.
 */
#include "session/TunnelSettings.h"

#include "../dialogs/ServerBankTestFolder.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

class TunnelSettingsTest : public ::testing::Test {
protected:
    testing::ServerBankTestFolder folder_;
};

TEST_F(TunnelSettingsTest, AbsentValuesGiveTheDefaults) {
    const TunnelSettings settings = TunnelSettings::Read();
    EXPECT_EQ(settings.Url, "http://localhost/httptunnelserver/tunnel");
    EXPECT_EQ(settings.ProxyServerName, "");
    EXPECT_EQ(settings.ProxyServerPort, 8080);
    EXPECT_EQ(settings.ProxyUserName, "");
    EXPECT_EQ(settings.ProxyPassword, "");
}

TEST_F(TunnelSettingsTest, WrittenSettingsComeBackAndThePasswordStaysOutOfTheSettingsFile) {
    TunnelSettings settings;
    settings.Url = "https://tunnel.example/httptunnelserver/tunnel";
    settings.ProxyServerName = "proxy.example";
    settings.ProxyServerPort = 3128;
    settings.ProxyUserName = "jane";
    settings.ProxyPassword = "pr0xy-pass";
    ASSERT_TRUE(settings.Write());

    const TunnelSettings read = TunnelSettings::Read();
    EXPECT_EQ(read.Url, settings.Url);
    EXPECT_EQ(read.ProxyServerName, "proxy.example");
    EXPECT_EQ(read.ProxyServerPort, 3128);
    EXPECT_EQ(read.ProxyUserName, "jane");
    EXPECT_EQ(read.ProxyPassword, "pr0xy-pass");
    // The whole text is compared, so a password entry would fail the test although Read() has just
    // returned the password. The port is stored in hexadecimal: 0xc38 is 12 * 256 + 56 = 3128.
    EXPECT_EQ(folder_.UserText(), "REGEDIT4\n\n[Software]\n\n[Software\\TheTOVRIK]\n"
                                  "\n[Software\\TheTOVRIK\\MorvelantDesktop]\n"
                                  "\"HTTPT URL\"=\"https://tunnel.example/httptunnelserver/tunnel\"\n"
                                  "\"HTTPT Proxy Server Name\"=\"proxy.example\"\n"
                                  "\"HTTPT Proxy Server Port\"=dword:00000c38\n"
                                  "\"HTTPT Proxy User Name\"=\"jane\"\n");
}

TEST_F(TunnelSettingsTest, AMachineWideProxyPasswordIsStillRead) {
    folder_.WriteMachine("\n[Software\\TheTOVRIK\\MorvelantDesktop]\n"
                         "\"HTTPT Proxy Server Name\"=\"corp-proxy\"\n"
                         "\"HTTPT Proxy Password\"=\"installed\"\n");
    TunnelSettings read = TunnelSettings::Read();
    EXPECT_EQ(read.ProxyServerName, "corp-proxy");
    EXPECT_EQ(read.ProxyPassword, "installed");

    // The test leaves the machine text alone from here on, so reading "mine" back shows that the
    // written password wins over "installed".
    read.ProxyPassword = "mine";
    ASSERT_TRUE(read.Write());
    EXPECT_EQ(TunnelSettings::Read().ProxyPassword, "mine");
}

} // namespace
} // namespace TheTovrik
