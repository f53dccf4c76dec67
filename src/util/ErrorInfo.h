#pragma once

#include "util/KQTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace TheTovrik {

// One log record: who reported what, where and when. Its message id doubles as its category:
// bits 31-30 the severity, bits 27-16 the facility, whose top four bits are the group.
struct ErrorInfo {
    static constexpr size_t kModuleLimit = 79;
    static constexpr size_t kHostLimit = 79;
    static constexpr size_t kTextLimit = 2047;
    static constexpr size_t kSourceFileLimit = 79;
    static constexpr size_t kCommandLineLimit = 149;
    static constexpr size_t kTimeTextLimit = 254;
    // Plain system error codes have no facility or severity; they count as errors of group 1.
    static constexpr int kDefaultFacility = 0x1FF;
    static constexpr int kDefaultSeverity = 3;
    // Value-format codes of the date and the time in the time text.
    static constexpr int32_t kDateFormat = 2002;
    static constexpr int32_t kTimeFormat = 3053;

    // origin, when given, stands in for the machine name.
    ErrorInfo(uint32_t id, std::string_view sourceFile, int line, std::string_view text,
              const char* origin = nullptr);

    // Adds a blank and then as much of text as fits the limit; false when nothing fitted.
    bool AppendText(std::string_view more);
    void SetCategory(uint32_t id);
    // The group the destinations filter on.
    int Group() const { return facility >> 8; }

    std::string module;
    uint32_t id = 0;
    int severity = 0;
    int facility = 0;
    std::string host;
    std::string text;
    std::string sourceFile;
    int line = 0;
    std::string commandLine;
    // The local creation time as "date time", e.g. "07/20/18 21:05:07.123".
    std::string timeText;
    KQTime time;
    uint32_t threadId = 0;

private:
    void FillHeader();
};

} // namespace TheTovrik
