/*
 * Checks that a process id resolves to the full path of its program, and that an id without a
 * process yields no name.
 */
#include "util/ProcessInfo.h"

#include "platform/Process.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace TheTovrik {
namespace {

TEST(ProcessInfoTest, NamesARunningProcessByItsProgramPath) {
    char self[PATH_MAX] = {};
    // readlink adds no terminator; the zeroed buffer, one byte held back, supplies it.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string name;
    ASSERT_TRUE(ProcessInfo::Instance().GetProcessName(platform::CurrentProcessId(), name));
    EXPECT_EQ(name, self);
}

TEST(ProcessInfoTest, AnUnknownProcessHasNoName) {
    std::string name = "unchanged";
    EXPECT_FALSE(ProcessInfo::Instance().GetProcessName(0x7FFFFFF0u, name));
}

} // namespace
} // namespace TheTovrik
