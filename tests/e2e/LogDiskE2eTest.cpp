#include "common/BuildPaths.h"
#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"
#include "support/FixtureScreens.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

namespace Screens = testing::FixtureScreens;

constexpr const char* kRefused = "Image update refused: a malformed incremental update of image";
// What the program says on its standard output as the log cannot be written, and once it can again.
constexpr const char* kWriteFailed = "writing failed (No space left on device); log records are lost";
constexpr const char* kWritesAgain = "writing works again; log records lost: ";
constexpr const char* kFailedToTheEnd = "writing failed to the end; log records lost: ";
// A whole line of the log, and a record's beginning anywhere in one.
const std::regex kWholeLine(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d\d\d Thrd\(\d+\)  [^\r]*\r)");
const std::regex kRecordStart(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d\d\d Thrd\()");

// A disk under the program's log that the test fills and empties again
// (tests/support/preload/FullDisk.cpp). As it fills, it takes a few bytes more, fewer than any line
// has: the first write to the full disk ends in the middle of a record.
class FullDisk : public PreloadedDisk {
public:
    static constexpr int kRoomBytes = 7;

    explicit FullDisk(WorkstationRun& run)
        : PreloadedDisk(run, TOVRIK_FULL_DISK_PATH, "TOVRIK_FULL_DISK_HOLD",
                        {"TOVRIK_FULL_DISK_FILE=" + run.LogPath(),
                         "TOVRIK_FULL_DISK_ROOM=" + std::to_string(kRoomBytes)}) {}
};

// The log's lines that are not one whole record each: a record cut short, or glued to the next.
std::vector<std::string> BrokenLines(const std::string& log) {
    std::vector<std::string> broken;
    for (const std::string& line : Lines(log)) {
        const auto starts = std::distance(std::sregex_iterator(line.begin(), line.end(), kRecordStart),
                                          std::sregex_iterator());
        if (!std::regex_match(line, kWholeLine) || starts != 1)
            broken.push_back(line);
    }
    return broken;
}

// The number the program gave after the text on its standard output; nothing without the text.
std::optional<long> NumberAfter(const std::string& output, const std::string& text) {
    const size_t at = output.find(text);
    if (at == std::string::npos)
        return std::nullopt;
    return std::strtol(output.c_str() + at + text.size(), nullptr, 10);
}

// The program refuses a burst of malformed updates of its live quote screen, each with a line in its
// log; once it has taken the good update sent after them, it has refused every one.
void RefuseABurst(WorkstationRun& run, int count) {
    const int before = LiveViewOf(run, Screens::kQuoteScreen).updates;
    ASSERT_NO_FATAL_FAILURE(TellServer(run, {"malformed " + std::to_string(count), "flood 1"}));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return LiveViewOf(run, Screens::kQuoteScreen).updates > before; }))
        << "the good update after the malformed ones: " << ::testing::PrintToString(run.Ask("views"));
}

// The quote screen live, the disk fills, and the program refuses a burst of updates, whose lines it
// cannot write: it has said so.
void FillTheDiskUnderABurst(WorkstationRun& run, FullDisk& disk, int count) {
    ASSERT_TRUE(run.StartServer({"--commands", run.Folder() + "/commands"})) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", std::to_string(Screens::kQuoteScreen) + ":1"}))
        << run.ProgramOutput();
    ASSERT_NO_FATAL_FAILURE(LogOn(run));
    ASSERT_GT(LiveViewOf(run, Screens::kQuoteScreen).updates, 0);
    ASSERT_NO_FATAL_FAILURE(disk.Hold());
    ASSERT_NO_FATAL_FAILURE(RefuseABurst(run, count));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.ProgramOutput().find(kWriteFailed) != std::string::npos; }))
        << "the program's word of the failed write: " << run.ProgramOutput();
}

// The disk under the log fills while the program refuses a thousand malformed updates, and gets
// room again: the record the full disk cut is taken back, so that every line of the log is one
// whole record, and the program says once that writing failed and once, with the number of records
// lost, that it works again.
TEST(LogDiskE2eTest, ADiskThatFillsAndGetsRoomAgainLeavesOnlyWholeRecordsAndIsToldTwice) {
    constexpr int kWhileFull = 1000;
    constexpr int kAfter = 10;
    WorkstationRun run;
    FullDisk disk(run);
    ASSERT_NO_FATAL_FAILURE(FillTheDiskUnderABurst(run, disk, kWhileFull));
    ASSERT_NO_FATAL_FAILURE(disk.LetGo());
    ASSERT_NO_FATAL_FAILURE(RefuseABurst(run, kAfter));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.ProgramOutput().find(kWritesAgain) != std::string::npos; }))
        << "the program's word of the log written again: " << run.ProgramOutput();
    ASSERT_NO_FATAL_FAILURE(Quit(run));

    const std::string log = ReadWholeFile(run.LogPath());
    EXPECT_EQ(BrokenLines(log), std::vector<std::string>{});
    const size_t refusedInLog = CountLines(Lines(log), kRefused);
    EXPECT_GE(refusedInLog, static_cast<size_t>(kAfter));
    EXPECT_LE(refusedInLog, static_cast<size_t>(kWhileFull + kAfter));
    const std::string output = run.ProgramOutput();
    const std::vector<std::string> said = Lines(output);
    EXPECT_EQ(CountLines(said, "No space left on device"), 1u) << output;
    EXPECT_EQ(CountLines(said, kWriteFailed), 1u) << output;
    EXPECT_EQ(CountLines(said, kWritesAgain), 1u) << output;
    // Every refusal is in the log or among the records lost, which may hold others too.
    const std::optional<long> lost = NumberAfter(output, kWritesAgain);
    ASSERT_TRUE(lost.has_value());
    EXPECT_GE(*lost + static_cast<long>(refusedInLog), kWhileFull + kAfter) << output;
}

// The disk stays full through the quit: the log still ends in a whole line, and the program says
// once that writing failed and, at its end, how many records were lost.
TEST(LogDiskE2eTest, ADiskFullThroughTheQuitLeavesTheLogEndingInAWholeLine) {
    constexpr int kWhileFull = 1000;
    WorkstationRun run;
    FullDisk disk(run);
    ASSERT_NO_FATAL_FAILURE(FillTheDiskUnderABurst(run, disk, kWhileFull));
    ASSERT_NO_FATAL_FAILURE(Quit(run));

    const std::string log = ReadWholeFile(run.LogPath());
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log.ends_with("\r\n")) << log.substr(log.size() > 200 ? log.size() - 200 : 0);
    EXPECT_EQ(BrokenLines(log), std::vector<std::string>{});
    EXPECT_EQ(CountLines(Lines(log), kRefused), 0u);
    const std::string output = run.ProgramOutput();
    const std::vector<std::string> said = Lines(output);
    EXPECT_EQ(CountLines(said, kWriteFailed), 1u) << output;
    EXPECT_EQ(CountLines(said, kWritesAgain), 0u) << output;
    EXPECT_EQ(CountLines(said, kFailedToTheEnd), 1u) << output;
    const std::optional<long> lost = NumberAfter(output, kFailedToTheEnd);
    ASSERT_TRUE(lost.has_value());
    EXPECT_GE(*lost, kWhileFull) << output;
}

} // namespace
} // namespace TheTovrik::e2e
