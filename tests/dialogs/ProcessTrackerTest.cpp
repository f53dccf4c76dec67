/*
 * Checks how child processes are launched, watched until they end, and released. A sink handed to
 * Track or Launch writes what it hears into a SinkRecord, with 0 for a process that ended and 1
 * for tracking that was stopped. The notification comes first and the sink's destruction later,
 * possibly on another thread, so the tests wait for the record's gone event before the record
 * leaves scope. The registry of watches is shared by the whole process, so counts are compared
 * with a value taken beforehand.
 */
#include "dialogs/ProcessTracker.h"

#include "../util/RecordingLogSink.h"
#include "ProcessTestSupport.h"
#include "dialogs/ProcessTrackNotificationSinkAdapter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace TheTovrik {
namespace {

namespace fs = std::filesystem;

// A directory of its own for a test, removed with its contents when the object goes.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a modifiable
        // string.
        std::string pattern = (fs::temp_directory_path() / "tracker-XXXXXX").string();
        // A failure leaves the path empty, which the test must check before it builds file names
        // from it.
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() {
        // With an error code remove_all reports failure without throwing, which matters in a
        // destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

TEST(ProcessTrackerTest, CommandLinesSplitAtDoubleQuotes) {
    // Only a leading quote makes the line split at all; without one the whole text is the program.
    // Later quotes may open inside an argument and are dropped, so -m"a b"c becomes "-ma bc". Runs
    // of blanks and tabs separate, a closing "" gives an empty argument, a missing end quote is
    // accepted, and an empty line still yields one empty program name.
    const struct {
        const char* command;
        std::vector<std::string> arguments;
    } cases[] = {
        {"\"/opt/mail/bin/mail\" -compose", {"/opt/mail/bin/mail", "-compose"}},
        {"\"/opt/mail/bin/mail\"", {"/opt/mail/bin/mail"}},
        {"/opt/mail/bin/mail -compose", {"/opt/mail/bin/mail -compose"}},
        {"\"\"/opt/my mail\" a  \"b c\"\t\"\"", {"/opt/my mail", "a", "b c", ""}},
        {"\"/x\" -m\"a b\"c", {"/x", "-ma bc"}},
        {"\"/x", {"/x"}},
        {"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessTracker::SplitCommandLine(c.command), c.arguments) << c.command;
}

TEST(ProcessTrackerTest, LaunchStartsTheQuotedProgramWithTheRestAsArguments) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    SinkRecord record;
    // One path goes unquoted and one quoted with a blank in it, so the two files show that
    // arguments reach the program as they were split.
    const std::string command =
        "\"/usr/bin/touch\" " + folder.Path() + "/one \"" + folder.Path() + "/two words\"";
    const ProcessInformation started =
        ProcessTracker::Launch(command, std::make_unique<RecordingSink>(record), nullptr);
    ASSERT_NE(started.process, platform::ProcessHandle::kNone);
    EXPECT_NE(started.processId, 0u);
    EXPECT_EQ(started.threadId, started.processId);

    // The sink's destructor sets this event. After the wait nothing writes to the record any more,
    // so processIds can be read below without the lock.
    ASSERT_TRUE(record.gone.Wait(kTestWaitMs));
    EXPECT_EQ(record.Stopped(), std::vector<int>{0});
    EXPECT_EQ(record.processIds, std::vector<uint32_t>{started.processId});
    EXPECT_TRUE(fs::exists(folder.Path() + "/one"));
    EXPECT_TRUE(fs::exists(folder.Path() + "/two words"));
    EXPECT_EQ(ProcessTracker::Instance().Remove(started.process), nullptr);
    // The ended child was reaped with its handle.
    EXPECT_EQ(::kill(static_cast<pid_t>(started.processId), 0), -1);
}

TEST(ProcessTrackerTest, FailedLaunchIsEmptyAndTellsNoSink) {
    // A missing program, an unquoted line that is taken whole as the path "/bin/sleep 30", and an
    // empty one. All three must fail as a file that does not exist.
    const char* commands[] = {"\"/nonexistent/mail\" -x", "/bin/sleep 30", ""};
    for (const char* command : commands) {
        SinkRecord record;
        // Cleared so that the ENOENT checked below can only come from this launch.
        errno = 0;
        StartupInfo startup;
        startup.flags = StartupInfo::STARTF_USESHOWWINDOW;
        startup.showWindow = StartupInfo::SW_SHOWMINNOACTIVE;
        const ProcessInformation started =
            ProcessTracker::Launch(command, std::make_unique<RecordingSink>(record), &startup);
        EXPECT_EQ(errno, ENOENT) << command;
        EXPECT_EQ(started.process, platform::ProcessHandle::kNone);
        EXPECT_EQ(started.processId, 0u);
        EXPECT_EQ(started.threadId, 0u);
        // A wait of 0 only polls, so the sink must already be destroyed when Launch returns.
        EXPECT_TRUE(record.gone.Wait(0));
        EXPECT_TRUE(record.Stopped().empty());
    }
}

TEST(ProcessTrackerTest, EndedProcessIsToldOnceAndLeavesTheRegistry) {
    int error = 0;
    // /bin/true may have ended before Track is even called; its end must be reported all the same.
    platform::ProcessHandle process = platform::StartChildProcess({"/bin/true"}, error);
    ASSERT_TRUE(process.IsValid()) << error;
    // Noted before the move, since the handle is given away and the registry is asked by this
    // native value.
    const platform::ProcessHandle::Native key = process.Get();
    SinkRecord record;
    EXPECT_NE(ProcessTracker::Track(std::move(process), std::make_unique<RecordingSink>(record)), 0u);
    ASSERT_TRUE(record.gone.Wait(kTestWaitMs));
    EXPECT_EQ(record.Stopped(), std::vector<int>{0});
    EXPECT_EQ(ProcessTracker::Instance().Remove(key), nullptr);
    // The watch has left the registry, so stopping it now finds nothing and must not add a second
    // notification.
    ProcessTracker::Stop(key);
    EXPECT_EQ(record.Stopped(), std::vector<int>{0});
}

TEST(ProcessTrackerTest, StopTellsOnceAndFreesTheWatch) {
    SleepingChild child;
    SinkRecord record;
    platform::ProcessHandle process = child.TakeHandle();
    const platform::ProcessHandle::Native key = process.Get();
    // A difference is checked and not a fixed count, as the registry is shared with the other
    // tests.
    const size_t before = ProcessTracker::Instance().GetCount();
    ASSERT_NE(ProcessTracker::Track(std::move(process), std::make_unique<RecordingSink>(record)), 0u);
    EXPECT_EQ(ProcessTracker::Instance().GetCount(), before + 1);

    ProcessTracker::Stop(key);
    // Polled without waiting: Stop has told the sink by the time it returns. The sink itself may
    // be destroyed later, hence the real wait further down.
    EXPECT_TRUE(record.told.Wait(0));
    EXPECT_EQ(record.Stopped(), std::vector<int>{1});
    EXPECT_EQ(record.processIds, std::vector<uint32_t>{child.Pid()});
    EXPECT_EQ(ProcessTracker::Instance().GetCount(), before);
    ASSERT_TRUE(record.gone.Wait(kTestWaitMs));
    ProcessTracker::Stop(key);
    EXPECT_EQ(record.Stopped(), std::vector<int>{1});
    // Stopping the tracking leaves the program running.
    EXPECT_EQ(::kill(static_cast<pid_t>(child.Pid()), 0), 0);
}

TEST(ProcessTrackerTest, StopOfAnUnknownHandleDoesNothing) {
    const size_t before = ProcessTracker::Instance().GetCount();
    ProcessTracker::Stop(platform::ProcessHandle::kNone);
    // Just a number that no test has tracked.
    ProcessTracker::Stop(987654);
    EXPECT_EQ(ProcessTracker::Instance().GetCount(), before);
}

TEST(ProcessTrackerTest, AnEmptyHandleIsNotTracked) {
    SinkRecord record;
    // Track returns 0 and still consumes the sink, which is destroyed without being told anything.
    EXPECT_EQ(ProcessTracker::Track(platform::ProcessHandle(), std::make_unique<RecordingSink>(record)), 0u);
    EXPECT_TRUE(record.gone.Wait(0));
    EXPECT_TRUE(record.Stopped().empty());
}

TEST(ProcessTrackerTest, ProcessOfAnotherParentCanBeTracked) {
    SleepingChild child;
    // The handle comes from the process id alone and not from the start of the child.
    platform::ProcessHandle process = platform::ProcessHandle::Open(child.Pid());
    ASSERT_TRUE(process.IsValid());
    SinkRecord record;
    ASSERT_NE(ProcessTracker::Track(std::move(process), std::make_unique<RecordingSink>(record)), 0u);
    // A kill from outside counts as an end of the process, so the sink hears 0, not the 1 of a
    // Stop. SleepingChild still reaps the child afterwards.
    ASSERT_EQ(::kill(static_cast<pid_t>(child.Pid()), SIGKILL), 0);
    ASSERT_TRUE(record.gone.Wait(kTestWaitMs));
    EXPECT_EQ(record.Stopped(), std::vector<int>{0});
}

// Watcher threads may still log while they wind down after a test, so the recording sink stays
// installed for the rest of the run.
testing::RecordingLogSink& LogOfTheRun() {
    // Created on first use and deliberately never deleted, so it outlives any watcher thread that
    // is still logging at exit.
    static testing::RecordingLogSink* const log = new testing::RecordingLogSink();
    return *log;
}

// A sink that throws must neither end the watcher early nor keep the watch registered.
class ThrowingSink : public RecordingSink {
public:
    using RecordingSink::RecordingSink;
    void ProcessEnded(ProcessWatch& watch, int stopped) override {
        // Records first and throws afterwards, so the record shows that the notification did
        // arrive.
        RecordingSink::ProcessEnded(watch, stopped);
        throw std::runtime_error("sink failed");
    }
};

TEST(ProcessTrackerTest, ThrowingSinkIsContained) {
    int error = 0;
    platform::ProcessHandle process = platform::StartChildProcess({"/bin/true"}, error);
    ASSERT_TRUE(process.IsValid());
    const platform::ProcessHandle::Native key = process.Get();
    SinkRecord record;
    testing::RecordingLogSink& log = LogOfTheRun();
    // The log is kept for the whole run, so only the increase by one counts.
    const size_t before = log.Count("ProcessTracker: process-end notification failed: sink failed");
    ASSERT_NE(ProcessTracker::Track(std::move(process), std::make_unique<ThrowingSink>(record)), 0u);
    ASSERT_TRUE(record.gone.Wait(kTestWaitMs));
    EXPECT_EQ(ProcessTracker::Instance().Remove(key), nullptr);
    // Only the sink's end was waited for, so the failure has to be logged before the sink is
    // destroyed.
    EXPECT_EQ(log.Count("ProcessTracker: process-end notification failed: sink failed"), before + 1);
}

// Not a sink itself; it only has a member function with the signature that the adapter forwards
// to.
class Owner {
public:
    void OnEnded(ProcessWatch& watch, int stopped) {
        ids.push_back(watch.GetProcessId());
        flags.push_back(stopped);
    }
    std::vector<uint32_t> ids;
    std::vector<int> flags;
};

TEST(ProcessTrackerTest, AdapterForwardsToTheOwnersHandler) {
    Owner owner;
    ProcessTrackNotificationSinkAdapter<Owner> adapter(owner, &Owner::OnEnded);
    SleepingChild child;
    // Built directly with no sink and never registered, so no watcher thread is involved and the
    // call below arrives on the test's own thread.
    ProcessWatch watch(child.TakeHandle(), nullptr);
    // Called through the base type, as a tracker would do it, so the virtual override is what gets
    // tested.
    ProcessTrackNotificationSink& sink = adapter;
    sink.ProcessEnded(watch, 1);
    EXPECT_EQ(owner.ids, std::vector<uint32_t>{child.Pid()});
    EXPECT_EQ(owner.flags, std::vector<int>{1});
}

} // namespace
} // namespace TheTovrik
