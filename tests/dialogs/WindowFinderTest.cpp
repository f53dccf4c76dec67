/*
 * Runs the window search against described desktops, where a window is listed as id, owner,
 * process, thread and visibility. A search by thread takes the first match in the list; a search
 * by program name starts at a match and climbs its owners while they belong to the same program.
 * Sleeping child processes supply ids whose program names can be looked up. The last test needs
 * the platform's own enumeration, so no FakeDesktop may be alive there.
 */
#include "dialogs/WindowFinder.h"

#include "ProcessTestSupport.h"
#include "platform/Process.h"
#include "util/ProcessInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::TopLevelWindow;

// Installs a described desktop for one test.
class FakeDesktop {
public:
    explicit FakeDesktop(std::vector<TopLevelWindow> windows) {
        // The source keeps its own copy of the list, because it is asked after the constructor's
        // argument is gone.
        platform::SetTopLevelWindowSource([windows] { return windows; });
    }
    // Drops the source, so that the next test does not see these windows.
    ~FakeDesktop() { platform::SetTopLevelWindowSource(nullptr); }
};

std::string ExeOf(uint32_t processId) {
    std::string name;
    EXPECT_TRUE(ProcessInfo::Instance().GetProcessName(processId, name));
    return name;
}

std::string Upper(std::string text) {
    // Converts ASCII letters by hand, so the result does not depend on the locale.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

TEST(WindowFinderTest, FindsTheVisibleWindowOfAThread) {
    FakeDesktop desktop({{11, 0, 100, 101, false},
                         {12, 0, 100, 102, true},
                         {13, 0, 100, 101, true},
                         {14, 0, 200, 101, true}});
    WindowFinder finder;
    EXPECT_TRUE(finder.FindByThread(100, 101));
    EXPECT_EQ(finder.found, 13u);

    WindowFinder hidden;
    hidden.visibleOnly = false;
    EXPECT_TRUE(hidden.FindByThread(100, 101));
    EXPECT_EQ(hidden.found, 11u);

    WindowFinder missing;
    EXPECT_FALSE(missing.FindByThread(100, 103));
    EXPECT_EQ(missing.found, 0u);
}

TEST(WindowFinderTest, FindsTheOutermostOwnerOfAnotherProgram) {
    SleepingChild dialogOwner;
    SleepingChild mainWindowOwner;
    const uint32_t self = platform::CurrentProcessId();
    const std::string sleepExe = ExeOf(dialogOwner.Pid());
    // A dialog (21) of the program, owned by its hidden main window (22), which another program's
    // window (23) owns in turn.
    FakeDesktop desktop({{20, 0, self, self, true},
                         {21, 22, dialogOwner.Pid(), 7, true},
                         {22, 23, mainWindowOwner.Pid(), 8, false},
                         {23, 0, self, self, true}});
    // The search starts at 21, climbs to 22 although that is hidden, and stops before 23, which is
    // another program's. So the window found is 22, while processId and threadId stay those of 21.
    WindowFinder finder;
    EXPECT_TRUE(finder.FindByExeName(Upper(sleepExe)));
    EXPECT_EQ(finder.found, 22u);
    EXPECT_EQ(finder.processId, dialogOwner.Pid());
    EXPECT_EQ(finder.threadId, 7u);

    // The same finder looking again starts from empty results.
    EXPECT_FALSE(finder.FindByExeName("/nonexistent/program"));
    EXPECT_EQ(finder.found, 0u);
    EXPECT_EQ(finder.threadId, 0u);
    EXPECT_EQ(finder.processId, 0u);
}

TEST(WindowFinderTest, NeverFindsAWindowOfTheCallingProcess) {
    const uint32_t self = platform::CurrentProcessId();
    FakeDesktop desktop({{30, 0, self, self, true}});
    WindowFinder finder;
    EXPECT_FALSE(finder.FindByExeName(ExeOf(self)));
    EXPECT_EQ(finder.found, 0u);
    EXPECT_EQ(finder.threadId, 0u);
}

TEST(WindowFinderTest, OwnerLoopsDoNotHoldTheWalk) {
    SleepingChild first;
    SleepingChild second;
    FakeDesktop desktop({{41, 42, first.Pid(), 1, true}, {42, 41, second.Pid(), 2, true}});
    WindowFinder finder;
    EXPECT_TRUE(finder.FindByExeName(ExeOf(first.Pid())));
    // The two own each other, so the climb has no natural end; the test accepts either window and
    // asks only that the search returns.
    EXPECT_TRUE(finder.found == 41u || finder.found == 42u);
}

TEST(WindowFinderTest, ProgramsOfTheUserStandForTheirWindows) {
    SleepingChild child;
    const std::vector<TopLevelWindow> windows = platform::EnumerateTopLevelWindows();
    const auto own = std::find_if(windows.begin(), windows.end(),
                                  [&](const TopLevelWindow& w) { return w.processId == child.Pid(); });
    ASSERT_NE(own, windows.end());
    // The child is listed as a window whose window and thread ids are its process id, with the
    // process that started it as owner.
    EXPECT_EQ(own->window, child.Pid());
    EXPECT_EQ(own->threadId, child.Pid());
    EXPECT_EQ(own->owner, platform::CurrentProcessId());
    EXPECT_TRUE(own->visible);

    WindowFinder finder;
    EXPECT_TRUE(finder.FindByThread(child.Pid(), child.Pid()));
    EXPECT_EQ(finder.found, child.Pid());
}

} // namespace
} // namespace TheTovrik
