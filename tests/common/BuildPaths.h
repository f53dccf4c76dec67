#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>

// Where the tests and benches find the fixtures and the programs they start. The build writes
// these paths into a file at the top of its folder (tovrik-build-paths.txt) rather than into the
// compile lines, which must stay the same in every clone for the compiler cache to serve them.
namespace TheTovrik::testing {

inline constexpr const char* kBuildPathsFile = "tovrik-build-paths.txt";

// The build's paths file, found in the folder of the running program or above it.
inline const std::map<std::string, std::string>& BuildPathsFromFile() {
    static const std::map<std::string, std::string> paths = [] {
        std::map<std::string, std::string> read;
        std::error_code error;
        std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
        for (int up = 0; !error && up < 8 && !folder.empty(); ++up, folder = folder.parent_path()) {
            std::ifstream in(folder / kBuildPathsFile);
            if (!in)
                continue;
            for (std::string line; std::getline(in, line);)
                if (const size_t equals = line.find('='); equals != std::string::npos)
                    read[line.substr(0, equals)] = line.substr(equals + 1);
            break;
        }
        return read;
    }();
    return paths;
}

// The path of that name: the environment's when set there, else the build's paths file's.
inline std::string BuildPath(const char* name) {
    if (const char* set = std::getenv(name); set && *set)
        return set;
    const auto& paths = BuildPathsFromFile();
    if (const auto found = paths.find(name); found != paths.end())
        return found->second;
    throw std::runtime_error(std::string(name) + " is neither in the environment nor in a " +
                             kBuildPathsFile +
                             " in or above the folder of this program (is it run from its build folder?)");
}

} // namespace TheTovrik::testing

#define TOVRIK_FIXTURES_DIR (::TheTovrik::testing::BuildPath("TOVRIK_FIXTURES_DIR"))
#define TOVRIK_WORKSTATION_PATH (::TheTovrik::testing::BuildPath("TOVRIK_WORKSTATION_PATH"))
#define TOVRIK_TEST_SERVER_PATH (::TheTovrik::testing::BuildPath("TOVRIK_TEST_SERVER_PATH"))
#define TOVRIK_PLAIN_SCREEN_PATH (::TheTovrik::testing::BuildPath("TOVRIK_PLAIN_SCREEN_PATH"))
#define TOVRIK_PLAIN_GRID_PATH (::TheTovrik::testing::BuildPath("TOVRIK_PLAIN_GRID_PATH"))
#define TOVRIK_SLOW_SYNC_PATH (::TheTovrik::testing::BuildPath("TOVRIK_SLOW_SYNC_PATH"))
#define TOVRIK_FULL_DISK_PATH (::TheTovrik::testing::BuildPath("TOVRIK_FULL_DISK_PATH"))
