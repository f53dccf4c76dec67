#pragma once

#include <fstream>
#include <string>
#include <sys/types.h>

namespace TheTovrik::testing {

// Whether a library, named by part of its file name, is mapped into a process (this one by
// default): what a library loaded on first use must not be before it.
inline bool IsMapped(const std::string& library, pid_t process = 0) {
    std::ifstream maps(process ? "/proc/" + std::to_string(process) + "/maps" : std::string("/proc/self/maps"));
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

} // namespace TheTovrik::testing
