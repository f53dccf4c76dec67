#pragma once

#include <cstdint>

namespace TheTovrik {

// Request-to-reply times measured on a connection since their last reset, in milliseconds.
struct LinkTimes {
    int64_t sum = 0;
    int32_t count = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t last = 0;
};

// What the status bar reads and resets on the connection to the default server.
class StatusBarLink {
public:
    virtual ~StatusBarLink() = default;
    virtual uint32_t GetReceivedBytes() = 0;
    virtual void ResetReceivedBytes() = 0;
    virtual LinkTimes GetLinkStatistics() = 0;
    // Sum and count back to 0.
    virtual void ResetLinkStatistics() = 0;
};

} // namespace TheTovrik
