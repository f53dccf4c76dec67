/*
 * Checks the typed profile reads and writes against the settings files beneath them. Writes go to
 * the user's file under the current profile key, and reads try the user's value, then the
 * machine's, then the caller's default. Comparing the whole file text also pins down the sections
 * and the order in which they are written. One test feeds in a damaged file and looks at both the
 * log and the values that survive.
 */
#include "util/Profile.h"

#include "../platform/SettingsTestFolder.h"
#include "RecordingLogSink.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using platform::testing::SettingsTestFolder;

class ProfileTest : public ::testing::Test {
protected:
    // The key set by SetRegistryKey outlasts a test, so it is put back here, which also happens
    // when a failed ASSERT leaves the test early.
    void TearDown() override { SetRegistryKey(kDefaultRegistryKey); }

    SettingsTestFolder folder_;
};

TEST_F(ProfileTest, ValuesWrittenAreReadBackAndStoredUnderTheProfileKey) {
    EXPECT_EQ(GetProfileInt("", "Server Bank", 3), 3);
    EXPECT_EQ(GetProfileString("Paths", "sif", "none"), "none");
    // A negative number shows that the sign survives the unsigned dword form: -2 is stored as
    // fffffffe and read back as -2.
    ASSERT_TRUE(WriteProfileInt("", "Server Bank", -2));
    ASSERT_TRUE(WriteProfileString("Paths", "sif", "/data/screens/"));
    const uint8_t digest[] = {0x00, 0x7f, 0xff};
    ASSERT_TRUE(WriteProfileBinary("Server Bank0", "LogonPassword", digest, sizeof digest));

    // Sections and entries are found in whatever case they are asked for, while the file keeps the
    // spelling used when writing.
    EXPECT_EQ(GetProfileInt("", "server bank", 3), -2);
    EXPECT_EQ(GetProfileString("PATHS", "SIF"), "/data/screens/");
    std::vector<uint8_t> read;
    ASSERT_TRUE(GetProfileBinary("Server Bank0", "LogonPassword", read));
    EXPECT_EQ(read, std::vector<uint8_t>(digest, digest + 3));
    // Each level of the key path gets its own section, even where it holds no values.
    EXPECT_EQ(SettingsTestFolder::Read(folder_.UserFile()),
              "REGEDIT4\n"
              "\n[Software]\n"
              "\n[Software\\TheTOVRIK]\n"
              "\n[Software\\TheTOVRIK\\MorvelantDesktop]\n"
              "\"Server Bank\"=dword:fffffffe\n"
              "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Paths]\n"
              "\"sif\"=\"/data/screens/\"\n"
              "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0]\n"
              "\"LogonPassword\"=hex:00,7f,ff\n");
}

TEST_F(ProfileTest, ReadsFallBackToTheMachineValueByValue) {
    SettingsTestFolder::Write(folder_.MachineFile(), "REGEDIT4\n\n[Software\\TheTOVRIK\\MorvelantDesktop]\n"
                                                     "\"HeartBeatInterval\"=dword:0000001e\n"
                                                     "\"HTTPT URL\"=\"http://tunnel/\"\n"
                                                     "\"Count\"=dword:00000007\n");
    ASSERT_TRUE(WriteProfileInt("", "HeartBeatInterval", 5));
    // The user's text and the machine's number share one name, so the integer read must pass over
    // "12" and go on to the machine's 7.
    ASSERT_TRUE(WriteProfileString("", "Count", "12")); // a text is not an integer
    // Both files have this entry; the user's 5 wins over the machine's 0x1e, which is 30.
    EXPECT_EQ(GetProfileInt("", "HeartBeatInterval", 0), 5);
    EXPECT_EQ(GetProfileString("", "HTTPT URL", ""), "http://tunnel/");
    EXPECT_EQ(GetProfileInt("", "Count", 0), 7);
    // The entry exists in both files, but as a number in each, so a text read ends at the default.
    EXPECT_EQ(GetProfileString("", "HeartBeatInterval", "dflt"), "dflt");
    EXPECT_EQ(GetProfileInt("", "Missing", 42), 42);
}

TEST_F(ProfileTest, NullValueDeletesTheEntryAndNullEntryTheSection) {
    ASSERT_TRUE(WriteProfileString("Defaults", "XGap", "4"));
    ASSERT_TRUE(WriteProfileString("Defaults", "XGap", nullptr));
    EXPECT_EQ(GetProfileString("Defaults", "XGap", "gone"), "gone");
    // The entry went with the previous null write, so there is nothing left to delete and the call
    // reports false.
    EXPECT_FALSE(WriteProfileString("Defaults", "XGap", nullptr));
    // The section itself outlived its last entry; a null entry name removes it, and the profile
    // key above it stays.
    ASSERT_TRUE(WriteProfileString("Defaults", nullptr, nullptr));
    EXPECT_EQ(SettingsTestFolder::Read(folder_.UserFile()), "REGEDIT4\n"
                                                            "\n[Software]\n"
                                                            "\n[Software\\TheTOVRIK]\n"
                                                            "\n[Software\\TheTOVRIK\\MorvelantDesktop]\n");
}

TEST_F(ProfileTest, TheRegistryKeyNamesTheProfileKey) {
    SetRegistryKey("Other", "App");
    EXPECT_EQ(GetProfileKeyPath(), "Software\\Other\\App");
    ASSERT_TRUE(WriteProfileInt("S", "v", 1));
    // The call with one argument brings back the default application part too, not just the first
    // part. The value written under Other\App is then out of reach and the read gives 0.
    SetRegistryKey(kDefaultRegistryKey);
    EXPECT_EQ(GetProfileKeyPath(), "Software\\TheTOVRIK\\MorvelantDesktop");
    EXPECT_EQ(GetProfileInt("S", "v", 0), 0);
}

// The user's value that still reads is kept; what is missing falls back to the machine and the
// defaults.
TEST_F(ProfileTest, ADamagedUserFileIsLoggedAndKeepsTheUsersValuesThatStillRead) {
    // The sink has to be in place before the first read, because that is when the damage is
    // reported.
    testing::RecordingLogSink log;
    SettingsTestFolder::Write(folder_.UserFile(), "REGEDIT4\n[Software\\TheTOVRIK\\MorvelantDesktop]\n"
                                                  "\"FloatingMode\"=dword:00000001\n\x7f\x45LF garbage\n");
    SettingsTestFolder::Write(folder_.MachineFile(), "REGEDIT4\n[Software\\TheTOVRIK\\MorvelantDesktop]\n"
                                                     "\"FloatingMode\"=dword:00000002\n");
    // The machine's file says 2, so a 1 can only come from the damaged user file.
    EXPECT_EQ(GetProfileInt("", "FloatingMode", 0), 1);
    EXPECT_EQ(GetProfileString("Paths", "WS Path", "default"), "default");
    std::vector<testing::RecordingLogSink::Record> records = log.Records();
    // Two reads were made, yet the damage is logged once.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, LogId::Error);
    EXPECT_TRUE(records[0].text.starts_with(
        "Settings: Settings file " + folder_.UserFile() +
        " is damaged (line 4: neither a key nor a value); it was moved aside to "))
        << records[0].text;
    EXPECT_NE(records[0].text.find("the value that still reads was kept"), std::string::npos)
        << records[0].text;
    // Writing must still work after the damaged file was moved aside.
    ASSERT_TRUE(WriteProfileInt("", "FloatingMode", 3));
    EXPECT_EQ(GetProfileInt("", "FloatingMode", 0), 3);
}

} // namespace
} // namespace TheTovrik
