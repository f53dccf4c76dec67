#include "common/BuildPaths.h"
#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace TheTovrik::e2e {
namespace {

using std::chrono::seconds;

// The quote screen, whose quotes the update script moves, and its steps a second at most.
constexpr int kFloodedScreen = 42;
constexpr const char* kFloodRate = "10000";
constexpr const char* kSaveOfLast = "UpdateObject class 103";
constexpr const char* kWorkspaceListRequest =
    "RetrieveObject class 103 object 00000000-0000-0000-0000-000000000000";
// The tell of what a connection could not deliver, and what told each message before.
constexpr const char* kUndelivered = " could not deliver ";
constexpr const char* kEachUndelivered[] = {"PostMessage FAILED", "dropped a received message"};
// The end's lines: the session's close, its dispatcher's stop, and last the stderr reader's stop.
constexpr const char* kEndLines[] = {"TCPSocket::CloseIT Called", "Stop: method called on thread BC at:",
                                     "Stop: method called on thread Stderr Msg Monitor"};

// Lets the held program go on, waits for its clean end and gives its process log.
std::string EndTheHeldProgram(WorkstationRun& run, pid_t program) {
    EXPECT_EQ(::kill(program, SIGCONT), 0);
    const std::optional<int> code = run.WaitForProgramExit(seconds(30));
    EXPECT_TRUE(code.has_value()) << "the program still runs 30 s after the quit";
    EXPECT_EQ(code.value_or(0), 0) << run.ProgramOutput();
    return ReadWholeFile(run.LogPath());
}

// The quit's thread waits, the session's line still open, once the session's window has gone,
// until the test lets it go; the program's other threads go on meanwhile, and the process stops
// itself at the first message it reads after the window has gone.
class LineKeptAfterTheWindowHasGone {
public:
    explicit LineKeptAfterTheWindowHasGone(WorkstationRun& run) : fifo_(run.Folder() + "/window-gone") {
        EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0) << fifo_;
        // Open for reading too, so that the program opens it and waits on it whenever it comes
        // there, and a byte written before then waits in the fifo for it.
        fd_ = ::open(fifo_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd_, 0) << fifo_;
        std::vector<std::string> environment = run.Environment();
        environment.push_back("TOVRIK_TEST_WAIT=session-window-closed:" + fifo_);
        environment.push_back("TOVRIK_TEST_HOLD=received-after-window-closed");
        run.SetProgramEnvironment(environment);
    }
    ~LineKeptAfterTheWindowHasGone() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LineKeptAfterTheWindowHasGone(const LineKeptAfterTheWindowHasGone&) = delete;
    LineKeptAfterTheWindowHasGone& operator=(const LineKeptAfterTheWindowHasGone&) = delete;

    void LetGo() { ASSERT_EQ(::write(fd_, "x", 1), 1) << fifo_; }

private:
    std::string fifo_;
    int fd_ = -1;
};

// The quote screen is live while the server floods it with updates, ten thousand a second. The user
// confirms the quit, whose save of "Last" the server leaves unanswered; once the quit has waited for
// it as long as it does, the window goes. The quit is kept there with the line still open, so that
// updates do arrive after the window has gone, and the program is held at the first of them, as a
// machine whose cores are busy holds it, while more pile up on its line. Once it goes on, the
// updates still arriving have nowhere to go: they are told in one line, not one each, and the log
// keeps the end's own lines after them, the close and the threads' stops, to the last.
TEST(QuitEndE2eTest, UpdatesArrivingAfterTheWindowHasGoneAreToldInOneLineAndTheEndIsLogged) {
    WorkstationRun run;
    LineKeptAfterTheWindowHasGone line(run);
    const std::vector<std::string> server = {"--commands", run.Folder() + "/commands", "--updates",
                                             std::string(TOVRIK_FIXTURES_DIR) + "/screens/quotes.updates",
                                             "--steps-per-second", kFloodRate};
    ASSERT_TRUE(run.StartServer(server)) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", std::to_string(kFloodedScreen) + ":1"}))
        << run.ProgramOutput();
    LogOn(run);
    ASSERT_GT(LiveViewOf(run, kFloodedScreen).updates, 0);
    // The first logon's own request of the workspace class has come, so the next is the quit's save.
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), kWorkspaceListRequest); }))
        << ::testing::PrintToString(run.Transcript());
    ASSERT_NO_FATAL_FAILURE(TellServer(run, {"unanswered object 103", "steps 100000000"}));

    ASSERT_NO_FATAL_FAILURE(ConfirmQuit(run));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), kSaveOfLast); }))
        << "the quit's save: " << ::testing::PrintToString(run.Transcript());
    const pid_t program = run.GetProgramPid();
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return ProcessState(program) == 'T'; }))
        << "the program did not stop at a message read after its window had gone; its state: "
        << ProcessState(program) << "\n"
        << run.ProgramStacks();
    ASSERT_NO_FATAL_FAILURE(line.LetGo());
    const std::string log = EndTheHeldProgram(run, program);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> lines = Lines(log);
    for (const char* each : kEachUndelivered)
        EXPECT_EQ(CountLines(lines, each), 0u) << each << "\n" << log;
    EXPECT_EQ(CountLines(lines, kUndelivered), 1u) << log;
    for (const char* end : kEndLines)
        EXPECT_TRUE(Contains(lines, end)) << end << "\n" << log;
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(kEndLines[std::size(kEndLines) - 1]), std::string::npos) << log;
}

