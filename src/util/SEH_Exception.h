#pragma once

#include "platform/FaultContext.h"
#include "platform/SignalSafeText.h"

#include <exception>
#include <string>

namespace TheTovrik {

// A hardware fault as an ordinary exception: its text is the fault's crash report.
class SEH_Exception : public std::exception {
public:
    explicit SEH_Exception(const platform::FaultContext& context);

    const char* what() const noexcept override { return report_.c_str(); }

private:
    std::string report_;
};

// The crash report of a fault: its code and name, the faulting address as module, section and
// offset, and the call stack. Async-signal-safe.
void SehReport(const platform::FaultContext& context, platform::SignalSafeText& report);

} // namespace TheTovrik
