/*
 * Checks a settings store that answers registry-style calls from text files, one for the user and
 * one for the machine. Most tests write through one store, then compare the file's exact bytes or
 * read it back through a second store, which has only the file to go by. Others plant a damaged
 * file first and follow what is kept, moved aside and reported. The last two fork writers, to show
 * that a write cut short leaves the old file and that two processes do not overwrite each other's
 * values.
 */
#include "platform/SettingsStore.h"
#include "../common/BoundedWait.h"

#include "SettingsTestFolder.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace TheTovrik::platform {
namespace {

using testing::SettingsTestFolder;

// Queries with a four byte buffer and checks the status, and on success the type and size as well.
// It uses EXPECT because ASSERT cannot be used in a function that returns a value. When a failure
// status is expected, callers ignore the returned number.
uint32_t ReadDword(SettingsStore& store, RegKey key, const char* name,
                   long expectStatus = RegStatus::Success) {
    uint32_t value = 0, type = 0, size = sizeof value;
    EXPECT_EQ(store.QueryValue(key, name, &type, reinterpret_cast<uint8_t*>(&value), &size), expectStatus);
    if (expectStatus == RegStatus::Success) {
        EXPECT_EQ(type, RegType::Dword);
        EXPECT_EQ(size, 4u);
    }
    return value;
}

// Returns the status instead of checking it, so that forked children, whose test failures would
// not reach the parent, can count errors themselves.
long WriteDword(SettingsStore& store, RegKey key, const std::string& name, uint32_t value) {
    return store.SetValue(key, name, RegType::Dword, &value, sizeof value);
}

// Gives each test its own folder and a store that reports into reports_. Members are destroyed in
// reverse order, so store_ goes first, while the folder and the list its reporter writes to still
// exist.
class SettingsStoreTest : public ::testing::Test {
protected:
    // Also opens a key that is already there, which tests use to get a second handle. The root may
    // be an open key, and the path is then relative to it. A failure is recorded but the handle is
    // still returned, so later calls fail as well.
    RegKey Create(const char* path, RegKey root = kHKeyCurrentUser) {
        RegKey key = 0;
        EXPECT_EQ(store_.CreateKey(root, path, RegAccess::AllAccess, key), RegStatus::Success);
        return key;
    }

    SettingsTestFolder folder_;
    std::vector<std::string> reports_;
    SettingsStore store_;

