#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

TEST(WorkstationE2eTest, TheUserLogsOnThroughTheDialogAndQuits) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    LogOn(run);
    // The server writes its transcript a moment after it answers.
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), "Logon user trader"); }))
        << ::testing::PrintToString(run.Transcript());
    // The first logon checks the program's version; the server accepts it, so nothing is asked.
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), "RetrieveObject class 200"); }));
    Quit(run);
    EXPECT_FALSE(run.IsProgramRunning());
    EXPECT_TRUE(run.StopServer()) << run.ServerOutput();
    // Both processes are gone (reaped), and what the program keeps went to the run's own folders.
    EXPECT_NE(::kill(run.GetProgramPid(), 0), 0);
    EXPECT_NE(::kill(run.GetServerPid(), 0), 0);
    EXPECT_TRUE(std::filesystem::exists(run.Folder() + "/user.reg"));
    EXPECT_TRUE(std::filesystem::exists(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log"));
}

TEST(WorkstationE2eTest, ALostConnectionShowsAndTheProgramLogsOnAgainByItself) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    LogOn(run);

    ASSERT_TRUE(run.StopServer()) << run.ServerOutput();
    std::vector<std::string> lost;
    // The status bar says so once the session has told the loss, a moment after the link's state.
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        lost = run.Status();
        return Contains(lost, "connected 0") && Contains(lost, "Not Connected");
    })) << ::testing::PrintToString(lost);
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return run.IsConnected(); }, std::chrono::seconds(90)))
        << ::testing::PrintToString(run.Status());
    Quit(run);
}

} // namespace
} // namespace TheTovrik::e2e
