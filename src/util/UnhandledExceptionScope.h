#pragma once

#include "platform/FaultSignals.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// While it lives, the calling framework thread runs under the unhandled-exception filter: its
// faults and the throws nobody catches on it are reported (UnhandledExceptionReport). Made and
// destroyed on that thread.
class UnhandledExceptionScope {
public:
    explicit UnhandledExceptionScope(const std::string& threadName);
    ~UnhandledExceptionScope();
    UnhandledExceptionScope(const UnhandledExceptionScope&) = delete;
    UnhandledExceptionScope& operator=(const UnhandledExceptionScope&) = delete;

private:
    platform::AlternateSignalStack alternateStack_;
    uint32_t threadId_;
};

} // namespace TheTovrik
