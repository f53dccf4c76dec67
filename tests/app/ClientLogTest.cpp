/*
 * Checks the client log against real files in a test folder: how records are written, parsed,
 * numbered, filtered and dropped once a limit is passed. The fixture fixes the wall clock and the
 * time zone, so that written lines can be compared as exact text. Some tests drive Log directly;
 * others go through LogManager, which opens the log from a path and takes its limits from the
 * profile settings. Views attached to the log note the numbers of added and removed entries, which
 * shows what a reduction dropped.
 */
#include "app/AppStrings.h"
#include "app/ConnectionIdentity.h"
#include "app/Log.h"
#include "app/LogEntry.h"
#include "app/LogFilter.h"
#include "app/LogManager.h"
#include "app/LogView.h"

#include "../platform/SettingsTestFolder.h"
#include "../util/RecordingLogSink.h"
#include "platform/WallClock.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace TheTovrik {
namespace {

// 2026-12-12 19:11:07 UTC.
constexpr int64_t kNowMs = 1797102667000;
// kNowMs as the log writes it in UTC, on a 12-hour clock: 19:11:07 becomes 7:11:07 PM.
constexpr const char* kNowText = "12/12/2026 7:11:07 PM";

class FakeConnection : public ConnectionIdentity {
public:
    bool GetServerAddress(std::string& server, std::string& host, int32_t& port) const override {
        server = "Bank A";
        host = "host1";
        port = 7001;
        return true;
    }
    std::string GetLogonUserName() const override { return "jdoe"; }
};

// Notes entry numbers in the order the log reports them. The optional counter goes up on
// destruction, so a test can tell that the log side deleted the view; it must outlive the view.
class RecordingView : public LogView {
public:
    explicit RecordingView(int* deletions = nullptr) : deletions_(deletions) {}
    ~RecordingView() override {
        if (deletions_)
            ++*deletions_;
    }
    void OnEntryAdded(const LogEntry& entry) override { added.push_back(entry.Number); }
    void OnEntryRemoved(int number) override { removed.push_back(number); }

