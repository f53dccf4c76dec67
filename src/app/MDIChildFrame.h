#pragma once

#include "app/ImageChildFrame.h"

namespace TheTovrik {

// An image frame inside the main frame's image area (MDI mode).
class MDIChildFrame final : public ImageChildFrame {
public:
    ~MDIChildFrame() override { DestroyWindow(); }

    platform::RECT GetArea() const override;
    platform::RECT KeepInArea(const platform::RECT& rect) const override;

protected:
    void PlaceOnTop() override;
    // No other image frame of the area lies above it.
    bool IsOnTop() const override;
};

} // namespace TheTovrik
