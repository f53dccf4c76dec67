/*
 * Checks that the encrypted file backend gives secrets back whole, leaves none readable on disk
 * and refuses a changed file or key. The SecretStore tests work in a settings folder of their own
 * and gather the store's messages in a list, so that a test can ask for silence or for exact
 * wording. The SecretFile tests go a level down, to the blob layout, and read a stored fixture
 * that pins the format. The session bus address belongs to the whole process, so the tests that
 * touch it leave it unset at the end.
 */
#include "platform/SecretStore.h"
#include "platform/SecretFile.h"

#include "SettingsTestFolder.h"

#include "../common/MappedLibrary.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace TheTovrik::platform {
namespace {

using testing::SettingsTestFolder;

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_.SetReporter([this](const std::string& text) { reports_.push_back(text); });
    }

    static unsigned Mode(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 0777;
    }

    // The order matters: the folder must stand before store_ is built, and the reporter writes to
    // reports_, which therefore has to outlive store_.
    SettingsTestFolder folder_;
    std::vector<std::string> reports_;
    SecretStore store_{SecretStore::Backend::EncryptedFile};
};

TEST_F(SecretStoreTest, SecretsComeBackAndAreFoundInClearInNoFileOfTheFolder) {
    const std::string proxy = "Proxy-Pa55word!";
    // The length is given because the second byte is zero: 4 raw bytes and 16 characters make 20,
    // while a plain literal would stop after the first byte.
    const std::string digest("\x01\x00\xfe\x7fhidden-digest-16", 20);
    ASSERT_TRUE(store_.Store("HTTPT Proxy Password", proxy));
    ASSERT_TRUE(store_.Store("Server Bank0\\LogonPassword", digest));
    EXPECT_EQ(store_.BackendName(), "encrypted file");

    // A second store has nothing in memory from the first, so what it finds must have come from
    // the files.
    SecretStore again(SecretStore::Backend::EncryptedFile);
    EXPECT_EQ(again.Lookup("HTTPT Proxy Password"), proxy);
    EXPECT_EQ(again.Lookup("Server Bank0\\LogonPassword"), digest);
    EXPECT_EQ(again.Lookup("Other"), std::nullopt);

    EXPECT_EQ(SecretStore::SecretFilePath(), folder_.Folder() + "/config/secrets.bin");
    EXPECT_EQ(Mode(SecretStore::SecretFilePath()), 0600u);
    EXPECT_EQ(Mode(SecretStore::KeyFilePath()), 0600u);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Folder())) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        std::string contents = SettingsTestFolder::Read(entry.path());
        EXPECT_EQ(contents.find(proxy), std::string::npos) << entry.path();
        EXPECT_EQ(contents.find("hidden-digest"), std::string::npos) << entry.path();
    }
    // The secret file and the key file make two; without this check the loop would also pass if it
    // had searched nothing.
    EXPECT_GE(files, 2);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(SecretStoreTest, RemovedSecretsAreGone) {
    ASSERT_TRUE(store_.Store("a", "1"));
    ASSERT_TRUE(store_.Store("b", "2"));
    EXPECT_TRUE(store_.Remove("a"));
    // The second removal returns false because the name is already gone.
    EXPECT_FALSE(store_.Remove("a"));
    EXPECT_EQ(store_.Lookup("a"), std::nullopt);
    EXPECT_EQ(store_.Lookup("b"), "2");
}

TEST_F(SecretStoreTest, AnAlteredFileIsReportedThenMovedAsideOnTheNextWrite) {
    ASSERT_TRUE(store_.Store("a", "1"));
    std::string blob = SettingsTestFolder::Read(SecretStore::SecretFilePath());
    // One flipped bit is enough: the whole file is then refused, and "a" is lost rather than read
    // back wrong.
    blob[blob.size() / 2] ^= 0x01;
    SettingsTestFolder::Write(SecretStore::SecretFilePath(), blob);

    EXPECT_EQ(store_.Lookup("a"), std::nullopt);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0],
              "Secret file " + SecretStore::SecretFilePath() + " is damaged or was made with another key.");
    ASSERT_TRUE(store_.Store("b", "2"));
    EXPECT_EQ(store_.Lookup("b"), "2");
    EXPECT_EQ(store_.Lookup("a"), std::nullopt);
    // The lookup gave one report; the write meets the damage again and adds two, the same text and
    // the move. The lookups after it add none, since the new file is sound.
    ASSERT_EQ(reports_.size(), 3u);
    EXPECT_EQ(reports_[1], reports_[0]);
    EXPECT_TRUE(
        reports_[2].starts_with("Secret file " + SecretStore::SecretFilePath() + " was moved aside to "));
}