    void SetUp() override {
        store_.SetReporter([this](const std::string& text) { reports_.push_back(text); });
    }
};

TEST_F(SettingsStoreTest, WritesSurviveReopeningInAFileOnlyTheUserCanRead) {
    RegKey key = Create("Software\\TheTOVRIK\\MorvelantDesktop");
    ASSERT_EQ(WriteDword(store_, key, "FloatingMode", 1), RegStatus::Success);
    // The size counts the closing zero: six characters and one make 7. The file text below shows
    // the string without it.
    ASSERT_EQ(store_.SetValue(key, "Name", RegType::Sz, "Bank A", 7), RegStatus::Success);

    // Each key on the path gets a section of its own, even the two parents that hold no values.
    EXPECT_EQ(SettingsTestFolder::Read(folder_.UserFile()), "REGEDIT4\n"
                                                            "\n[Software]\n"
                                                            "\n[Software\\TheTOVRIK]\n"
                                                            "\n[Software\\TheTOVRIK\\MorvelantDesktop]\n"
                                                            "\"FloatingMode\"=dword:00000001\n"
                                                            "\"Name\"=\"Bank A\"\n");
    struct stat st {};
    ASSERT_EQ(::stat(folder_.UserFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SettingsStore again;
    RegKey reopened = 0;
    // Opened in lower case on purpose: the file keeps the spelling used at creation, but lookup
    // ignores it.
    ASSERT_EQ(
        again.OpenKey(kHKeyCurrentUser, "software\\thetovrik\\morvelantdesktop", RegAccess::Read, reopened),
        RegStatus::Success);
    EXPECT_EQ(ReadDword(again, reopened, "floatingmode"), 1u);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(SettingsStoreTest, AValueSetWithItsKeyMadeWritesTheFileOnce) {
    int writes = 0;
    // The hook runs before each commit of the file, so its count is the number of writes.
    store_.SetBeforeCommitHook([&] { ++writes; });
    const uint32_t one = 1;
    // Three keys and a value are made here, yet the file is written once. Separate CreateKey and
    // SetValue calls could not promise that.
    ASSERT_EQ(store_.SetValueCreating(kHKeyCurrentUser, "Software\\TheTOVRIK\\MorvelantDesktop",
                                      "FloatingMode", RegType::Dword, &one, sizeof one),
              RegStatus::Success);
    EXPECT_EQ(writes, 1);
    ASSERT_EQ(store_.SetValueCreating(kHKeyCurrentUser, "software\\thetovrik\\morvelantdesktop", "Name",
                                      RegType::Sz, "Bank A", 7),
              RegStatus::Success);
    EXPECT_EQ(writes, 2);
    // The second call used lower case and still landed in the same section, under the first
    // spelling.
    EXPECT_EQ(SettingsTestFolder::Read(folder_.UserFile()), "REGEDIT4\n"
                                                            "\n[Software]\n"
                                                            "\n[Software\\TheTOVRIK]\n"
                                                            "\n[Software\\TheTOVRIK\\MorvelantDesktop]\n"
                                                            "\"FloatingMode\"=dword:00000001\n"
                                                            "\"Name\"=\"Bank A\"\n");
    EXPECT_EQ(store_.SetValueCreating(kHKeyLocalMachine, "Software", "Name", RegType::Sz, "x", 2),
              RegStatus::AccessDenied);
    EXPECT_EQ(store_.SetValueCreating(kHKeyCurrentUser, "Software\\Bad\x01Key", "Name", RegType::Sz, "x", 2),
              RegStatus::InvalidParameter);
    // Both refused calls, one for the read-only machine root and one for a control character in
    // the key name, must fail before anything is committed.
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(SettingsStoreTest, EveryNameAndValueTheStoreAcceptsSurvivesTheFile) {
    // Each character could upset the file syntax: a bracket closes a section, a semicolon starts a
    // comment, and a minus right after the opening bracket marks a key for deletion in registry
    // text.
    const char* keyName = "-Odd ] [\"name\" ;x";
    RegKey key = Create(keyName);
    // The names try quotes, a backslash just before the closing quote, a leading space, an equals
    // sign that could pass for the separator, and bytes above 127.
    const std::string names[] = {"a \"quoted\" name", "back\\slash\\", " lead", "=hex\\", "\xE9t\xE9"};
    // The zero is appended by hand because text.size() is passed as the data size, and the value
    // read back must match it byte for byte, closing zero included.
    const std::string text = std::string("C:\\dir\\\"x\"\r\n\x7f\xff end\\") + '\0';
    for (const std::string& name : names)
        ASSERT_EQ(store_.SetValue(key, name, RegType::Sz, text.data(), static_cast<uint32_t>(text.size())),
                  RegStatus::Success)
            << name;
    SettingsStore again;
    RegKey reopened = 0;
    ASSERT_EQ(again.OpenKey(kHKeyCurrentUser, keyName, RegAccess::Read, reopened), RegStatus::Success);
    for (const std::string& name : names) {
        SettingsValue value;
        ASSERT_EQ(again.QueryValue(reopened, name, value), RegStatus::Success) << name;
        EXPECT_EQ(value, (SettingsValue{RegType::Sz, text})) << name;
    }
    EXPECT_TRUE(reports_.empty());
}

TEST_F(SettingsStoreTest, KeyAndValueNamesIgnoreCase) {
    RegKey first = Create("Software\\WorkSpaceSettings");
    // This spelling differs in case only, so it must give a handle on the first key and not make
    // another.
    RegKey second = Create("SOFTWARE\\WorkspaceSettings");
    ASSERT_EQ(WriteDword(store_, first, "TwinHorizontalMonitors", 7), RegStatus::Success);
    EXPECT_EQ(ReadDword(store_, second, "twinhorizontalmonitors"), 7u);
    std::string name;
    ASSERT_EQ(store_.EnumKey(kHKeyCurrentUser, 0, name), RegStatus::Success);
    ASSERT_EQ(store_.EnumKey(Create("Software"), 0, name), RegStatus::Success);
    // The first spelling is the one kept, and the end of the list at index 1 shows that there is a
    // single key.
    EXPECT_EQ(name, "WorkSpaceSettings");
    EXPECT_EQ(store_.EnumKey(Create("Software"), 1, name), RegStatus::NoMoreItems);
}

TEST_F(SettingsStoreTest, QueryFollowsTheRegistrySizeRules) {
    RegKey key = Create("K");
    ASSERT_EQ(store_.SetValue(key, "Text", RegType::Sz, "abcdef", 7), RegStatus::Success);
    uint32_t type = 0, size = 0;
    // With no buffer the call succeeds and only tells the size needed, here 7 for "abcdef" and its
    // zero.
    EXPECT_EQ(store_.QueryValue(key, "Text", &type, nullptr, &size), RegStatus::Success);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, RegType::Sz);
    uint8_t small[4];
    // The size goes in as the room available and comes out as the length of the data, so it must
    // be set again before each query. With room for 4 the answer is MoreData and size becomes 7.
    size = sizeof small;
    EXPECT_EQ(store_.QueryValue(key, "Text", &type, small, &size), RegStatus::MoreData);
    EXPECT_EQ(size, 7u);
    uint8_t big[16] = {};
    size = sizeof big;
    EXPECT_EQ(store_.QueryValue(key, "Text", &type, big, &size), RegStatus::Success);
    EXPECT_STREQ(reinterpret_cast<char*>(big), "abcdef");
    EXPECT_EQ(store_.QueryValue(key, "Missing", &type, big, &size), RegStatus::FileNotFound);
    EXPECT_EQ(store_.QueryValue(12345, "Text", &type, big, &size), RegStatus::InvalidHandle);
    // The file holds one value per line, so a name with a line break in it is refused.
    EXPECT_EQ(store_.SetValue(key, "Bad\nName", RegType::Sz, "x", 2), RegStatus::InvalidParameter);
    EXPECT_EQ(store_.DeleteValue(key, "Text"), RegStatus::Success);
    EXPECT_EQ(store_.DeleteValue(key, "Text"), RegStatus::FileNotFound);
}

TEST_F(SettingsStoreTest, AHandleOnADeletedKeyAnswersKeyDeletedUntilItIsCreatedAgain) {
    RegKey parent = Create("Software\\TheTOVRIK");
    RegKey key = Create("Software\\TheTOVRIK\\Global");
    ASSERT_EQ(WriteDword(store_, key, "v", 1), RegStatus::Success);
    EXPECT_EQ(store_.DeleteKey(kHKeyCurrentUser, "Software"), RegStatus::AccessDenied); // has sub keys
    // The delete goes through the parent's handle while key is still open, which is what leaves
    // key pointing at a deleted key.
    ASSERT_EQ(store_.DeleteKey(parent, "global"), RegStatus::Success);
    ReadDword(store_, key, "v", RegStatus::KeyDeleted);
    EXPECT_EQ(WriteDword(store_, key, "v", 2), RegStatus::KeyDeleted);
    RegKey again = Create("Global", parent);
    // The key made anew starts empty: the "v" written before the delete does not come back.
    ReadDword(store_, again, "v", RegStatus::FileNotFound);
    // A handle on a deleted key still has to be closed, and closing works once; after that the
    // number is no longer a handle.
    EXPECT_EQ(store_.CloseKey(key), RegStatus::Success);
    EXPECT_EQ(store_.CloseKey(key), RegStatus::InvalidHandle);
}

TEST_F(SettingsStoreTest, TheMachineRootIsOnlyRead) {
    // The file is planted after store_ was built, so the test passes only if the store reads it
    // later than its constructor.
    SettingsTestFolder::Write(folder_.MachineFile(), "REGEDIT4\n\n[Software\\TheTOVRIK\\Global]\n"
                                                     "\"CompressCmd\"=\"gzip\"\n");
    RegKey key = 0;
    EXPECT_EQ(
        store_.CreateKey(kHKeyLocalMachine, "Software\\TheTOVRIK\\Debugging", RegAccess::AllAccess, key),
        RegStatus::AccessDenied);
    // Asking for full access to an existing machine key works, because nothing has to be made. The
    // refusal comes when a value is set through the handle.
    ASSERT_EQ(store_.CreateKey(kHKeyLocalMachine, "Software\\TheTOVRIK\\Global", RegAccess::AllAccess, key),
              RegStatus::Success);
    char text[16] = {};
    uint32_t size = sizeof text;
    EXPECT_EQ(store_.QueryValue(key, "compresscmd", nullptr, reinterpret_cast<uint8_t*>(text), &size),
              RegStatus::Success);
    EXPECT_STREQ(text, "gzip");
    EXPECT_EQ(store_.SetValue(key, "CompressCmd", RegType::Sz, "rm", 3), RegStatus::AccessDenied);
    EXPECT_EQ(SettingsTestFolder::Read(folder_.MachineFile()),
              "REGEDIT4\n\n[Software\\TheTOVRIK\\Global]\n\"CompressCmd\"=\"gzip\"\n");
}

TEST_F(SettingsStoreTest, ADamagedUserFileIsMovedAsideAndReported) {
    const std::string damaged = "REGEDIT4\n\n[Software]\n\"v\"=dword:0000\x01\x02garbage\n\"w\"=\"cut";
    SettingsTestFolder::Write(folder_.UserFile(), damaged);
    SettingsTestFolder::Write(folder_.MachineFile(), "REGEDIT4\n\n[Software]\n\"v\"=dword:00000005\n");
    SettingsStore store;
    store.SetReporter([this](const std::string& text) { reports_.push_back(text); });

    RegKey user = 0, machine = 0;
    EXPECT_EQ(store.OpenKey(kHKeyCurrentUser, "Software", RegAccess::Read, user), RegStatus::FileNotFound);
    ASSERT_EQ(store.OpenKey(kHKeyLocalMachine, "Software", RegAccess::Read, machine), RegStatus::Success);
    // The machine file has a "v" under the same path, so this shows that damage to the user file
    // does not touch the machine's values.
    EXPECT_EQ(ReadDword(store, machine, "v"), 5u);

    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("Settings file " + folder_.UserFile() +
                               " is damaged (line 5: the text ends in "
                               "the middle of a line); it was moved aside to " +
                               folder_.UserFile() + ".damaged-"),
              std::string::npos)
        << reports_[0];
    // With nothing to keep, no new user file is made until the next write.
    EXPECT_FALSE(std::filesystem::exists(folder_.UserFile()));
    int asideFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Folder() + "/config")) {
        if (entry.path().filename().string().starts_with("user.reg.damaged-")) {
            ++asideFiles;
            // The moved file must hold the damaged bytes unchanged, so that its owner can still
            // mend it by hand.
            EXPECT_EQ(SettingsTestFolder::Read(entry.path()), damaged);
        }
    }
    EXPECT_EQ(asideFiles, 1);

    RegKey created = 0;
    // The store stays usable after the damage: the key is made from nothing and takes values
    // again.
    ASSERT_EQ(store.CreateKey(kHKeyCurrentUser, "Software", RegAccess::AllAccess, created),
              RegStatus::Success);
    EXPECT_EQ(WriteDword(store, created, "v", 9), RegStatus::Success);
    EXPECT_EQ(ReadDword(store, created, "v"), 9u);
}

// Damaged user files of six kinds: every value that still reads is kept in a new file, the damaged
// file is set aside beside it byte for byte, and the user is told once.
TEST(SettingsDamageTest, EveryValueThatStillReadsIsKeptAndTheDamagedFileSetAside) {
    // Names in kept must have an entry in expected, since at() throws otherwise. Names in lost
    // need none, which is why "Blob" is missing there.
    struct Case {
        const char* fixture;
        std::vector<const char*> kept;
        std::vector<const char*> lost;
    };
    const Case cases[] = {
        {"cut-mid-value.reg", {"AutoLogon", "LogonName", "Name"}, {"Port"}},
        {"garbage-line.reg", {"AutoLogon", "LogonName", "Name", "Port"}, {}},
        {"no-header.reg", {"AutoLogon", "LogonName", "Name", "Port"}, {}},
        {"broken-key-line.reg", {"AutoLogon", "LogonName"}, {"Name", "Port"}},
        {"short-dword.reg", {"LogonName", "Name", "Port"}, {"AutoLogon"}},
        {"bad-hex.reg", {"AutoLogon", "LogonName", "Name", "Port"}, {"Blob"}},
    };
    // A dword is compared as its four raw bytes, lowest first, so 1 is 01 00 00 00. The length is
    // needed because the literal holds zeros.
    const std::map<std::string, std::string> expected = {{"AutoLogon", std::string("\x01\0\0\0", 4)},
                                                         {"LogonName", "trader"},
                                                         {"Name", "London"},
                                                         {"Port", "8200"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A new folder for each case keeps the set-aside files of earlier rounds out of the count
        // below.
        SettingsTestFolder folder;
        const std::string damaged = SettingsTestFolder::Read(
            (std::filesystem::path(TOVRIK_FIXTURES_DIR) / "settings-damaged" / c.fixture).string());
        ASSERT_FALSE(damaged.empty());
        SettingsTestFolder::Write(folder.UserFile(), damaged);
        std::vector<std::string> reports;
        SettingsStore store;
        store.SetReporter([&](const std::string& text) { reports.push_back(text); });

        // Looks for "Name" and "Port" in the "Server Bank0" sub key and for other names in its
        // parent. A missing key and a missing value both give nullopt, so a broken key line that
        // loses the whole sub key counts as lost values.
        auto read = [&](const char* name) -> std::optional<std::string> {
            const bool inBank = std::string_view(name) == "Name" || std::string_view(name) == "Port";
            RegKey key = 0;
            const std::string path =
                std::string("Software\\TheTOVRIK\\MorvelantDesktop") + (inBank ? "\\Server Bank0" : "");
            if (store.OpenKey(kHKeyCurrentUser, path, RegAccess::Read, key) != RegStatus::Success)
                return std::nullopt;
            SettingsValue value;
            const long status = store.QueryValue(key, name, value);
            store.CloseKey(key);
            if (status != RegStatus::Success)
                return std::nullopt;
            // Text data carries its closing zero, which c_str() drops: the five bytes of "8200"
            // and its zero compare equal to the four characters expected. A dword keeps all its
            // bytes, as its zeros are part of the number.
            return value.type == RegType::Dword ? value.data : std::string(value.data.c_str());
        };
        for (const char* name : c.kept)
            EXPECT_EQ(read(name), expected.at(name)) << name;
        for (const char* name : c.lost)
            EXPECT_EQ(read(name), std::nullopt) << name;

        int asideFiles = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Folder() + "/config")) {
            if (entry.path().filename().string().starts_with("user.reg.damaged-")) {
                ++asideFiles;
                EXPECT_EQ(SettingsTestFolder::Read(entry.path()), damaged);
            }
        }
        EXPECT_EQ(asideFiles, 1);
        ASSERT_TRUE(std::filesystem::exists(folder.UserFile()));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("values that still read were kept"), std::string::npos) << reports[0];
        const std::string notice = store.TakeUserNotice();
        EXPECT_NE(notice.find("Your settings file was damaged"), std::string::npos) << notice;
        // Taking the notice also clears it, so the user is not told twice.
        EXPECT_EQ(store.TakeUserNotice(), "");

