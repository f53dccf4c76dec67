#include "common/BuildPaths.h"
#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik::e2e {
namespace {

using std::chrono::seconds;

// The quote screen, whose quotes the update script moves, and its steps a second at most.
constexpr int kFloodedScreen = 42;
constexpr const char* kFloodRate = "10000";
// How long the quit waits for the server to confirm its save of "Last".
constexpr seconds kQuitSaveWait{3};
constexpr const char* kSaveOfLast = "UpdateObject class 103";
constexpr const char* kWorkspaceListRequest =
    "RetrieveObject class 103 object 00000000-0000-0000-0000-000000000000";
// The tell of what a connection could not deliver, and what told each message before.
constexpr const char* kUndelivered = " could not deliver ";
constexpr const char* kEachUndelivered[] = {"PostMessage FAILED", "dropped a received message"};
// The end's lines: the session's close, its dispatcher's stop, and last the stderr reader's stop.
constexpr const char* kEndLines[] = {"TCPSocket::CloseIT Called", "Stop: method called on thread BC at:",
                                     "Stop: method called on thread Stderr Msg Monitor"};

// The quote screen is live while the server floods it with updates, ten thousand a second. The user
// confirms the quit, whose save of "Last" the server leaves unanswered, and the program is held, as
// a machine whose cores are busy holds it, for longer than the quit waits for that save, while the
// updates pile up on its line. Once it goes on, its window goes, and the updates still arriving
// have nowhere to go: they are told in one line, not one each, and the log keeps the end's own
// lines after them, the close and the threads' stops, to the last.
TEST(QuitEndE2eTest, UpdatesArrivingAfterTheWindowHasGoneAreToldInOneLineAndTheEndIsLogged) {
    WorkstationRun run;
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
    const auto saved = std::chrono::steady_clock::now();
    const pid_t program = run.GetProgramPid();
    ASSERT_NO_FATAL_FAILURE(HoldProcess(program));
    // Held past the quit's wait for the save, so that its window goes as soon as it runs again, with
    // seconds of updates waiting on its line: the hold is the program's own time bound, not a wait
    // for something to happen.
    std::this_thread::sleep_until(saved + kQuitSaveWait + seconds(1));
    ASSERT_EQ(::kill(program, SIGCONT), 0);
    const std::optional<int> code = run.WaitForProgramExit(seconds(30));
    ASSERT_TRUE(code.has_value()) << "the program still runs 30 s after the quit";
    EXPECT_EQ(*code, 0) << run.ProgramOutput();

    const std::string log = ReadWholeFile(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log");
    const std::vector<std::string> lines = Lines(log);
    for (const char* each : kEachUndelivered)
        EXPECT_EQ(CountLines(lines, each), 0u) << each << "\n" << log;
    EXPECT_EQ(CountLines(lines, kUndelivered), 1u) << log;
    for (const char* end : kEndLines)
        EXPECT_TRUE(Contains(lines, end)) << end << "\n" << log;
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(kEndLines[std::size(kEndLines) - 1]), std::string::npos) << log;
}

} // namespace
} // namespace TheTovrik::e2e
