/*
 * Checks reading and writing settings through SettingsProfileStore, with the registry-like
 * SettingsStore behind it. Profile texts are looked up under the user root first, then under the
 * machine root, and fall back to the caller's default. Binary values are written and read under
 * the user root alone.
 */
#include "platform/gui/SettingsProfileStore.h"
#include "../SettingsTestFolder.h"
#include "platform/Paths.h"
#include "platform/RegistryCodes.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstring>

namespace TheTovrik::platform {
namespace {

// Puts one value directly into the store, bypassing the class under test. The data is stored as
// given, so a text must bring its own closing zero byte.
void Write(RegKey root, const std::string& keyPath, const char* name, uint32_t type,
           const std::string& data) {
    SettingsStore& store = SettingsStore::Instance();
    RegKey key = 0;
    ASSERT_EQ(store.CreateKey(root, keyPath, RegAccess::AllAccess, key), RegStatus::Success);
    ASSERT_EQ(store.SetValue(key, name, type, data.data(), static_cast<uint32_t>(data.size())),
              RegStatus::Success);
    store.CloseKey(key);
}

TEST(SettingsProfileStoreTest, ProfileTextsComeFromTheUserThenTheMachineThenTheDefault) {
    const std::string profile = "Software\\TheTOVRIK\\ProfileTest";
    // The length 4 is needed because the bytes contain zeros: without it the string would end
    // after the first byte.
    Write(kHKeyCurrentUser, profile + "\\Section", "Number", RegType::Dword,
          std::string("\x01\x00\x00\x00", 4));
    // The machine root is only read by the program: its file is written here directly.
    testing::SettingsTestFolder::Write(MachineSettingsPath(),
                                       "REGEDIT4\n\n[Software\\TheTOVRIK\\ProfileTest\\Section]\n"
                                       "\"Both\"=\"machine\"\n\"Machine\"=\"machine only\"\n");
    // The machine file was written behind the store's back, so the store has to read its files
    // again to see it.
    SettingsStore::Instance().Reopen();
    Write(kHKeyCurrentUser, profile + "\\Section", "Both", RegType::Sz, std::string("user\0", 5));
    SettingsProfileStore store(profile);
    // "Both" exists under both roots and the user's value wins; the lower-case names show that
    // case does not matter.
    EXPECT_EQ(store.GetProfileString("section", "both", "x"), "user");
    EXPECT_EQ(store.GetProfileString("Section", "Machine", "x"), "machine only");
    // A value of another type counts as missing.
    EXPECT_EQ(store.GetProfileString("Section", "Number", "fallback"), "fallback");
    EXPECT_EQ(store.GetProfileString("Other", "Both", "fallback"), "fallback");
    // Without a profile path there is nowhere to look, and the result is empty instead of the
    // default "x".
    SettingsProfileStore noProfile;
    EXPECT_EQ(noProfile.GetProfileString("Section", "Both", "x"), std::nullopt);
}

TEST(SettingsProfileStoreTest, BinaryValuesRoundTripUnderTheUserRoot) {
    SettingsProfileStore store;
    // The zero at the start and the 0xFF at the end would be lost or changed if the data were
    // handled as text.
    const uint8_t bytes[] = {0, 1, 2, 0xFF};
    ASSERT_TRUE(store.SetUserBinary("software\\TheTOVRIK\\BinaryTest", "Blob", bytes));
    const auto read = store.GetUserBinary("Software\\thetovrik\\binarytest", "blob");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::vector<uint8_t>{0, 1, 2, 0xFF}));
    // A missing value and a missing key give the same empty result.
    EXPECT_EQ(store.GetUserBinary("Software\\TheTOVRIK\\BinaryTest", "Missing"), std::nullopt);
    EXPECT_EQ(store.GetUserBinary("Software\\TheTOVRIK\\NoKey", "Blob"), std::nullopt);
}

} // namespace
} // namespace TheTovrik::platform
