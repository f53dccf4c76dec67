/*
 * Checks how secrets are named, stored and looked up. A lookup through GetProfileSecret takes the
 * user's secret first and falls back to the machine's settings file, while the User and Machine
 * variants ask one source each. The user's secrets stay out of the user's settings file.
 */
#include "util/ProfileSecret.h"

#include "../platform/SettingsTestFolder.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace TheTovrik {
namespace {

using platform::testing::SettingsTestFolder;

class ProfileSecretTest : public ::testing::Test {
protected:
    // The secret store picks its backend at its first use, which comes after this.
    ProfileSecretTest() { ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); }

    // Puts the header line in front of text, then reopens the store so that the following reads
    // see the new file.
    void WriteMachine(const std::string& text) {
        SettingsTestFolder::Write(folder_.MachineFile(), "REGEDIT4\n" + text);
        platform::SettingsStore::Instance().Reopen();
    }

    SettingsTestFolder folder_;
};

TEST_F(ProfileSecretTest, SecretsAreNamedByTheirProfilePathWithoutRegardToCase) {
    EXPECT_EQ(GetProfileSecretName("Server Bank0", "LogonPassword"),
              GetProfileSecretName("SERVER BANK0", "logonpassword"));
    EXPECT_EQ(GetProfileSecretName("", "HTTPT Proxy Password"),
              GetProfileSecretName("", "httpt proxy password"));
    // The section is part of the name, so equal entries of two banks, or of a bank and the empty
    // section, stay apart.
    EXPECT_NE(GetProfileSecretName("Server Bank0", "LogonPassword"),
              GetProfileSecretName("Server Bank1", "LogonPassword"));
    EXPECT_NE(GetProfileSecretName("", "LogonPassword"),
              GetProfileSecretName("Server Bank0", "LogonPassword"));
}

TEST_F(ProfileSecretTest, TheUsersSecretNeverReachesTheSettingsFile) {
    ASSERT_TRUE(WriteProfileString("", "LogonName", "jane"));
    // The explicit length 3 is needed because a plain literal would end at its zero byte.
    ASSERT_TRUE(WriteProfileSecret("Server Bank0", "LogonPassword", std::string("\x01\x00\xff", 3)));
    EXPECT_EQ(GetProfileSecret("server bank0", "LOGONPASSWORD"), std::string("\x01\x00\xff", 3));
    // The ordinary value gives the file known content; the comparison of the whole text then shows
    // that not even a Server Bank0 section was added.
    EXPECT_EQ(SettingsTestFolder::Read(folder_.UserFile()),
              "REGEDIT4\n\n[Software]\n\n[Software\\TheTOVRIK]\n"
              "\n[Software\\TheTOVRIK\\MorvelantDesktop]\n"
              "\"LogonName\"=\"jane\"\n");
    ASSERT_TRUE(DeleteProfileSecret("Server Bank0", "LogonPassword"));
    EXPECT_FALSE(GetProfileSecret("Server Bank0", "LogonPassword"));
}

TEST_F(ProfileSecretTest, TheMachinesValueIsReadWhenTheUserHasNoSecret) {
    WriteMachine("\n[Software\\TheTOVRIK\\MorvelantDesktop]\n\"HTTPT Proxy Password\"=\"installed\"\n"
                 "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0]\n\"LogonPassword\"=hex:0a,00,0b\n");
    EXPECT_EQ(GetProfileSecret("", "HTTPT Proxy Password"), "installed");
    // The hex form yields raw bytes, the zero in the middle included.
    EXPECT_EQ(GetProfileSecret("Server Bank0", "LogonPassword"), std::string("\x0a\x00\x0b", 3));
    EXPECT_FALSE(GetUserProfileSecret("", "HTTPT Proxy Password"));

    ASSERT_TRUE(WriteProfileSecret("", "HTTPT Proxy Password", "mine"));
    EXPECT_EQ(GetProfileSecret("", "HTTPT Proxy Password"), "mine");
    // The user's secret hides the machine's value but does not overwrite it.
    EXPECT_EQ(GetMachineProfileSecret("", "HTTPT Proxy Password"), "installed");
}

} // namespace
} // namespace TheTovrik
