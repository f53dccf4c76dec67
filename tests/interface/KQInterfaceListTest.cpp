/*
 * Checks how a cache of interfaces finds them by number and version, pairs screens with field
 * lists and writes them to files from a save thread. The fixture gives a test its temporary folder
 * and a destruction counter. MakeCache installs TestBuilder, which makes the field lists, and
 * Drain empties the save queue and stops the thread, so saved files are inspected after Drain. The
 * later tests set file times by hand to check the clean-up by calendar month, and the last one
 * checks how the cache folder is resolved.
 */
#include "interface/KQInterfaceList.h"
#include "../common/BoundedWait.h"

#include "../platform/SettingsTestFolder.h"
#include "../util/RecordingLogSink.h"
#include "interface/InterfaceDefinition.h"
#include "platform/WallClock.h"
#include "util/BufferStream.h"
#include "util/Logger.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace TheTovrik {

// Stands in for the field model's field list: remembers what it was built from and counts its
// destruction.
class FieldList {
public:
    // Keeps a reference to the counter, so the counter must outlive the list. Here it is a fixture
    // member, while the caches that own the lists are locals of the tests.
    FieldList(int32_t fields, std::atomic<int>& destroyed) : fields_(fields), destroyed_(destroyed) {}
    ~FieldList() { ++destroyed_; }
    int32_t Fields() const { return fields_; }

private:
    int32_t fields_;
    std::atomic<int>& destroyed_;
};

namespace {

using Bytes = std::vector<uint8_t>;
using testing::RecordingLogSink;

constexpr int32_t kTovrikScreenKind = 4;
constexpr int32_t kDataCalcKind = 3;

// Builds field lists for the screen kinds, as the field peers do.
class TestBuilder : public FieldListBuilder {
public:
    explicit TestBuilder(std::atomic<int>& destroyed) : destroyed_(destroyed) {}

    // A missing definition is mapped to kind -1 instead of being dereferenced. The list is
    // returned with its own deleter, so the owner can destroy it without knowing the definition of
    // FieldList.
    OwnedFieldList BuildImage(KQInterface& iface) override {
        const int32_t kind = iface.GetDefinition() ? iface.GetDefinition()->GetKind() : -1;
        if (kind != InterfaceKindScreen && kind != kTovrikScreenKind)
            return OwnedFieldList();
        return OwnedFieldList(new FieldList(iface.GetElementCount(), destroyed_),
                              FieldListDeleter{[](FieldList* list) { delete list; }});
    }

private:
    std::atomic<int>& destroyed_;
};

class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tovrik-sif-XXXXXX";
        path_ = std::string(mkdtemp(pattern)) + "/";
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing a filesystem error
        // out of a destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }
    // Plain concatenation is enough because the constructor ends path_ with a slash.
    std::string File(const std::string& name) const { return path_ + name; }
    bool Has(const std::string& name) const { return std::filesystem::exists(File(name)); }

private:
    std::string path_;
};

// Builds an interface of two fields: field 0 carries the version, or nothing when none is given,
// and field 1 a title and an integer. Each field is added before its properties, since a set on an
// unknown field is refused.
std::unique_ptr<KQInterface> Screen(int32_t number, std::optional<int32_t> version,
                                    int32_t kind = InterfaceKindScreen) {
    auto iface = std::make_unique<KQInterface>(kind, static_cast<uint32_t>(number));
    iface->AddField(0);
    if (version)
        iface->SetInt(0, KQInterfaceList::kVersionProperty, *version);
    iface->AddField(1);
    iface->SetString(1, 8000, "Price");
    iface->SetInt(1, 1, 10);
    return iface;
}

