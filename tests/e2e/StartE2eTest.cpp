#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include "common/BuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCannotStart = "TovrikWorkstation cannot start: ";
constexpr const char* kNoDisplay = "could not connect to display";

// A display number no X server holds: neither its socket nor its lock file exists.
std::string UnusedDisplay() {
    for (int number = 700;; ++number) {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + n) && !fs::exists("/tmp/.X" + n + "-lock"))
            return ":" + n;
    }
}

struct NoDisplayCase {
    const char* name;
    std::optional<std::string> display;
    // What the one line on the terminal says of the display.
    std::string reason;
};

// Started without a usable display (a shell over SSH, or a display nobody serves), the program
// says why in one line on its terminal and ends with 1, not an abort; the log gets what the
// process wrote to standard error and what the logger kept before it was open, a damaged settings
// file's report among it.
TEST(StartE2eTest, WithoutADisplayTheProgramSaysWhyAndTheLogKeepsWhatCameBefore) {
    const std::string unused = UnusedDisplay();
    const std::vector<NoDisplayCase> cases = {
        {"DISPLAY not set", std::nullopt, std::string(kNoDisplay) + " (DISPLAY is not set)"},
        {"DISPLAY naming no server", unused, std::string(kNoDisplay) + " " + unused},
    };
    for (const NoDisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        WorkstationRun run;
        {
            std::ofstream profile(run.Folder() + "/user.reg");
            profile << "REGEDIT4\n\n[Software\\TheTOVRIK\\MorvelantDesktop]\n\"FloatingMode\"=dword:00000000\n"
                       "this line is no setting\n";
        }
        ChildProcess program;
        const std::string output = run.Folder() + "/terminal";
        ASSERT_TRUE(program.Start({TOVRIK_WORKSTATION_PATH}, WithoutDisplay(run, c.display), output));
        const std::optional<int> code = program.WaitForExit(WorkstationRun::kWait);
        ASSERT_TRUE(code) << "waited for the program without a display to end";
        EXPECT_EQ(*code, 1) << "128 + 6 is the abort";

        const std::string logPath = run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log";
        const std::vector<std::string> terminal = Lines(ReadWholeFile(output));
        EXPECT_EQ(terminal, std::vector<std::string>{std::string(kCannotStart) + c.reason + " (log: " + logPath + ")"});

        const std::string log = ReadWholeFile(logPath);
        EXPECT_NE(log.find("Settings: Settings file " + run.Folder() + "/user.reg is damaged (line "), std::string::npos)
            << log;
        EXPECT_NE(log.find(std::string("Stderr Msg: qt.qpa.xcb: ") + kNoDisplay), std::string::npos) << log;
        EXPECT_NE(log.find(std::string(kCannotStart) + c.reason), std::string::npos) << log;
        for (const auto& entry : fs::directory_iterator(run.Folder())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("sanitizer"))
                << ReadWholeFile(entry.path().string());
        }
    }
}

// Under X with no session bus named (a bare X session, a shell over SSH with X forwarded), the
// program runs and quits cleanly. The program leaves that environment as the user gave it, to its
// children too; the toolkit's D-Bus library then tries to start a bus through the X server, which
// with no launcher installed fails and leaves a block of the library's that the tests' leak check
// excuses (WorkstationRun).
// The values of the section's key in the settings file, by name: a dword as its number.
std::map<std::string, long> StoredValues(const std::string& settingsFile, const std::string& section) {
    std::map<std::string, long> values;
    bool inSection = false;
    for (const std::string& line : Lines(ReadWholeFile(settingsFile))) {
        if (line.starts_with("[")) {
            inSection = line.ends_with("\\" + section + "]");
            continue;
        }
        const size_t dword = line.find("\"=dword:");
        if (inSection && line.starts_with("\"") && dword != std::string::npos)
            values[line.substr(1, dword - 1)] = std::stol(line.substr(dword + 8), nullptr, 16);
    }
    return values;
}

// The main window's outer rectangle, its client area's left, top, width and height on the screen,
// and 1 when maximised, as "mainplace" answers; empty without a main window.
std::vector<int> MainPlace(WorkstationRun& run) {
    return AskNumbers(run, "mainplace");
}

// Started maximised, the main window goes back to its placement when un-maximised: the outer
// rectangle, title bar included, so that the title bar is on the screen to drag it by. The quit
// keeps that rectangle, and the next start gives the same one back.
TEST(StartE2eTest, UnMaximisedTheMainWindowTakesItsPlacementWithItsTitleBar) {
    WorkstationRun run;
    const OwnXServer x(run.Folder(), true);
    ASSERT_NO_FATAL_FAILURE(RunUnderTheWindowManager(run, x));
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    const std::map<std::string, long> placement = {
        {"WindowPosX", 0}, {"WindowPosY", 0}, {"WindowSizeX", 500}, {"WindowSizeY", 500}};
    for (const char* start : {"without a stored placement", "with the placement the quit stored"}) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
        ASSERT_NO_FATAL_FAILURE(LogOnUnderAWindowManager(run));
        std::vector<int> place;
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            place = MainPlace(run);
            return place.size() == 9 && place[8] == 1 && place[6] > 500;
        })) << "the main window maximised: " << ::testing::PrintToString(place);
        ASSERT_EQ(run.Ask("size normal"), std::vector<std::string>{"OK"});
        // Outer rectangle 0, 0, 500, 500, the client below the title bar and inside the frame.
        const auto placed = [&] {
            place = MainPlace(run);
            return place.size() == 9 && place[8] == 0 && std::vector<int>(place.begin(), place.begin() + 4) ==
                                                              std::vector<int>{0, 0, 500, 500} &&
                   place[5] > 0 && place[4] >= 0 && place[4] + place[6] <= 500 && place[5] + place[7] <= 500;
        };
        EXPECT_TRUE(WorkstationRun::WaitUntil(placed))
            << "un-maximised at 0 0 500 500 with its title bar on the screen: " << ::testing::PrintToString(place);
        ASSERT_NO_FATAL_FAILURE(Quit(run));
        EXPECT_EQ(StoredValues(run.Folder() + "/user.reg", "WindowPlacement"), placement);
    }
}

TEST(StartE2eTest, UnderXWithoutASessionBusTheProgramQuitsCleanly) {
    WorkstationRun run;
    const OwnXServer x(run.Folder());
    ASSERT_FALSE(x.Display().empty()) << "no X server started: scripts/setup installs Xvfb\n"
                                      << ReadWholeFile(run.Folder() + "/xvfb.log");
    std::vector<std::string> env;
    for (const std::string& entry : WithoutDisplay(run, x.Display()))
        if (!entry.starts_with("DBUS_SESSION_BUS_ADDRESS="))
            env.push_back(entry);
    run.SetProgramEnvironment(env);
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    LogOn(run);
    ASSERT_NO_FATAL_FAILURE(Quit(run));
    for (const auto& entry : fs::directory_iterator(run.Folder())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("sanitizer")) << ReadWholeFile(entry.path().string());
    }
}

} // namespace
} // namespace TheTovrik::e2e
