#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

constexpr int kGridScreen = 44;
// A frozen program, not a slow one: opening the flood's 16 images took 1.35 s under the sanitizers
// on a loaded machine, and the flood's 200 requests opened without a bound would hold the loop
// twelve times as long.
constexpr auto kAnswerBound = std::chrono::seconds(5);

// The program answers its control line, each question within the bound, a number of times running.
void ExpectResponsive(WorkstationRun& run, const std::string& after) {
    for (int i = 0; i < 10; ++i) {
        const auto asked = std::chrono::steady_clock::now();
        const std::vector<std::string> answer = run.Ask("views");
        const auto took = std::chrono::steady_clock::now() - asked;
        ASSERT_FALSE(!answer.empty() && answer[0].rfind("ERR", 0) == 0)
            << after << ": " << ::testing::PrintToString(answer);
        EXPECT_LT(took, kAnswerBound)
            << after << ": the control line took "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    }
}

// A hostile server sends bad and oversized input to the real program with the grid screen open:
// a grid of a billion cells, an update without its end mark, a flood of create requests. Through
// each the program keeps answering its control line, and the flood opens a bounded number of images.
TEST(HostileServerE2eTest, TheProgramStaysResponsiveThroughEachBadInput) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer({"--hostile", "huge-grid,unended,create-flood", "--tick-ms", "3600000"}))
        << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", std::to_string(kGridScreen) + ":1"})) << run.ProgramOutput();
    LogOn(run);
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<ShownView> views = run.Views();
        return views.size() == 1 && views[0].screenId == kGridScreen && views[0].updates > 0;
    })) << "waited for the grid screen to be live: "
        << ::testing::PrintToString(run.Ask("views"));

    for (const std::string kind : {"huge-grid", "unended", "create-flood"}) {
        SCOPED_TRACE(kind);
        run.SendServerHostile();
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            return run.ServerOutput().find("sends " + kind + ": sent") != std::string::npos;
        })) << "waited for the server to send "
            << kind << ": " << run.ServerOutput();
        ASSERT_NO_FATAL_FAILURE(ExpectResponsive(run, kind));
    }

    // The flood opened its bounded number of images beside the grid screen, and no more.
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.Views().size() == 1 + 16; }))
        << "waited for the images the flood may open: " << run.Views().size();
    ExpectResponsive(run, "the opened images");
    EXPECT_EQ(run.Views().size(), 1u + 16u);
    EXPECT_TRUE(run.IsProgramRunning());
    Quit(run);

    // Each input was refused or cut with a line in the program's log.
    std::ifstream file(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log");
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Grid field 30: 1000 columns by 1000000 rows refused"), std::string::npos) << log;
    EXPECT_NE(log.find("Image update refused: a malformed incremental update of image"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Image create request dropped"), std::string::npos) << log;
}

} // namespace
} // namespace TheTovrik::e2e
