#pragma once

#include "fields/BaseField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A rectangular frame, flat (1), raised (5) or dropped (6), with its title set as a caption into
// its top edge. It takes no input and paints no highlight. GUI thread only.
class FrameField : public BaseField {
public:
    static constexpr int kFrameWidth = 200;
    static constexpr int kFrameHeight = 50;
    // Paint Frame 9 draws the frame with 2-pixel edges in the status colour.
    static constexpr int32_t kStatusFrame = 9;
    static constexpr int kColorStatus = 93;
    static constexpr int kColorFirstForegroundScheme = 79;

    FrameField(int32_t id, FieldList* list, int32_t type);

    std::unique_ptr<BaseField> Clone() const override;
    void Paint(platform::DC& dc) override;

    void PaintFlatFrame(platform::DC& dc, int lineColor, platform::RECT frame);
    void PaintRaisedFrame(platform::DC& dc, int lineColor, platform::RECT frame);
    void PaintDroppedFrame(platform::DC& dc, int lineColor, platform::RECT frame);

protected:
    FrameField(const FrameField& other) = default;

private:
    // Two 1-pixel passes: top and left edges in the first colour, bottom and right in the second.
    static void PaintBevel(platform::DC& dc, int lineColor, platform::RECT frame, bool raised);
};

} // namespace TheTovrik