TEST_F(SecretStoreTest, WithoutASessionBusTheEncryptedFileIsUsed) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    SecretStore automatic;
    EXPECT_EQ(automatic.BackendName(), "encrypted file");
}

// The Secret Service library and the D-Bus stack under it are loaded when a Secret Service is
// asked for, not with the program: without a session bus, never.
// "disabled:" is the bus address that says there is no bus.
TEST_F(SecretStoreTest, TheSecretServiceLibraryIsNotLoadedWithoutASessionBus) {
    // The cast gives the list a single element type, as a bare nullptr would not deduce together
    // with the literals.
    for (const char* address : {static_cast<const char*>(nullptr), "", "disabled:"}) {
        if (address)
            ::setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        else
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        const std::string shown = address ? address : "(unset)";
        SecretStore automatic;
        EXPECT_TRUE(automatic.Store("proxy", "secret")) << shown;
        EXPECT_EQ(automatic.Lookup("proxy"), std::optional<std::string>("secret")) << shown;
        EXPECT_EQ(automatic.BackendName(), "encrypted file") << shown;
        // Asked last, so that a library loaded late by Store, Lookup or BackendName would show
        // too.
        EXPECT_FALSE(TheTovrik::testing::IsMapped("libsecret-1")) << shown;
    }
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST(SecretFileTest, DecryptRefusesAnotherKeyAndMalformedBlobs) {
    SecretFile::Key key{}, other{};
    other[0] = 1;
    SecretFile::Entries entries{{"name", "value"}};
    std::string blob = SecretFile::Encrypt(entries, key);
    // Four letters, a version byte, a 12 byte nonce, 21 bytes of entries and 16 closing bytes: 54
    // in all. The entries hold "name" (4), "value" (5) and three four-byte fields.
    ASSERT_EQ(blob.size(), 4u + 1 + 12 + (4 + 4 + 4 + 4 + 5) + 16);
    EXPECT_EQ(blob.substr(0, 5), std::string("TVSS\x01"));

    SecretFile::Entries read;
    ASSERT_TRUE(SecretFile::Decrypt(blob, key, read));
    EXPECT_EQ(read, entries);
    EXPECT_FALSE(SecretFile::Decrypt(blob, other, read));
    EXPECT_FALSE(SecretFile::Decrypt(blob.substr(0, blob.size() - 1), key, read));
    // Ten bytes end inside the nonce, which runs from offset 5 to 16, so the length must be
    // checked before the parts are cut out.
    EXPECT_FALSE(SecretFile::Decrypt(blob.substr(0, 10), key, read));
    std::string version = blob;
    version[4] = 2;
    EXPECT_FALSE(SecretFile::Decrypt(version, key, read));
    EXPECT_NE(SecretFile::Encrypt(entries, key).substr(5, 12), blob.substr(5, 12)); // a fresh nonce each time
}

TEST(SecretFileTest, AFileWrittenByAnEarlierBuildStillReads) {
    const auto folder = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "secret-file";
    SecretFile file((folder / "secrets.bin").string(), (folder / "secrets.key").string());
    std::vector<std::string> reports;
    EXPECT_EQ(file.Lookup("server/password", reports), "correct horse");
    // A stored empty secret comes back as an empty string, which callers can tell from the nullopt
    // of an absent name.
    EXPECT_EQ(file.Lookup("empty", reports), "");
    EXPECT_EQ(file.Lookup("binary", reports), std::string("\0\x01\xfe\xff", 4));
    EXPECT_EQ(file.Lookup("absent", reports), std::nullopt);
    EXPECT_TRUE(reports.empty());

    std::string blob = SettingsTestFolder::Read((folder / "secrets.bin").string());
    SecretFile::Key key{};
    const std::string keyText = SettingsTestFolder::Read((folder / "secrets.key").string());
    // The key is a fixed-size array, so a longer text would make the copy below write past its
    // end.
    ASSERT_EQ(keyText.size(), key.size());
    std::copy(keyText.begin(), keyText.end(), key.begin());
    SecretFile::Entries read;
    // Offset 20 lies past the 17 bytes of header and nonce, in the entries; the other is the last
    // byte of the blob. A change at either place must be refused.
    for (size_t at : {size_t{20}, blob.size() - 1}) {
        std::string changed = blob;
        changed[at] ^= 1;
        EXPECT_FALSE(SecretFile::Decrypt(changed, key, read)) << at;
    }
}

} // namespace
} // namespace TheTovrik::platform