        // A new store over the new file reads it whole, with nothing more to tell.
        SettingsStore again;
        std::vector<std::string> more;
        again.SetReporter([&](const std::string& text) { more.push_back(text); });
        RegKey key = 0;
        EXPECT_EQ(
            again.OpenKey(kHKeyCurrentUser, "Software\\TheTOVRIK\\MorvelantDesktop", RegAccess::Read, key),
            RegStatus::Success);
        EXPECT_TRUE(more.empty());
        EXPECT_EQ(again.TakeUserNotice(), "");
    }
}

TEST_F(SettingsStoreTest, ADamagedMachineFileIsReportedAndLeftAlone) {
    SettingsTestFolder::Write(folder_.MachineFile(), "not a settings file\n");
    SettingsStore store;
    store.SetReporter([this](const std::string& text) { reports_.push_back(text); });
    RegKey key = 0;
    EXPECT_EQ(store.OpenKey(kHKeyLocalMachine, "Software", RegAccess::Read, key), RegStatus::FileNotFound);
    // Opened twice on purpose: the count below shows that the damage is reported once, not at each
    // access.
    EXPECT_EQ(store.OpenKey(kHKeyLocalMachine, "Software", RegAccess::Read, key), RegStatus::FileNotFound);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0],
              "Settings file " + folder_.MachineFile() +
                  " is damaged (line 1: the text does not start with a registry header); its values "
                  "are ignored.");
    EXPECT_EQ(SettingsTestFolder::Read(folder_.MachineFile()), "not a settings file\n");
}

