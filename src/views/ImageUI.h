#pragma once

namespace TheTovrik {

// The interface through which the server side of the client talks to a window that shows an
// image. Slots are added in their fixed order as their users arrive; the command chains use the
// request-status pair.
class ImageUI {
public:
    virtual ~ImageUI() = default;

    // Status of one request row: 0 "Pending", 1 "In Progress", 2 "Succeeded", 3 "Failed",
    // 4 "Retrying"; message may be null.
    virtual void SetRequestStatus(int row, int status, const char* message) = 0;
    // All requests are done; result is a command state (2 succeeded).
    virtual void EndRequestStatus(int result, const char* message) = 0;
};

} // namespace TheTovrik