// A disk under the program's log whose every sync takes kSyncMs, and which the test can hold: each
// sync then waits until it is let go (tests/support/preload/SlowSync.cpp).
class SlowDisk : public PreloadedDisk {
public:
    static constexpr int kSyncMs = 10;

    explicit SlowDisk(WorkstationRun& run)
        : PreloadedDisk(run, TOVRIK_SLOW_SYNC_PATH, "TOVRIK_SLOW_SYNC_HOLD",
                        {"TOVRIK_SLOW_SYNC_FILE=" + run.LogPath(), "TOVRIK_SLOW_SYNC_MS=" + std::to_string(kSyncMs),
                         // The program stops itself as its window has gone, before it lets its log go.
                         "TOVRIK_TEST_HOLD=window-gone"}) {}
};

// The quote screen is live when the server sends a thousand malformed updates of it at once: the
// view refuses each with a line in the log. The disk under the log takes 10 ms a sync and is held
// from before them until the program, quitting, has its window gone: then the logger has its
// bound, 3 s after the closes' time, for a thousand lines and the quit's own, which a sync a line
// would take 10 s to write. Every line is written, the end's last, and nothing is said lost.
TEST(QuitEndE2eTest, AFloodOfRefusedUpdatesOnASlowDiskIsLoggedWholeWithTheQuitsOwnLinesLast) {
    constexpr int kMalformed = 1000;
    constexpr const char* kRefused = "Image update refused: a malformed incremental update of image";
    WorkstationRun run;
    SlowDisk disk(run);
    ASSERT_TRUE(run.StartServer({"--commands", run.Folder() + "/commands"})) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", std::to_string(kFloodedScreen) + ":1"})) << run.ProgramOutput();
    LogOn(run);
    const ShownView quote = LiveViewOf(run, kFloodedScreen);
    ASSERT_GT(quote.updates, 0);

    ASSERT_NO_FATAL_FAILURE(disk.Hold());
    // A good update after them: once the view has taken it, it has refused every one before.
    ASSERT_NO_FATAL_FAILURE(TellServer(run, {"malformed " + std::to_string(kMalformed), "flood 1"}));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return LiveViewOf(run, kFloodedScreen).updates > quote.updates; }))
        << "the good update after the malformed ones: " << ::testing::PrintToString(run.Ask("views"));
    const pid_t program = run.GetProgramPid();
    ASSERT_NO_FATAL_FAILURE(ConfirmQuit(run));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return ProcessState(program) == 'T'; }))
        << "the quit program did not come to the end of its window; its state: " << ProcessState(program);
    ASSERT_NO_FATAL_FAILURE(disk.LetGo());
    const std::string log = EndTheHeldProgram(run, program);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> lines = Lines(log);
    EXPECT_EQ(CountLines(lines, kRefused), static_cast<size_t>(kMalformed));
    for (const char* end : kEndLines)
        EXPECT_TRUE(Contains(lines, end)) << end;
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(kEndLines[std::size(kEndLines) - 1]), std::string::npos) << lines.back();
    EXPECT_EQ(run.ProgramOutput().find("not yet written"), std::string::npos) << run.ProgramOutput();
}

} // namespace
} // namespace TheTovrik::e2e
