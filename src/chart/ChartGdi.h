#pragma once

#include "chart/ChartTypes.h"
#include "platform/gui/DC.h"
#include "platform/gui/Font.h"
#include "platform/gui/Pen.h"

#include <span>
#include <string_view>

namespace TheTovrik {

// The bridge from the chart's own descriptions (pens, fonts, rectangles) to the drawing layer,
// and the few drawing operations the chart needs in a form the layer does not offer.
namespace ChartGdi {

inline constexpr int32_t PenStyleMask = 0xF;
inline constexpr int32_t PenStyleDash = 1;
inline constexpr int32_t PenStyleDot = 2;
inline constexpr int32_t PenStyleDashDot = 3;
inline constexpr int32_t PenStyleDashDotDot = 4;
inline constexpr int32_t PenStyleNull = 5;

// Pixel coordinates are kept within what the drawing layer can walk: a value mapped far off
// the chart (or not mapped at all) must not become a line millions of pixels long.
inline constexpr int CoordinateLimit = 32767;
// Text larger than this is no label.
inline constexpr int MaxFontHeight = 4096;

platform::RECT ToRECT(const ChartRect& rect);
ChartRect FromRECT(const platform::RECT& rect);
platform::Pen MakePen(const ChartPen& pen);
platform::Font MakeFont(const ChartFont& font);
// The width a pen draws with: a pen never created, or of width 0, draws one pixel wide.
int32_t PenWidth(const ChartPen& pen);
// The width a pen reports (0 for a cosmetic pen made with 0), within the coordinate range.
int32_t LogPenWidth(const ChartPen& pen);

// Truncation toward zero into the coordinate range; NaN gives 0.
int Trunc(double value);

// A polyline in the pen's line style: a thin dashed or dotted pen draws its pattern, with the
// gaps in the background colour when the background mode is opaque. The pen must be selected.
void Polyline(platform::DC& dc, const ChartPen& pen, std::span<const platform::POINT> points);
void Line(platform::DC& dc, const ChartPen& pen, platform::POINT from, platform::POINT to);

// A frame of the given width centred on the rectangle's edges, right and bottom edges included.
void Frame(platform::DC& dc, const platform::RECT& rect, int width, COLORREF color);

// Text turned 90 degrees counter-clockwise, laid out as DrawText lays out the unturned line
// (left aligned, centred vertically): it runs upward from the left edge at the line's top.
void DrawTextTurned(platform::DC& dc, std::string_view text, const platform::Font& font, COLORREF color,
                    const platform::RECT& rect);

} // namespace ChartGdi
} // namespace TheTovrik