    std::vector<int> added;
    std::vector<int> removed;

private:
    int* deletions_;
};

class ClientLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // An unset TZ is kept apart from an empty one, so that TearDown can unset it again instead
        // of leaving an empty value.
        savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        // Only the path is set here; a test that needs earlier content writes it before it opens
        // the log.
        path_ = settings_.Folder() + "/ClientLog.txt";
    }
    void TearDown() override {
        // A test registers a connection that lives on its own stack, so the pointer must not
        // survive into the next test.
        ConnectionIdentity::SetDefault(nullptr);
        if (savedTz_)
            ::setenv("TZ", savedTz_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    std::string ReadFile() const { return platform::testing::SettingsTestFolder::Read(path_); }
    void WriteFile(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
    // The file split at line feeds. The feed that ends the last record adds no empty entry, so the
    // size equals the number of records, and a torn last line still counts.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Names server and user itself, so the written line does not depend on the default connection.
    static LogEntry Notice(const std::string& text) {
        return LogEntry(text, LogEntry::kMisc, 0, "srv", "usr");
    }

    platform::testing::SettingsTestFolder settings_;
    // Must stay declared before installed_, which is built from it and has to be destroyed first.
    platform::ManualWallClock clock_{kNowMs};
    platform::ScopedWallClock installed_{clock_};
    std::optional<std::string> savedTz_;
    std::string path_;
};

// AddEntry writes the assigned number back into the caller's entry. A line holds number, type,
// date, user, server, text and level, so user comes before server, the reverse of the
// constructor's arguments. Without a default connection both get their unknown texts.
TEST_F(ClientLogTest, FirstRecordOfAnEmptyFileIsNumberZero) {
    LogManager manager(path_);
    LogEntry entry(AppStrings::kMailSupportDisabled, LogEntry::kMisc, 0);
    ASSERT_TRUE(manager.AddEntry(entry));
    EXPECT_EQ(entry.Number, 0);
    EXPECT_EQ(ReadFile(),
              std::string("0|1|") + kNowText + "|user unknown|server unknown|Mail support is disabled.|0\n");
}

TEST_F(ClientLogTest, MissingServerAndUserComeFromTheDefaultConnection) {
    FakeConnection connection;
    ConnectionIdentity::SetDefault(&connection);
    const LogEntry entry(AppStrings::kDisconnectedReconnecting, LogEntry::kNetMessageIn, 0);
    // Server name, host and port are joined into one text: "Bank A", "host1" and 7001. Values
    // passed to the constructor win over the connection, as the second entry shows.
    EXPECT_EQ(entry.Server, "Bank A host1:7001");
    EXPECT_EQ(entry.User, "jdoe");
    EXPECT_EQ(entry.Text, "Disconnected from server.  Reconnecting");
    const LogEntry given("server message: a b", LogEntry::kNetMessageOut, 3, "s", "u");
    EXPECT_EQ(given.Server, "s");
    EXPECT_EQ(given.User, "u");
    EXPECT_EQ(given.Level, 3);
}

// Only the exact values 1, 2 and 4 have names. 3 is not read as a combination of 1 and 2; it gets
// an empty text, not a null pointer.
TEST_F(ClientLogTest, TypeNames) {
    const std::pair<int, const char*> cases[] = {
        {1, "misc"}, {2, "netmsg in"}, {4, "netmsg out"}, {3, ""}, {0, ""}};
    for (const auto& [type, name] : cases)
        EXPECT_STREQ(LogEntry::GetTypeName(type), name) << type;
}

TEST_F(ClientLogTest, ParseSplitsAtTheFirstSixBars) {
    LogEntry entry;
    ASSERT_TRUE(LogEntry::Parse("7|2|1/1/2000 6:00:00 PM|u|s|a|b|0", entry));
    EXPECT_EQ(entry.Number, 7);
    EXPECT_EQ(entry.Type, 2);
    // Whole days plus a fraction: 36526 is 1/1/2000 and .75 is 18:00. The rest after the sixth
    // bar, "b|0", is read as the level and gives 0.
    EXPECT_DOUBLE_EQ(entry.Timestamp.GetValue(), 36526.75);
    EXPECT_EQ(entry.User, "u");
    EXPECT_EQ(entry.Server, "s");
    EXPECT_EQ(entry.Text, "a");
    EXPECT_EQ(entry.Level, 0);

    // Fields that are no numbers give 0 and an empty date gives a Null status, yet the line still
    // parses. The level takes its leading digits, so "12abc" gives 12.
    ASSERT_TRUE(LogEntry::Parse("x|y|||||12abc", entry));
    EXPECT_EQ(entry.Number, 0);
    EXPECT_EQ(entry.Type, 0);
    EXPECT_EQ(entry.Timestamp.GetStatus(), OleDateTime::Null);
    EXPECT_EQ(entry.Level, 12);

    // Five bars are one too few for seven fields.
    EXPECT_FALSE(LogEntry::Parse("1|2|3|4|5|6", entry));
    EXPECT_FALSE(LogEntry::Parse("", entry));
}

TEST_F(ClientLogTest, BarInTextCutsItAndLineBreaksBecomeBlanks) {
    LogManager manager(path_);
    LogEntry bar("left|5", LogEntry::kMisc, 2, "srv", "usr");
    // A raw line break would split the record in two, so each break character turns into one
    // blank, the trailing one included.
    LogEntry broken("one\ntwo\r", LogEntry::kMisc, 0, "srv", "usr");
    ASSERT_TRUE(manager.AddEntry(bar));
    ASSERT_TRUE(manager.AddEntry(broken));
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[1], std::string("1|1|") + kNowText + "|usr|srv|one two |0");

    // Registering is the way to get at the manager's Log here. The view lives on the stack, so it
    // is unregistered at once; the log pointer stays valid while the manager lives.
    RecordingView view;
    Log* log = manager.RegisterView(&view);
    ASSERT_NE(log, nullptr);
    manager.UnregisterView(&view);
    std::vector<LogEntry> entries;
    ASSERT_TRUE(log->ReadEntries(entries, LogFilter()));
    ASSERT_EQ(entries.size(), 2u);
    // Written as "left|5|2" at the end of the line: the bar inside the text ends it, and the rest
    // "5|2" is read as level 5, not the 2 that was given.
    EXPECT_EQ(entries[0].Text, "left");
    EXPECT_EQ(entries[0].Level, 5);
    EXPECT_EQ(entries[1].Text, "one two ");
}

// The last line decides the next number: 41 + 1 = 42.
TEST_F(ClientLogTest, NumbersContinueAfterARestart) {
    WriteFile("40|1|1/1/2000|u|s|a|0\n41|1|1/1/2000|u|s|b|0\n");
    LogManager manager(path_);
    LogEntry entry = Notice("c");
    ASSERT_TRUE(manager.AddEntry(entry));
    EXPECT_EQ(entry.Number, 42);
    EXPECT_EQ(Lines().size(), 3u);
}

// Numbering looks at the last line alone, so the readable 41 before it does not help and the next
// number is 0. The line count covers raw lines, whether they parse or not.
TEST_F(ClientLogTest, UnparsableLastLineRestartsNumbersButCountsAsALine) {
    WriteFile("41|1|1/1/2000|u|s|b|0\ngarbage\n");
    Log log(path_);
    ASSERT_TRUE(log.IsOpen());
    EXPECT_EQ(log.GetLineCount(), 2);
    EXPECT_EQ(log.GetNextNumber(), 0);
}

TEST_F(ClientLogTest, TooManyRecordsDropTheOldest) {
    Log log(path_);
    RecordingView* view = new RecordingView;
    log.AddView(view);
    LogSettings settings;
    settings.MaxCount = 10;
    settings.ReductionCount = 3;
    log.SetSettings(settings);
    for (int i = 0; i < 10; ++i) {
        LogEntry entry = Notice("n" + std::to_string(i));
        ASSERT_TRUE(log.AddEntry(entry));
    }
    EXPECT_TRUE(view->removed.empty());
    // Ten records fill the limit without passing it. The eleventh passes it and the three oldest
    // go: 11 - 3 = 8 lines, numbered 3 to 10.
    LogEntry eleventh = Notice("n10");
    ASSERT_TRUE(log.AddEntry(eleventh));
    EXPECT_EQ(view->added.size(), 11u);
    EXPECT_EQ(view->removed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(log.GetLineCount(), 8);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines.front().substr(0, 2), "3|");
    EXPECT_EQ(lines.back().substr(0, 3), "10|");

    // The file was replaced: the log keeps writing into the new one.
    LogEntry next = Notice("n11");
    ASSERT_TRUE(log.AddEntry(next));
    EXPECT_EQ(Lines().back().substr(0, 3), "11|");
    // No temporary copy with a name starting in "tmp" may stay behind in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(settings_.Folder()))
        EXPECT_NE(entry.path().filename().string().substr(0, 3), "tmp");
}

TEST_F(ClientLogTest, TheShortenedFileIsLockedTheMomentItTakesTheLogsPlace) {
    Log log(path_);
    LogSettings settings;
    settings.MaxCount = 4;
    settings.ReductionCount = 2;
    log.SetSettings(settings);
    for (int i = 0; i < 5; ++i) {
        LogEntry entry = Notice("n" + std::to_string(i));
        ASSERT_TRUE(log.AddEntry(entry));
    }
    // The fifth record passes the limit of 4 and two go: 5 - 2 = 3. This confirms that the file
    // was replaced before the second Log tries to open it.
    ASSERT_EQ(log.GetLineCount(), 3);
    Log second(path_);
    EXPECT_FALSE(second.IsOpen());
}

TEST_F(ClientLogTest, AShorteningThatFailsIsReportedAndTheLogGoesOn) {
    testing::RecordingLogSink reports;
    const std::string folder = settings_.Folder() + "/gone";
    std::filesystem::create_directory(folder);
    path_ = folder + "/ClientLog.txt";
    Log log(path_);
    LogSettings settings;
    settings.MaxCount = 4;
    settings.ReductionCount = 2;
    log.SetSettings(settings);
    for (int i = 0; i < 4; ++i) {
        LogEntry entry = Notice("n" + std::to_string(i));
        ASSERT_TRUE(log.AddEntry(entry));
    }
    // The folder goes away under the open log: no shortened copy can be made there.
    std::filesystem::remove_all(folder);
    // This record passes the limit of 4 and starts the shortening. It can still be written because
    // an open file outlives its removed name on POSIX, and a failed shortening must not make
    // AddEntry fail.
    LogEntry fifth = Notice("n4");
    EXPECT_TRUE(log.AddEntry(fifth));
    EXPECT_TRUE(reports.Contains("ClientLog: " + path_ + " was not shortened: its shortened copy could not be made"));
    EXPECT_TRUE(log.IsOpen());
    LogEntry sixth = Notice("n5");
    EXPECT_TRUE(log.AddEntry(sixth));
    EXPECT_EQ(sixth.Number, 5);
}

// A reduction of zero records switches the count limit off: five records stay although the maximum
// is 2.
TEST_F(ClientLogTest, ReductionCountZeroNeverShortens) {
    Log log(path_);
    LogSettings settings;
    settings.MaxCount = 2;
    settings.ReductionCount = 0;
    log.SetSettings(settings);
    for (int i = 0; i < 5; ++i) {
        LogEntry entry = Notice("x");
        ASSERT_TRUE(log.AddEntry(entry));
    }
    EXPECT_EQ(Lines().size(), 5u);
}

TEST_F(ClientLogTest, RecordsOlderThanTheOldestDateAreDropped) {
    WriteFile("0|1|1/1/2000|u|s|old|0\n1|1|1/2/2000|u|s|newer|0\n");
    Log log(path_);
    RecordingView* view = new RecordingView;
    log.AddView(view);
    LogSettings settings;
    settings.ReductionCount = 1;
    // SetSettings applies the date at once, without a new record. The limit itself is still
    // allowed: the record of 1/2/2000 stays and the one a day older goes.
    settings.OldestDate = OleDateTime(2000, 1, 2, 0, 0, 0);
    log.SetSettings(settings);
    EXPECT_EQ(view->removed, std::vector<int>{0});
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "1|1|1/2/2000|u|s|newer|0");
}

