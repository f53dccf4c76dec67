#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

// The crash-report switches of the program, below the local-machine root.
struct CrashSettings {
    static constexpr uint32_t kDefaultDumpStacks = 1;
    static constexpr uint32_t kDefaultCrashAction = 1;
    // The only "Crash Action" that ends the process after the report.
    static constexpr uint32_t kEndProcess = 1;

    // 0: end the process at once, without any report.
    uint32_t dumpStacks = kDefaultDumpStacks;
    // kEndProcess: end the process after the report; anything else: pass the fault on.
    uint32_t crashAction = kDefaultCrashAction;

    // "Software\TheTOVRIK\Debugging\" followed by the program's base name.
    static std::string KeyPath(const std::string& programBaseName);
    // The values of the program's key; a value that is missing or not a DWORD keeps its default.
    // The local-machine root is read-only to the program, so missing values are not created.
    static CrashSettings Read(const std::string& programBaseName);
};

} // namespace TheTovrik
