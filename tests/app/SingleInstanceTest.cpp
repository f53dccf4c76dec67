/*
 * Two processes of the same test binary check that a second start asks the user and, on No, gives
 * way and raises the first window. The parent test starts an application under a name made from
 * its process id, minimises its frame and runs /proc/self/exe filtered down to the child test.
 * Environment variables carry the instance name and the path of an answer file to the child, which
 * writes there the question it was asked. The parent handles messages while the child runs and
 * reads the file only after it has ended.
 */
#include "../common/BoundedWait.h"
#include "../common/GuiBoundedWait.h"
#include "app/MainFrame.h"
#include "app/OfflineServerHost.h"
#include "app/TovrikApp.h"

#include "../dialogs/ServerBankTestFolder.h"
#include "platform/ChildProcess.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace TheTovrik {
namespace {

constexpr const char* kChildInstance = "TOVRIK_TEST_SECOND_INSTANCE";
constexpr const char* kChildAsked = "TOVRIK_TEST_SECOND_ASKED";

// Run only as the second process of the test below: asks, answers No and must not start.
TEST(SecondInstanceChild, AsksAndKeepsToTheFirst) {
    const char* name = std::getenv(kChildInstance);
    if (!name)
        GTEST_SKIP() << "runs only as the second instance";
    // Static, so that the handler can write to it without a capture.
    static std::string asked;
    platform::SetMessageBoxHandler(
        [](platform::Window*, std::string_view text, std::string_view caption, platform::UINT style) {
            asked = std::string(caption) + "|" + std::string(text) + "|" + std::to_string(style);
            return platform::IDNO;
        });
    TovrikApp second({"TovrikWorkstation"});
    second.SetServerHost(std::make_unique<OfflineServerHost>());
    second.SetInstanceName(name);
    EXPECT_FALSE(second.InitInstance());
    EXPECT_TRUE(second.WasSecondInstanceDeclined());
    EXPECT_EQ(second.GetFrame(), nullptr);
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the child exits.
    std::ofstream(std::getenv(kChildAsked)) << asked;
    platform::SetMessageBoxHandler(nullptr);
}

TEST(SingleInstanceTest, ASecondStartAsksAndOnNoRaisesTheFirst) {
    testing::ServerBankTestFolder settings;
    const std::string name = "second-start-" + std::to_string(::getpid());
    TovrikApp first({"TovrikWorkstation"});
    first.SetInstanceName(name);
    first.SetServerHost(std::make_unique<OfflineServerHost>());
    ASSERT_TRUE(first.InitInstance());
    MainFrame* frame = first.GetFrame();
    frame->ShowMinimized();
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_TRUE(frame->IsIconic());

    const std::string askedFile = ::testing::TempDir() + "second-asked-" + std::to_string(::getpid());
    ::setenv(kChildInstance, name.c_str(), 1);
    ::setenv(kChildAsked, askedFile.c_str(), 1);
    // The child runs its one test whichever share of the tests this run has: a share given on to
    // it would leave it out of its own.
    std::vector<std::pair<const char*, std::string>> shares;
    for (const char* variable : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"}) {
        if (const char* value = std::getenv(variable))
            shares.emplace_back(variable, value);
        ::unsetenv(variable);
    }
    int error = 0;
    platform::ProcessHandle child = platform::StartChildProcess(
        {"/proc/self/exe", "--gtest_filter=SecondInstanceChild.AsksAndKeepsToTheFirst"}, error);
    // Undone before the check on the child, because a failing ASSERT leaves the test at once. With
    // the instance variable still set, a repeated run would execute the child test in this process
    // instead of skipping it.
    for (const auto& [variable, value] : shares)
        ::setenv(variable, value.c_str(), 1);
    ::unsetenv(kChildInstance);
    ::unsetenv(kChildAsked);
    ASSERT_TRUE(child.IsValid()) << error;

    // The first instance answers while the second one runs; the raise brings the frame back.
    const auto pid = static_cast<pid_t>(child.GetProcessId());
    int status = 0;
    pid_t ended = 0;
    // With WNOHANG, waitpid answers 0 while the child runs, and its pid or -1 otherwise. If the
    // frame is raised first, waitpid is not reached in that round and ended stays 0, so the child
    // must still be waited for below. A child already collected here must not be waited for twice.
    PumpMessagesUntil([&] { return !frame->IsIconic() || (ended = ::waitpid(pid, &status, WNOHANG)) != 0; },
                      "the second instance to raise the first or end");
    if (ended == 0) {
        ASSERT_EQ(WaitForChild(pid, &status, "the second instance"), pid);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(askedFile);
    std::string asked((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(asked, "MorvelantDesktop|TovrikWorkstation is already running.  Run more than one?|4");
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_FALSE(frame->IsIconic());
    EXPECT_TRUE(frame->IsWindowVisible());
    std::remove(askedFile.c_str());
}

} // namespace
} // namespace TheTovrik
