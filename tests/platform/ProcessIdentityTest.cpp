#include "platform/ProcessIdentity.h"

#include "../common/BoundedWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace TheTovrik::platform {
namespace {

// A thread still logging while the process exits reads the process's names after the static
// destructors have run, as the standard error monitor of the test server did.
TEST(ProcessIdentityTest, TheNamesStayReadableWhileTheProcessExits) {
    ASSERT_FALSE(ExecutablePath().empty());
    // What the child's sanitizers say goes to a file: the leak check at its end also counts what
    // the parent's threads, which the child has not, were holding.
    char report[] = "/tmp/tovrik-identity.XXXXXX";
    const int out = ::mkstemp(report);
    ASSERT_GE(out, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out, 2);
        std::atomic<bool> reading{false};
        std::thread([&reading] {
            for (size_t total = 0;; ++total) {
                total += std::string(ExecutablePath()).size() + std::string(CommandLineText()).size() +
                         std::string(ComputerName()).size();
                reading = true;
            }
        }).detach();
        while (!reading)
            std::this_thread::yield();
        std::exit(0);
    }
    ::close(out);
    int status = 0;
    ASSERT_EQ(WaitForChild(child, &status, "the exiting child"), child);
    std::ifstream in(report);
    const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ::unlink(report);
    EXPECT_EQ(said.find("use-after-free"), std::string::npos) << said;
    EXPECT_TRUE(WIFEXITED(status) || said.find("LeakSanitizer") != std::string::npos) << "status " << status << "\n" << said;
}

} // namespace
} // namespace TheTovrik::platform
