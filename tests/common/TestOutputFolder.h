#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace TheTovrik::testing {

// Where this test program writes what its tests paint or make: $TOVRIK_GUI_TEST_OUTPUT, else a
// folder of the program's own in the temporary folder, removed at exit when every test passed and
// kept, with what a failure names, when one failed. A fixed name in the temporary folder was shared
// by every test program running at once (ctest -j, another clone's run): they overwrote each
// other's files, and a test read back what another had written.
inline const std::string& TestOutputFolder() {
    // Never destroyed: the exit handler below runs after the destructors of statics made before it.
    static const std::string* const folder = [] {
        if (const char* chosen = std::getenv("TOVRIK_GUI_TEST_OUTPUT"); chosen && *chosen)
            return new std::string(chosen);
        std::string pattern = (std::filesystem::temp_directory_path() / "tovrik-test-output.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            ADD_FAILURE() << "no folder of this program's own in the temporary folder";
            return new std::string(std::filesystem::temp_directory_path().string());
        }
        // A child forked from the program (which exits too) leaves it to the program.
        static const pid_t owner = ::getpid();
        std::atexit([] {
            if (::getpid() == owner && ::testing::UnitTest::GetInstance()->Passed()) {
                std::error_code ignored;
                std::filesystem::remove_all(TestOutputFolder(), ignored);
            }
        });
        return new std::string(pattern);
    }();
    return *folder;
}

inline std::string TestOutputFile(const std::string& name) {
    return (std::filesystem::path(TestOutputFolder()) / name).string();
}

} // namespace TheTovrik::testing
