/*
 * Holds the settings of a background and paints it from them: two style bits choose fill and
 * frame, and colours are kept as indices that are looked up when needed.
 */
#pragma once

#include "chart/ChartTypes.h"
#include "chart/ReferenceCounted.h"

#include <cstdint>

namespace TheTovrik {

namespace platform {
class DC;
}

class ChartElementStore;

// Fills and frames a rectangle.
class BackgroundImp : public ReferenceCounted {
public:
    // The styles are bits to be combined: 0x1 | 0x1000 fills and frames.
    static constexpr int32_t StyleFilled = 0x1;
    static constexpr int32_t StyleFramed = 0x1000;

    BackgroundImp() = default;
    BackgroundImp(int32_t fillColorIndex, int32_t style) : fillColorIndex(fillColorIndex), style(style) {}

    void Load(ChartElementStore& editor, int32_t id);
    void Save(ChartElementStore& editor, int32_t id) const;
    void Draw(platform::DC& dc, const ChartRect& rect) const;
    COLORREF GetFillColor() const;

    // These defaults match the ones Load falls back on, so both must change together.
    int32_t fillColorIndex = 123;
    int32_t style = StyleFilled;
    int32_t frameColorIndex = 122;
    int32_t frameWidth = 1;
};

} // namespace TheTovrik