// Serializes into memory, which gives the tests a byte-exact picture to compare with a file.
Bytes Saved(KQInterface& iface) {
    BufferStream stream(0, true);
    EXPECT_TRUE(iface.SaveToStream(&stream));
    return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

// A file that cannot be opened yields an empty vector, so comparing it with saved bytes fails
// without a separate check.
Bytes FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class KQInterfaceListTest : public ::testing::Test {
protected:
    // With startSaving false the requests stay queued until Drain starts the thread, which lets a
    // test act between the add and the write.
    std::unique_ptr<KQInterfaceList> MakeCache(bool startSaving = true) {
        auto cache = std::make_unique<KQInterfaceList>(folder.Path(), startSaving);
        cache->SetFieldListBuilder(std::make_unique<TestBuilder>(destroyed));
        return cache;
    }
    // Writes everything queued, then stops the save thread.
    static void Drain(KQInterfaceList& cache) {
        // Start is needed for caches built with startSaving false, as nothing would empty their
        // queue otherwise; it is also called on caches that are already saving.
        cache.Start();
        EXPECT_TRUE(cache.Shutdown(true, kTestWaitLimitMs)) << "the save thread never finished its queue";
    }

    TempFolder folder;
    std::atomic<int> destroyed{0};
};

TEST_F(KQInterfaceListTest, AddedScreenIsCachedUnderItsKeyAndWrittenToAFileThatReloadsEqual) {
    auto cache = MakeCache();
    auto iface = Screen(42, 3);
    // The raw pointer is taken before the move empties the unique_ptr. The cache keeps this same
    // object, so later lookups can be compared by address.
    KQInterface* added = iface.get();
    const Bytes expected = Saved(*iface);
    cache->AddInterface(42, 3, std::move(iface));

    // The version sits above the low 16 bits and the number within them: 3 * 65536 + 42 is
    // 0x0003002A.
    EXPECT_EQ(KQInterfaceList::MakeKey(42, 3), 0x0003002Au);
    EXPECT_EQ(cache->FindByNumber(42, 3), added);
    EXPECT_EQ(cache->FindByNumber(42, 2), nullptr);
    ASSERT_NE(cache->FindFieldList(added), nullptr);
    EXPECT_EQ(cache->FindFieldList(added)->Fields(), 2);

    Drain(*cache);
    ASSERT_TRUE(folder.Has("Screen0042_v3.sif"));
    EXPECT_EQ(FileBytes(folder.File("Screen0042_v3.sif")), expected);
    // Built with number 0, so the 42 checked below can only have come from the file.
    KQInterface reloaded(InterfaceKindScreen, 0);
    ASSERT_TRUE(reloaded.LoadFromFile(folder.File("Screen0042_v3.sif").c_str()));
    EXPECT_EQ(reloaded.GetNumber(), 42);
    EXPECT_EQ(Saved(reloaded), expected);
}

TEST_F(KQInterfaceListTest, AVersionMismatchIsCachedUnderTheOwnKeyAndLoggedOnce) {
    RecordingLogSink log;
    auto cache = MakeCache();
    auto iface = Screen(42, 3);
    KQInterface* added = iface.get();
    // The caller says version 4 but field 0 holds 3. The interface's own version decides both the
    // key and the file name.
    cache->AddInterface(42, 4, std::move(iface));
    EXPECT_EQ(cache->FindByNumber(42, 4), nullptr);
    EXPECT_EQ(cache->FindByNumber(42, 3), added);
    const std::string text = "Error:: The sid 42 & version  4 does not match with iface sid 42& version 3\n";
    size_t matching = 0;
    for (const auto& record : log.Records()) {
        if (record.text == text) {
            ++matching;
            EXPECT_EQ(record.id, LogId::InterfaceInformation);
        }
    }
    EXPECT_EQ(matching, 1u);
    Drain(*cache);
    EXPECT_TRUE(folder.Has("Screen0042_v3.sif"));
    EXPECT_FALSE(folder.Has("Screen0042_v4.sif"));
}

TEST_F(KQInterfaceListTest, AScreenWithoutVersionIsVersionZero) {
    RecordingLogSink log;
    auto cache = MakeCache();
    // Without the version property the interface counts as version 0, which agrees with the 0
    // passed in, so no mismatch is logged.
    cache->AddInterface(42, 0, Screen(42, std::nullopt));
    EXPECT_NE(cache->FindByNumber(42, 0), nullptr);
    EXPECT_EQ(log.Count("does not match"), 0u);
    Drain(*cache);
    EXPECT_TRUE(folder.Has("Screen0042_v0.sif"));
}

TEST_F(KQInterfaceListTest, OtherKindsGetNoFieldList) {
    auto cache = MakeCache();
    // TestBuilder returns an empty list for kind 3. The interface is cached all the same, only
    // without a field list.
    auto iface = Screen(9, 1, kDataCalcKind);
    KQInterface* added = iface.get();
    cache->AddInterface(9, 1, std::move(iface));
    EXPECT_EQ(cache->FindByNumber(9, 1), added);
    EXPECT_EQ(cache->FindFieldList(added), nullptr);
    EXPECT_EQ(cache->FindFieldList(nullptr), nullptr);
}

TEST_F(KQInterfaceListTest, TheFileHoldsTheInterfaceAsItWasWhenAdded) {
    // Saving is held back so that the changes below surely come before the write. The file can
    // then match only if adding took a snapshot.
    auto cache = MakeCache(false);
    auto iface = Screen(7, 1);
    const Bytes expected = Saved(*iface);
    KQInterface* added = iface.get();
    cache->AddInterface(7, 1, std::move(iface));
    // The GUI goes on changing the cached interface before the save runs.
    added->SetString(1, 8000, "A much longer title than before");
    added->AddField(2);
    Drain(*cache);
    EXPECT_EQ(FileBytes(folder.File("Screen0007_v1.sif")), expected);
}

TEST_F(KQInterfaceListTest, ChangesWhileTheSaveThreadWritesDoNotReachIt) {
    // Here the save thread runs from the start, so its writes overlap with the changes. Each file
    // must still hold the 2 fields from Screen and none of the 50 added afterwards.
    auto cache = MakeCache();
    for (int32_t number = 1; number <= 20; ++number) {
        auto iface = Screen(number, 1);
        KQInterface* added = iface.get();
        cache->AddInterface(number, 1, std::move(iface));
        for (int32_t field = 10; field < 60; ++field) {
            added->AddField(field);
            added->SetString(field, 8000, "changing");
        }
    }
    Drain(*cache);
    for (int32_t number = 1; number <= 20; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "Screen%04d_v1.sif", number);
        KQInterface reloaded(InterfaceKindScreen, 0);
        ASSERT_TRUE(reloaded.LoadFromFile(folder.File(name).c_str())) << name;
        EXPECT_EQ(reloaded.GetElementCount(), 2) << name;
    }
}