// A damaged line may carry any date: it neither dates the file nor is lost itself.
TEST_F(ClientLogTest, ADamagedFirstLineNeverDecidesTheReduction) {
    // Three kinds of damage: a missing number with an odd date, a missing number alone, and a
    // number with a letter behind it. Each date lies before the limit set below, so a reduction
    // that trusted it would drop the line.
    for (const std::string damaged : {"||1/1/112||||", "|1|1/1/1900|u|s|x|0", "7x|1|1/1/1900|u|s|x|0"}) {
        WriteFile(damaged + "\n");
        {
            Log log(path_);
            LogEntry entry = Notice("kept");
            ASSERT_TRUE(log.AddEntry(entry));
            LogSettings settings;
            settings.OldestDate = OleDateTime(2000, 1, 2, 0, 0, 0);
            log.SetSettings(settings);
        }
        ASSERT_EQ(Lines().size(), 2u) << damaged;
        EXPECT_EQ(Lines()[0], damaged);
        const std::string added = Lines()[1];
        // The comparison starts at the first bar, because the number given after a damaged line is
        // not the point here.
        EXPECT_EQ(added.substr(added.find('|')), std::string("|1|") + kNowText + "|usr|srv|kept|0");
    }
}

TEST_F(ClientLogTest, ARecordAfterATornLastLineStartsALineOfItsOwn) {
    // The last line lacks its line feed. Without a break put in first, the new record would be
    // glued to the torn one and both would be lost to Parse. The torn line does not parse either,
    // so numbering restarts at 0.
    WriteFile("41|1|1/1/2000|u|s|b|0\n42|1|1/1/20");
    Log log(path_);
    LogEntry entry = Notice("whole");
    ASSERT_TRUE(log.AddEntry(entry));
    EXPECT_EQ(log.GetLineCount(), 3);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "42|1|1/1/20");
    EXPECT_EQ(lines[2], std::string("0|1|") + kNowText + "|usr|srv|whole|0");
    std::vector<LogEntry> read;
    ASSERT_TRUE(log.ReadEntries(read, LogFilter()));
    ASSERT_EQ(read.size(), 2u); // the torn line does not parse
    EXPECT_EQ(read.back().Text, "whole");
}

