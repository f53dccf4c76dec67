/*
 * Handle through which charts use a background: the two public constructors without a body
 * argument create their own BackgroundImp, and the remaining calls go through Imp() to that body,
 * which must exist except for IsDefined and Draw.
 */
#pragma once

#include "chart/ChartHandle.h"
#include "chart/ChartTypes.h"

#include <cstdint>

namespace TheTovrik {

namespace platform {
class DC;
}

class BackgroundImp;
class ChartElementStore;

class Background : public ChartHandle {
public:
    Background();
    Background(int32_t fillColorIndex, int32_t style);
    Background(BackgroundImp* body, ShareBody);

    void Load(ChartElementStore& editor, int32_t id);
    void Save(ChartElementStore& editor, int32_t id) const;
    bool IsDefined() const;
    void Draw(platform::DC* dc, const ChartRect& rect) const;
    COLORREF GetFillColor() const;

    BackgroundImp& Imp() const;
};

} // namespace TheTovrik