TEST_F(KQInterfaceListTest, SavesStillQueuedAtShutDownAreNotWritten) {
    {
        // The cache goes out of scope without Drain, so both requests are still queued when it is
        // destroyed.
        auto cache = MakeCache(false);
        cache->AddInterface(1, 1, Screen(1, 1));
        cache->AddInterface(2, 1, Screen(2, 1));
    }
    EXPECT_FALSE(folder.Has("Screen0001_v1.sif"));
    EXPECT_FALSE(folder.Has("Screen0002_v1.sif"));
}

TEST_F(KQInterfaceListTest, AReplacedEntryStaysUsableAndEverythingIsDestroyedAtShutDown) {
    {
        auto cache = MakeCache(false);
        auto first = Screen(5, 2);
        KQInterface* old = first.get();
        cache->AddInterface(5, 2, std::move(first));
        FieldList* oldList = cache->FindFieldList(old);
        auto second = Screen(5, 2);
        second->SetString(1, 8000, "Second");
        KQInterface* replacement = second.get();
        // Same number and version, hence the same key: lookups now give the second interface, but
        // the first and its field list stay alive inside the cache.
        cache->AddInterface(5, 2, std::move(second));
        EXPECT_EQ(cache->FindByNumber(5, 2), replacement);
        // Whoever still holds the old pointers may go on using them.
        EXPECT_STREQ(old->GetStringOr(1, 8000, ""), "Price");
        EXPECT_EQ(oldList->Fields(), 2);
        Drain(*cache);
        KQInterface reloaded(InterfaceKindScreen, 0);
        ASSERT_TRUE(reloaded.LoadFromFile(folder.File("Screen0005_v2.sif").c_str()));
        // Both adds lead to the same file name, and the file must end up with the replacement's
        // text.
        EXPECT_STREQ(reloaded.GetStringOr(1, 8000, ""), "Second");
        // Stopping the save thread destroys no field list; both go when the cache itself does, at
        // the end of the block.
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST_F(KQInterfaceListTest, AFailedSaveIsDropped) {
    auto cache = std::make_unique<KQInterfaceList>(folder.File("file-not-folder"), false);
    // A regular file takes the place of the cache folder, so no file can be created beneath it.
    // The swap follows the construction because a directory of that name would have to be removed
    // first.
    std::filesystem::remove_all(folder.File("file-not-folder"));
    std::ofstream(folder.File("file-not-folder")) << "x";
    cache->AddInterface(3, 1, Screen(3, 1));
    KQInterfaceSaveRequest request;
    EXPECT_FALSE(cache->ProcessSaveRequest(&request));
    EXPECT_FALSE(cache->ProcessSaveRequest(nullptr));
    Drain(*cache);
    // A failed save costs only the file; the interface can still be found in memory.
    EXPECT_NE(cache->FindByNumber(3, 1), nullptr);
}

// Seconds of a UTC calendar date at noon.
int64_t Utc(int year, int month, int day) {
    struct tm date {};
    // tm counts years from 1900 and months from 0, so April 2026 becomes 126 and 3. timegm reads
    // the fields as UTC, and noon keeps the date unchanged in zones less than twelve hours away.
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = 12;
    return static_cast<int64_t>(timegm(&date));
}

void Touch(const std::string& path, int64_t accessed, int64_t modified) {
    // The temporary stream is closed at the end of this statement. Setting the times has to come
    // afterwards, because writing would move them again.
    std::ofstream(path) << "x";
    const struct timespec times[2] = {{static_cast<time_t>(accessed), 0}, {static_cast<time_t>(modified), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(KQInterfaceListTest, CleanUpDeletesExactlyTheFilesUnusedForTwoMonths) {
    struct Case {
        const char* name;
        int64_t accessed;
        int64_t modified;
        bool kept;
    };
    // Age is the difference in calendar months between the clock's April 2026 and the later of the
    // two times. January 31 is 3 months back and goes, while February 1, one day later, is 2 back
    // and stays. April 2025 is 12 back, not 0. The last two names do not fit the pattern and stay
    // whatever their age.
    const Case cases[] = {
        {"Screen0001_v0.sif", Utc(2026, 1, 31), Utc(2026, 1, 2), false},
        {"Screen0002_v0.sif", Utc(2026, 2, 1), Utc(2026, 1, 1), true},
        {"Screen0003_v1.sif", Utc(2026, 4, 3), Utc(2026, 4, 3), true},
        {"Screen0004_v0.sif", Utc(2025, 12, 1), Utc(2025, 12, 1), false},
        {"Screen0005_v0.sif", Utc(2025, 3, 1), Utc(2026, 3, 9), true}, // changed recently
        {"Screen0006_v0.sif", Utc(2025, 4, 20), Utc(2025, 4, 20), false},
        {"Other0007.sif", Utc(2020, 1, 1), Utc(2020, 1, 1), true},
        {"Screen0008.txt", Utc(2020, 1, 1), Utc(2020, 1, 1), true},
    };
    for (const Case& c : cases)
        Touch(folder.File(c.name), c.accessed, c.modified);

    // The clock takes milliseconds, hence the factor. It is installed before the cache is built,
    // since building and destroying the cache is all that triggers the clean-up here.
    platform::ManualWallClock clock(Utc(2026, 4, 15) * 1000);
    platform::ScopedWallClock installed(clock);
    MakeCache(false).reset();
    for (const Case& c : cases)
        EXPECT_EQ(folder.Has(c.name), c.kept) << c.name;
}

TEST_F(KQInterfaceListTest, CleanUpComparesMonthsAcrossTheYear) {
    Touch(folder.File("Screen0001_v0.sif"), Utc(2025, 11, 30), Utc(2025, 11, 30));
    Touch(folder.File("Screen0002_v0.sif"), Utc(2025, 10, 31), Utc(2025, 10, 31));
    auto cache = MakeCache(false);
    // Counted in months from the start of 2025, January 2026 is 13. November is 11, so 2 months
    // old and kept; October is 10, so 3 months old and removed.
    EXPECT_EQ(cache->RemoveUnusedFiles(Utc(2026, 1, 10) * 1000), 1);
    EXPECT_TRUE(folder.Has("Screen0001_v0.sif"));
    EXPECT_FALSE(folder.Has("Screen0002_v0.sif"));
}

TEST(KQInterfaceListFolderTest, TheFolderComesFromTheProfileOrTheUserCache) {
    platform::testing::SettingsTestFolder settings;
    const std::string cacheHome = settings.Folder() + "/cache";
    const char* previous = std::getenv("XDG_CACHE_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer is only tested for null.
    const std::string saved = previous ? previous : "";
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);

    EXPECT_EQ(KQInterfaceList::ResolveCacheFolder(), cacheHome + "/TheTOVRIK/");
    // A relative entry is placed beneath the default folder, whereas the absolute one below
    // replaces it. Both results end in a slash.
    WriteProfileString("Paths", "sif", "screens");
    EXPECT_EQ(KQInterfaceList::ResolveCacheFolder(), cacheHome + "/TheTOVRIK/screens/");
    WriteProfileString("Paths", "sif", (settings.Folder() + "/elsewhere/").c_str());
    EXPECT_EQ(KQInterfaceList::ResolveCacheFolder(), settings.Folder() + "/elsewhere/");
    {
        const std::string cwd = std::filesystem::current_path();
        // An empty folder argument makes the cache resolve its own folder and create it, without
        // changing the working directory.
        KQInterfaceList cache({}, false);
        EXPECT_EQ(cache.GetCacheFolder(), settings.Folder() + "/elsewhere/");
        EXPECT_TRUE(std::filesystem::is_directory(settings.Folder() + "/elsewhere"));
        EXPECT_EQ(std::filesystem::current_path(), cwd);
    }

    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (previous)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}

} // namespace
} // namespace TheTovrik
