/*
 * Gives the chart tests something to draw and something to draw on. StoredChart collects series,
 * axes and plots as numbered properties in a KQInterface, and Load turns them into a laid out
 * chart. Canvas holds a bitmap selected into a memory device context, so that what a chart draws
 * can be read back pixel by pixel.
 */
#pragma once

#include "ChartTestSupport.h"
#include "chart/Chart.h"
#include "chart/ChartEditor.h"
#include "interface/KQInterface.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Brush.h"
#include "platform/gui/DC.h"

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::ChartTest {

// A memory surface of one colour to draw charts on.
struct Canvas {
    // Declared before the device context, so it is destroyed after it and is still alive while
    // selected there.
    std::unique_ptr<platform::Bitmap> bitmap;
    std::unique_ptr<platform::DC> dc;

    Canvas(int width, int height, COLORREF paper = 0x808080)
        : bitmap(platform::Bitmap::CreateCompatible(width, height)), dc(platform::DC::CreateCompatibleDC()) {
        // Must precede the fill, because a memory device context draws into the bitmap selected at
        // that moment.
        dc->SelectBitmap(bitmap.get());
        dc->FillRect(platform::RECT{0, 0, width, height}, platform::Brush(paper));
    }
    COLORREF At(int x, int y) const { return bitmap->GetPixel(x, y); }
    // Right and bottom are exclusive: an area of {0, 0, 10, 10} examines 100 pixels.
    int Count(const platform::RECT& area, COLORREF color) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x)
                n += At(x, y) == color ? 1 : 0;
        }
        return n;
    }
};

// The colours of the light scheme the chart draws with.
inline constexpr COLORREF GraphRed = 0x0000FF;
// The low byte is red and the high one blue, so red plus green gives 0x00FFFF.
inline constexpr COLORREF GraphYellow = 0x00FFFF;
inline constexpr COLORREF GraphGreen = 0x00FF00;
inline constexpr COLORREF GraphBlue = 0xFF0000;
inline constexpr COLORREF GraphGrey = 0x505050;
inline constexpr COLORREF GraphWhite = 0xFFFFFF;
inline constexpr COLORREF GraphBlack = 0x000000;

// A stored chart built element by element.
struct StoredChart {
    KQInterface store{1, 0};

    // Element 0 is the chart itself. It stores a width and a height, not the right and bottom
    // edges.
    explicit StoredChart(ChartRect rect) {
        PutInts(store, 0, {{26, rect.left}, {27, rect.top}, {23, rect.Width()}, {24, rect.Height()}});
    }
    void Series(int32_t id, const std::vector<double>& values) { PutValues(store, id, values); }
    void Axis(int32_t id, int32_t position, int32_t series,
              std::initializer_list<std::pair<int32_t, int32_t>> more = {}) {
        // Property 0 tells what kind of element this is, and 30 refers to a series by its id.
        PutInts(store, id, {{0, 1}, {9, position}, {30, series}});
        for (const auto& [prop, value] : more)
            store.SetInt(id, prop, value);
    }
    void Plot(int32_t id, int32_t type, std::initializer_list<std::pair<int32_t, int32_t>> props) {
        PutInts(store, id, {{0, type}});
        for (const auto& [prop, value] : props)
            store.SetInt(id, prop, value);
    }
    TheTovrik::Chart Load() {
        TheTovrik::Chart chart = ChartEditor().LoadChart(&store);
        // Laid out here so that callers can read rectangles without drawing first.
        chart.Layout();
        return chart;
    }
};

} // namespace TheTovrik::ChartTest