TEST_F(SettingsStoreTest, AWriterKilledBeforeItsRenameLeavesThePreviousFile) {
    RegKey key = Create("K");
    ASSERT_EQ(WriteDword(store_, key, "kept", 1), RegStatus::Success);
    const std::string before = SettingsTestFolder::Read(folder_.UserFile());

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore store;
        // SIGKILL cannot be caught, so the child dies at the commit with no chance to tidy up, as
        // in a sudden crash.
        store.SetBeforeCommitHook([] { ::raise(SIGKILL); });
        RegKey k = 0;
        store.CreateKey(kHKeyCurrentUser, "K", RegAccess::AllAccess, k);
        WriteDword(store, k, "lost", 2);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(WaitForChild(child, &status, "the killed writer"), child);
    // Had the hook not run, the child would have reached its plain exit and this check would fail,
    // so the test cannot pass without the kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    EXPECT_EQ(SettingsTestFolder::Read(folder_.UserFile()), before);
    // The parent's next write must work in spite of what the dead child left behind. The "kept"
    // value survives, "lost" was never committed, and no temporary file remains.
    ASSERT_EQ(WriteDword(store_, key, "after", 3), RegStatus::Success);
    EXPECT_EQ(ReadDword(store_, key, "kept"), 1u);
    EXPECT_EQ(ReadDword(store_, key, "after"), 3u);
    ReadDword(store_, key, "lost", RegStatus::FileNotFound);
    EXPECT_FALSE(std::filesystem::exists(folder_.UserFile() + ".tmp"));
}

