/*
 * Checks how bytes written to a pipe become log records: where lines end, how split and over-long
 * lines are handled, and what happens at a stop or at the end of the pipe. The fixture writes into
 * one end, the monitor reads the other and logs through notifier_, and the records arrive in
 * sink_. Logging runs apart from the test, so each fixture test waits on the sink or shuts the
 * notifier down before it compares. The last test does without the fixture and captures the real
 * stderr of the process.
 */
#include "util/StderrMsgMonitor.h"

#include "RecordingDestination.h"
#include "util/ErrorNotifier.h"
#include "util/Logger.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace TheTovrik {
namespace {

using testing::RecordingDestination;

// A logger with a recording sink, and a reader on a pipe of the test's own.
class StderrMsgMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink is added before the monitor starts, so the first line read already has
        // somewhere to go.
        ASSERT_TRUE(notifier_.AddDestination(sink_, true, true));
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        writeEnd_ = ends[1];
        // The read end is handed to the monitor; the fixture keeps and closes only the write end.
        monitor_ = std::make_unique<StderrMsgMonitor>(notifier_, ends[0]);
        monitor_->StartMonitor();
    }
    void TearDown() override {
        // Closing the write end first gives the reader an end of file, so it is not left blocked
        // in a read while the monitor is destroyed.
        CloseWriteEnd();
        monitor_.reset();
    }

    void Send(const std::string& bytes) {
        // The sends here are 300 bytes at most, below the 512 that POSIX guarantees for PIPE_BUF,
        // so each goes into the pipe in one piece.
        ASSERT_EQ(::write(writeEnd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void CloseWriteEnd() {
        if (writeEnd_ >= 0)
            ::close(writeEnd_);
        // Makes a second call harmless: some tests close the end themselves and TearDown does it
        // again.
        writeEnd_ = -1;
    }
    // The stderr lines logged so far, without their prefix.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const ErrorInfo& record : sink_.Records()) {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. It skips the raw read traces, which begin differently.
            if (record.text.rfind(StderrMsgMonitor::kLinePrefix, 0) == 0) {
                EXPECT_EQ(record.id, LogId::Information);
                lines.push_back(record.text.substr(std::string(StderrMsgMonitor::kLinePrefix).size()));
            }
        }
        return lines;
    }
    void WaitForLines(size_t count) {
        sink_.WaitUntil([this, count](const std::vector<ErrorInfo>& records) {
            size_t lines = 0;
            for (const ErrorInfo& record : records)
                lines += record.text.rfind(StderrMsgMonitor::kLinePrefix, 0) == 0 ? 1 : 0;
            return lines >= count;
        });
    }

    RecordingDestination sink_;
    ErrorNotifier notifier_{ErrorNotifier::Options{false, false}};
    // Declared after the notifier and the sink it logs to, so it is destroyed before them even
    // without TearDown.
    std::unique_ptr<StderrMsgMonitor> monitor_;
    int writeEnd_ = -1;
};

TEST_F(StderrMsgMonitorTest, EveryLineEndEndsALineAndRunsOfThemAreOne) {
    Send(std::string("a\r\nb\n", 5));
    WaitForLines(2);
    // The length is given because of the NUL inside. It counts 9 characters plus the literal's own
    // closing NUL, which joins the run after e and adds no empty line.
    Send(std::string("c\0d\r\r\n\ne\n", 10));
    WaitForLines(5);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(StderrMsgMonitorTest, ALineSplitOverTwoReadsIsLoggedOnceAndWhole) {
    // With the switch on, every read shows as a detailed trace, so the test knows the first half
    // has been read before it sends the second.
    notifier_.SetAllCategories(true);
    Send("hel");
    // The trace carries the number of bytes read and then the bytes, with the line end kept, as in
    // the 3 for "lo\n" below.
    sink_.WaitForText("StderrMsgMonitor:3 hel");
    Send("lo\n");
    WaitForLines(1);
    sink_.WaitForText("StderrMsgMonitor:3 lo\n");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"hello"}));
    for (const ErrorInfo& record : sink_.Records()) {
        if (record.text.rfind("StderrMsgMonitor:", 0) == 0) {
            EXPECT_EQ(record.id, LogId::DetailedTrace);
        }
    }
}

TEST_F(StderrMsgMonitorTest, ALineLongerThanTheBufferIsLoggedInPieces) {
    Send(std::string(300, 'x'));
    // The first 256 characters are logged with no line end seen. The other 44 stay in the buffer
    // until the newline arrives.
    WaitForLines(1);
    Send("\n");
    WaitForLines(2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{std::string(256, 'x'), std::string(44, 'x')}));
}

TEST_F(StderrMsgMonitorTest, RawChunksAreNotLoggedWhileTheSwitchIsOff) {
    Send("one\n");
    WaitForLines(1);
    // Compares everything the sink holds, so a raw trace among the records would fail it.
    EXPECT_EQ(sink_.Texts(), (std::vector<std::string>{"Stderr Msg: one"}));
}

TEST_F(StderrMsgMonitorTest, TheEndOfThePipeIsReportedAsAnError) {
    // With its only write end closed, the pipe gives the reader an end of file although nobody
    // asked it to stop.
    CloseWriteEnd();
    sink_.WaitForText("StderrMsgMonitor::Run() -- Problem reading from pipe.");
    EXPECT_EQ(sink_.Records().back().id, LogId::Error);
}

TEST_F(StderrMsgMonitorTest, StoppingReadsWhatIsStillInThePipe) {
    Send("last words\n");
    // The write end is still open, so no end of file will come; the stop itself has to make the
    // reader take what is left.
    monitor_->StopMonitor();
    notifier_.Shutdown(true, ErrorNotifier::kShutdownMs);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"last words"}));
    // A stopped reader does not call the end of its pipe a problem.
    CloseWriteEnd();
    monitor_.reset();
    for (const std::string& text : sink_.Texts())
        EXPECT_EQ(text.find("Problem reading"), std::string::npos);
}

TEST_F(StderrMsgMonitorTest, StoppingPassesOnALastLineWrittenWithoutItsEnd) {
    // A program that aborts writes its reason and may never end the line.
    Send("first\nno end");
    monitor_->StopMonitor();
    notifier_.Shutdown(true, ErrorNotifier::kShutdownMs);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"first", "no end"}));
}

TEST(ErrorNotifierStderrTest, WhatTheProcessWritesToStderrIsLoggedAndStderrComesBack) {
    // Device and inode together identify a file, so comparing them before and after shows whether
    // descriptor 2 points to the same place again.
    struct stat before {};
    ASSERT_EQ(::fstat(STDERR_FILENO, &before), 0);
    // Outlives the notifier's block below, so its records can be read after stderr has been given
    // back.
    RecordingDestination sink;
    {
        ErrorNotifier notifier(ErrorNotifier::Options{true, false});
        ASSERT_TRUE(notifier.IsCapturingStderr());
        ASSERT_TRUE(notifier.AddDestination(sink, true, true));
        const char bytes[] = "a\r\nb\n";
        // Writes to the descriptor directly, past any stdio buffer; the 5 leaves out the closing
        // NUL.
        ASSERT_EQ(::write(STDERR_FILENO, bytes, 5), 5);
        sink.WaitForCount(2);
    }
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Stderr Msg: a", "Stderr Msg: b"}));
    struct stat after {};
    ASSERT_EQ(::fstat(STDERR_FILENO, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_dev, before.st_dev);
}

} // namespace
} // namespace TheTovrik