TEST_F(ClientLogTest, AReductionLargerThanTheFileKeepsTheRecordJustAdded) {
    Log log(path_);
    RecordingView* view = new RecordingView;
    log.AddView(view);
    LogSettings settings;
    settings.MaxCount = 2;
    settings.ReductionCount = 10;
    log.SetSettings(settings);
    for (int i = 0; i < 3; ++i) {
        LogEntry entry = Notice("n" + std::to_string(i));
        ASSERT_TRUE(log.AddEntry(entry));
    }
    // The third record passes the limit of 2, but dropping ten of three lines would empty the
    // file. The drop stops before the newest: 0 and 1 go, 2 stays.
    EXPECT_EQ(view->removed, (std::vector<int>{0, 1}));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].substr(0, 2), "2|");
    EXPECT_EQ(log.GetLineCount(), 1);
}

TEST_F(ClientLogTest, FilterSelectsByLevelDateUserAndServer) {
    WriteFile("0|1|1/1/2000|Ann|A|a|0\n"
              "1|1|1/2/2000|bob|B|b|1\n"
              "2|1|1/3/2000|ANN|B|c|2\n"
              "not a record\n"
              "3|1|1/4/2000|ann|A|d|3\n");
    Log log(path_);
    struct Case {
        LogFilter filter;
        std::vector<int> numbers;
    };
    // Filter fields left at their defaults let every record through, and the line that is no
    // record is skipped in all cases.
    std::vector<Case> cases(5);
    cases[0].numbers = {0, 1, 2, 3};
    cases[1].filter.MinLevel = 1;
    // Both level bounds are inclusive.
    cases[1].filter.MaxLevel = 2;
    cases[1].numbers = {1, 2};
    // 36527 and 36528 are 1/2 and 1/3/2000, the dates of records 1 and 2. The bounds lie 0.4
    // seconds outside them, while records 0 and 3 are a full day away.
    cases[2].filter.From = OleDateTime(36527.0 - 0.4 / 86400);
    cases[2].filter.To = OleDateTime(36528.0 + 0.4 / 86400);
    cases[2].numbers = {1, 2};
    // Names match regardless of case: Ann, ANN and ann are all found. Adding server "b" keeps just
    // record 2, since both conditions must hold.
    cases[3].filter.User = "ann";
    cases[3].numbers = {0, 2, 3};
    cases[4].filter.User = "ann";
    cases[4].filter.Server = "b";
    cases[4].numbers = {2};
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<LogEntry> entries;
        ASSERT_TRUE(log.ReadEntries(entries, cases[i].filter));
        std::vector<int> numbers;
        for (const LogEntry& entry : entries)
            numbers.push_back(entry.Number);
        EXPECT_EQ(numbers, cases[i].numbers) << "case " << i;
    }
}

