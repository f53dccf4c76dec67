/*
 * Runs real child processes and checks what a wait on a process handle together with an event
 * reports. WaitObject0 means the process has ended, WaitObject0 + 1 that the event was signalled,
 * and WaitFailed that the handle is empty. Starting a child gives a valid handle, or an invalid
 * one with the reason in error.
 */
#include "platform/ProcessHandle.h"
#include "platform/ChildProcess.h"
#include "platform/PollableEvent.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

namespace TheTovrik::platform {
namespace {

TEST(ProcessHandleTest, EventEndsTheWaitOnARunningProcess) {
    int error = 0;
    ProcessHandle process = StartChildProcess({"/bin/sleep", "30"}, error);
    ASSERT_TRUE(process.IsValid()) << error;
    const pid_t pid = static_cast<pid_t>(process.GetProcessId());
    PollableEvent stop;
    ASSERT_TRUE(stop.IsValid());
    stop.Set();
    stop.Set();
    // The child sleeps on, so only the event can end this wait. The wait uses the signal up, and
    // two Sets count as one: Consume then finds nothing.
    EXPECT_EQ(process.WaitForExitOr(stop), WaitObject0 + 1);
    EXPECT_FALSE(stop.Consume());

    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    EXPECT_EQ(process.WaitForExitOr(stop), WaitObject0);
    // The handle of a child reaps it.
    process.Close();
    // An unreaped child would give its pid here instead.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(ProcessHandleTest, EndedProcessWinsOverASignalledEvent) {
    int error = 0;
    ProcessHandle process = StartChildProcess({"/bin/true"}, error);
    ASSERT_TRUE(process.IsValid()) << error;
    PollableEvent stop;
    ASSERT_EQ(process.WaitForExitOr(stop), WaitObject0);
    stop.Set();
    EXPECT_EQ(process.WaitForExitOr(stop), WaitObject0);
    // A wait won by the process leaves the event's signal in place.
    EXPECT_TRUE(stop.Consume());
}

TEST(ProcessHandleTest, HandlesMoveAndEmptyOnesFail) {
    EXPECT_FALSE(ProcessHandle::Open(0).IsValid());
    ProcessHandle empty;
    PollableEvent stop;
    EXPECT_EQ(empty.WaitForExitOr(stop), WaitFailed);

    int error = 0;
    ProcessHandle process = StartChildProcess({"/bin/true"}, error);
    ASSERT_TRUE(process.IsValid());
    const int fd = process.Get();
    ProcessHandle moved = std::move(process);
    EXPECT_FALSE(process.IsValid());
    EXPECT_EQ(moved.Get(), fd);
    EXPECT_EQ(moved.WaitForExitOr(stop), WaitObject0);
}

TEST(ProcessHandleTest, StartFailuresGiveTheErrno) {
    int error = 0;
    EXPECT_FALSE(StartChildProcess({"/nonexistent/program"}, error).IsValid());
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(StartChildProcess({}, error).IsValid());
    EXPECT_EQ(error, ENOENT);
}

} // namespace
} // namespace TheTovrik::platform
