#pragma once

#include "app/OleDateTime.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

class LogEntry;

// Selects records read back from the log; by default every record.
class LogFilter {
public:
    LogFilter();

    bool Accepts(const LogEntry& entry) const;

    int32_t MinLevel = 0;
    int32_t MaxLevel = 2147483647;
    OleDateTime From;
    OleDateTime To;
    // Compared without regard to case; empty accepts any.
    std::string User;
    std::string Server;
};

} // namespace TheTovrik