TEST_F(ClientLogTest, ManagerReadsAndStoresItsLimitsInTheRegistry) {
    {
        // With nothing stored yet, the built-in limits come back. This manager must be gone before
        // the second one below opens the same path, as a log file in use cannot be opened again.
        LogManager manager(path_);
        LogSettings settings;
        ASSERT_TRUE(manager.GetSettings(settings));
        EXPECT_EQ(settings.MaxSize, 1000000);
        EXPECT_EQ(settings.MaxCount, 10000);
        EXPECT_EQ(settings.ReductionCount, 2500);
        EXPECT_EQ(manager.GetMessageFilter(), 1);

        settings.MaxSize = 5000;
        settings.MaxCount = 200;
        settings.ReductionCount = 20;
        manager.SetSettings(settings);
    }
    EXPECT_EQ(GetProfileInt("Log", "MaxSize", 0), 5000);
    EXPECT_EQ(GetProfileInt("Log", "MaxCount", 0), 200);
    EXPECT_EQ(GetProfileInt("Log", "ReductionCount", 0), 20);
    // The message filter is not part of LogSettings; it is read from its own key under the empty
    // section name.
    WriteProfileInt("", "MessageFilter", 6);
    LogManager manager(path_);
    LogSettings settings;
    ASSERT_TRUE(manager.GetSettings(settings));
    EXPECT_EQ(settings.MaxCount, 200);
    EXPECT_EQ(manager.GetMessageFilter(), 6);
}

