#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

// A colour as 0x00BBGGRR, red in the low byte.
using COLORREF = uint32_t;

struct ChartPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ChartPoint&) const = default;
};

struct ChartRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const ChartRect&) const = default;
};

// Pen style bits as the drawing layer understands them.
inline constexpr int32_t PenStyleSolid = 0;
inline constexpr int32_t PenStyleGeometric = 0x10000;

// A pen as the chart keeps it; the drawing layer makes the real pen from these values. A pen that
// was never created has no description to store.
struct ChartPen {
    bool created = false;
    COLORREF color = 0;
    int32_t style = PenStyleSolid;
    int32_t width = 0;
    bool operator==(const ChartPen&) const = default;
};

inline constexpr int32_t FontFaceNameLimit = 31;

// A font description; the drawing layer makes the real font from it.
struct ChartFont {
    int32_t height = 0;
    int32_t weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string faceName; // at most FontFaceNameLimit characters
    bool operator==(const ChartFont&) const = default;
};

// Element ids of the stored chart.
namespace ChartElementId {
inline constexpr int32_t Chart = 0;
inline constexpr int32_t FirstSeries = 10;
inline constexpr int32_t LastSeries = 99;
inline constexpr int32_t FirstPlot = 100;
inline constexpr int32_t LastPlot = 999;
inline constexpr int32_t FirstOther = 1000;
} // namespace ChartElementId

// Property 0 of the elements that are not plots.
namespace ChartElementType {
inline constexpr int32_t Axis = 1;
inline constexpr int32_t Background = 2;
inline constexpr int32_t Title = 3;
inline constexpr int32_t Legend = 4;
inline constexpr int32_t TextStyle = 5;
inline constexpr int32_t TickAxis = 6;
} // namespace ChartElementType

namespace PlotType {
inline constexpr int32_t Line = 1000;
inline constexpr int32_t MovingAverage = 1001;
inline constexpr int32_t Bar = 1002;
inline constexpr int32_t Column = 1003;
inline constexpr int32_t Contour = 1004;
inline constexpr int32_t Tick = 1005;
inline constexpr int32_t Grid = 1006;
inline constexpr int32_t BuySell = 1007;
inline constexpr int32_t DataCursor = 1008;
inline constexpr int32_t Circle = 1009;
inline constexpr int32_t Text = 1010;
inline constexpr int32_t Volume = 1011;
} // namespace PlotType

// Property numbers of the stored chart. Several numbers mean different things in different
// element kinds; each kind names them where it uses them.
namespace ChartProperty {
inline constexpr int32_t Type = 0;
inline constexpr int32_t Name = 8000;
inline constexpr int32_t RectLeft = 26;
inline constexpr int32_t RectTop = 27;
inline constexpr int32_t RectWidth = 23;
inline constexpr int32_t RectHeight = 24;
inline constexpr int32_t MarginX = 21;
inline constexpr int32_t MarginY = 22;
inline constexpr int32_t PenColor = 10;
inline constexpr int32_t PenStyle = 11;
inline constexpr int32_t PenWidth = 12;
inline constexpr int32_t Background = 5;
inline constexpr int32_t Legend = 6;
inline constexpr int32_t TextStyle = 7;
inline constexpr int32_t Title = 8;
inline constexpr int32_t Position = 9;
inline constexpr int32_t Visible = 25;
inline constexpr int32_t AutoLayout = 32;
inline constexpr int32_t SeriesValues = 10000;
// A plot's.
inline constexpr int32_t PlotExcluded = 4;
inline constexpr int32_t PlotFormatCode = 36;
} // namespace ChartProperty

// Colour-table entries the chart uses.
namespace ChartColorIndex {
inline constexpr int32_t First = 0;
inline constexpr int32_t Last = 192;
inline constexpr int32_t FirstGraph = 112;
inline constexpr int32_t LastGraph = 125;
inline constexpr int32_t GraphWhite = 122;
inline constexpr int32_t GraphBlack = 123;
} // namespace ChartColorIndex

} // namespace TheTovrik