TEST_F(SettingsStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kValuesEach = 200;
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            // Each child builds its own store after the fork, so the two share nothing but the
            // file.
            SettingsStore store;
            RegKey key = 0;
            // Failures are counted and passed on through the exit code, 1 if there were any.
            // Leaving by _exit keeps the child from running the rest of the test program.
            int failures =
                store.CreateKey(kHKeyCurrentUser, "Software\\Race", RegAccess::AllAccess, key) != 0;
            for (int i = 0; i < kValuesEach; ++i)
                failures += WriteDword(store, key, "p" + std::to_string(p) + "_" + std::to_string(i),
                                       static_cast<uint32_t>(i)) != 0;
            ::_exit(failures ? 1 : 0);
        }
    }
    // Both children must have ended before the file is read, or values could still be on their
    // way.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(WaitForChild(child, &status, "a writing child"), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegKey key = 0;
    ASSERT_EQ(store_.OpenKey(kHKeyCurrentUser, "Software\\Race", RegAccess::Read, key), RegStatus::Success);
    // All 400 values are looked up. The names differ by process, as in p0_57 and p1_57, so a child
    // that wrote the file back from an old copy would drop some of the other's, and they would be
    // missing here.
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kValuesEach; ++i)
            EXPECT_EQ(ReadDword(store_, key, ("p" + std::to_string(p) + "_" + std::to_string(i)).c_str()),
                      static_cast<uint32_t>(i));
    }
}

} // namespace
} // namespace TheTovrik::platform