TEST_F(ClientLogTest, NewLimitsApplyAtOnce) {
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += std::to_string(i) + "|1|1/1/2000|u|s|t|0\n";
    WriteFile(text);
    LogManager manager(path_);
    LogSettings settings;
    ASSERT_TRUE(manager.GetSettings(settings));
    settings.MaxCount = 20;
    settings.ReductionCount = 2;
    manager.SetSettings(settings);
    // One check drops ReductionCount records once and does not repeat until the limit is met: 30 -
    // 2 = 28, still above 20. The next record triggers another drop: 28 + 1 - 2 = 27.
    EXPECT_EQ(Lines().size(), 28u);
    LogEntry entry = Notice("x");
    ASSERT_TRUE(manager.AddEntry(entry));
    EXPECT_EQ(entry.Number, 30);
    EXPECT_EQ(Lines().size(), 27u);
}

TEST_F(ClientLogTest, WithoutAFileThereIsNoLog) {
    // The folder does not exist and is not created, so the manager has no log to work with.
    LogManager manager(settings_.Folder() + "/missing/ClientLog.txt");
    LogEntry entry = Notice("x");
    EXPECT_FALSE(manager.AddEntry(entry));
    RecordingView view;
    EXPECT_EQ(manager.RegisterView(&view), nullptr);
    LogSettings settings;
    settings.MaxCount = 7;
    // A failed GetSettings leaves the caller's values alone, hence the 7. SetSettings still stores
    // the limits in the profile, even without a log.
    EXPECT_FALSE(manager.GetSettings(settings));
    EXPECT_EQ(settings.MaxCount, 7);
    settings.MaxCount = 300;
    manager.SetSettings(settings);
    EXPECT_EQ(GetProfileInt("Log", "MaxCount", 0), 300);
}

TEST_F(ClientLogTest, AFileInUseElsewhereIsNotOpened) {
    Log first(path_);
    ASSERT_TRUE(first.IsOpen());
    // The lock also holds against a second Log in the same process, not just against another
    // program.
    Log second(path_);
    EXPECT_FALSE(second.IsOpen());
}

TEST_F(ClientLogTest, ViewsAreToldUntilUnregisteredAndDeletedWhenStillRegistered) {
    int deletions = 0;
    // On the heap, because the manager deletes views that are still registered when it goes. The
    // stack view must therefore be unregistered before the scope ends.
    RecordingView* kept = new RecordingView(&deletions);
    RecordingView gone;
    {
        LogManager manager(path_);
        ASSERT_NE(manager.RegisterView(kept), nullptr);
        ASSERT_NE(manager.RegisterView(&gone), nullptr);
        LogEntry first = Notice("a");
        ASSERT_TRUE(manager.AddEntry(first));
        manager.UnregisterView(&gone);
        LogEntry second = Notice("b");
        ASSERT_TRUE(manager.AddEntry(second));
        // Read inside the scope: after it, kept points to a deleted view and only the counter can
        // be checked.
        EXPECT_EQ(kept->added, (std::vector<int>{0, 1}));
        EXPECT_EQ(gone.added, std::vector<int>{0});
    }
    EXPECT_EQ(deletions, 1);
}

TEST_F(ClientLogTest, RecordsFromManyThreadsGetDistinctNumbers) {
    LogManager manager(path_);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&manager] {
            for (int i = 0; i < 50; ++i) {
                LogEntry entry = Notice("threaded");
                // The result is not checked here; a lost record would show in the line count
                // below.
                manager.AddEntry(entry);
            }
        });
    for (std::thread& writer : writers)
        writer.join();
    const std::vector<std::string> lines = Lines();
    // 4 threads with 50 records each make 200, far below the default limits, so no reduction
    // removes any. With 200 lines, numbers from 0 to 199 and no repeats, each number occurs
    // exactly once.
    ASSERT_EQ(lines.size(), 200u);
    std::vector<bool> seen(200, false);
    for (const std::string& line : lines) {
        LogEntry entry;
        ASSERT_TRUE(LogEntry::Parse(line, entry)) << line;
        ASSERT_GE(entry.Number, 0);
        ASSERT_LT(entry.Number, 200);
        EXPECT_FALSE(seen[entry.Number]);
        seen[entry.Number] = true;
    }
}

} // namespace
} // namespace TheTovrik
