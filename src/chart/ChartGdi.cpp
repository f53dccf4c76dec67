/*
 * Turns the chart's plain pen, font and rectangle values into drawing-layer objects and draws thin
 * patterned lines, centred frames and upward-running text itself. Line hands its two points to
 * Polyline, which clamps them and then either passes them to the device or walks them pixel by
 * pixel with WalkSegment and a PatternWalker. Pen widths, font heights and polyline points are cut
 * to fixed limits first, which keeps the pixel walk bounded. Nothing is kept between calls except
 * the constant pattern tables.
 */
#include "chart/ChartGdi.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Brush.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace TheTovrik::ChartGdi {

using platform::POINT;
using platform::RECT;

namespace {

// Only the first count entries of runs are used. Each count is even, so the walk wraps from a gap
// to a drawn run.
struct DashPattern {
    std::array<int, 6> runs; // on, off, on, off ...
    int count;
};

// The patterns of thin styled pens, in pixels.
const DashPattern* PatternOf(int32_t style) {
    static constexpr DashPattern dash{{18, 6}, 2};
    static constexpr DashPattern dot{{3, 3}, 2};
    static constexpr DashPattern dashDot{{9, 6, 3, 6}, 4};
    static constexpr DashPattern dashDotDot{{9, 3, 3, 3, 3, 3}, 6};
    // Only the low style bits choose a pattern, so a geometric dashed pen finds its dashes too.
    // Solid, null and unlisted styles give nullptr, which sends Polyline to the device's own line.
    switch (style & PenStyleMask) {
    case PenStyleDash:
        return &dash;
    case PenStyleDot:
        return &dot;
    case PenStyleDashDot:
        return &dashDot;
    case PenStyleDashDotDot:
        return &dashDotDot;
    default:
        return nullptr;
    }
}

// Walks a pattern pixel by pixel, across the segments of one polyline.
class PatternWalker {
public:
    explicit PatternWalker(const DashPattern& pattern) : pattern_(pattern) {}

    // Answers for the current pixel, then moves on by one. With {18, 6} the first 18 calls give
    // true, the next 6 false, and call 25 is true again.
    bool NextIsOn() {
        const bool on = run_ % 2 == 0;
        if (++done_ >= pattern_.runs[static_cast<size_t>(run_)]) {
            done_ = 0;
            run_ = (run_ + 1) % pattern_.count;
        }
        return on;
    }

private:
    const DashPattern& pattern_;
    int run_ = 0;
    int done_ = 0;
};

// Bresenham from one point to the next, leaving out the end point as every line does.
template <class Plot> void WalkSegment(POINT from, POINT to, Plot&& plot) {
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    // From (0,0) to (3,1) error starts at 3 - 1 = 2 and the walk plots (0,0), (1,0) and (2,1).
    // Equal points plot nothing. With the end left out, a corner shared by two segments takes only
    // one step of the pattern.
    int error = dx + dy;
    int x = from.x;
    int y = from.y;
    while (x != to.x || y != to.y) {
        plot(x, y);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

} // namespace

RECT ToRECT(const ChartRect& rect) {
    return RECT{rect.left, rect.top, rect.right, rect.bottom};
}

ChartRect FromRECT(const RECT& rect) {
    return ChartRect{rect.left, rect.top, rect.right, rect.bottom};
}

int32_t PenWidth(const ChartPen& pen) {
    return pen.created && pen.width > 1 ? std::min(pen.width, CoordinateLimit) : 1;
}

int32_t LogPenWidth(const ChartPen& pen) {
    return pen.created ? std::clamp(pen.width, 0, CoordinateLimit) : 1;
}

platform::Pen MakePen(const ChartPen& pen) {
    // Tested before the style, because a pen never created gives a default Pen whatever its other
    // fields hold.
    if (!pen.created)
        return platform::Pen();
    if ((pen.style & PenStyleMask) == PenStyleNull)
        return platform::Pen::Null();
    return platform::Pen(pen.style & PenStyleMask, PenWidth(pen), pen.color);
}

platform::Font MakeFont(const ChartFont& font) {
    platform::LOGFONT logFont;
    // Clamped on both sides because a font height may be negative, and its sign carries meaning.
    logFont.lfHeight = std::clamp(font.height, -MaxFontHeight, MaxFontHeight);
    logFont.lfWeight = font.weight;
    logFont.lfItalic = font.italic;
    logFont.lfUnderline = font.underline;
    logFont.lfStrikeOut = font.strikeOut;
    logFont.lfFaceName = font.faceName;
    return platform::Font::Create(logFont);
}

int Trunc(double value) {
    // NaN would fail both range tests below and reach the cast, which is undefined for it. The
    // range tests guard the cast in the same way against values an int cannot hold.
    if (std::isnan(value))
        return 0;
    if (value >= CoordinateLimit)
        return CoordinateLimit;
    if (value <= -CoordinateLimit)
        return -CoordinateLimit;
    return static_cast<int>(value);
}

void Polyline(platform::DC& dc, const ChartPen& pen, std::span<const POINT> raw) {
    std::vector<POINT> points(raw.begin(), raw.end());
    for (POINT& p : points) {
        p.x = std::clamp(p.x, -CoordinateLimit, CoordinateLimit);
        p.y = std::clamp(p.y, -CoordinateLimit, CoordinateLimit);
    }
    const DashPattern* pattern = PatternOf(pen.style);
    // Pixels are walked here only for a created, patterned pen one pixel wide. Other lines go to
    // the device, which uses the pen selected there.
    if (!pen.created || !pattern || PenWidth(pen) > 1) {
        dc.Polyline(points);
        return;
    }
    if (points.size() < 2)
        return;
    const bool fillGaps = dc.GetBkMode() == platform::OPAQUE;
    const COLORREF gap = dc.GetBkColor();
    // One walker serves all segments, so the pattern runs on around corners: if a dash pen spends
    // 10 pixels on the first segment, the second starts with the 8 left of its 18.
    PatternWalker walker(*pattern);
    for (size_t i = 1; i < points.size(); ++i) {
        WalkSegment(points[i - 1], points[i], [&](int x, int y) {
            if (walker.NextIsOn())
                dc.SetPixel(x, y, pen.color);
            else if (fillGaps)
                dc.SetPixel(x, y, gap);
        });
    }
}

void Line(platform::DC& dc, const ChartPen& pen, POINT from, POINT to) {
    const std::array<POINT, 2> points{from, to};
    Polyline(dc, pen, points);
}

void Frame(platform::DC& dc, const RECT& rect, int width, COLORREF color) {
    const platform::Brush brush(color);
    width = std::min(width, CoordinateLimit);
    // An odd width puts its extra pixel after the edge. Width 3 on a left edge at 10 gives before
    // 1 and after 2, so the strip covers pixels 9, 10 and 11.
    const int before = width / 2;
    const int after = width - before;
    const int left = rect.left - before;
    const int top = rect.top - before;
    const int right = rect.right + after;
    const int bottom = rect.bottom + after;
    dc.FillRect(RECT{left, top, right, top + width}, brush);
    dc.FillRect(RECT{left, rect.bottom - before, right, bottom}, brush);
    dc.FillRect(RECT{left, top, left + width, bottom}, brush);
    dc.FillRect(RECT{rect.right - before, top, right, bottom}, brush);
}

void DrawTextTurned(platform::DC& dc, std::string_view text, const platform::Font& font, COLORREF color,
                    const RECT& rect) {
    std::unique_ptr<platform::DC> scratch = platform::DC::CreateCompatibleDC();
    scratch->SelectFont(font);
    const platform::SIZE extent = scratch->GetTextExtent(text);
    // Text pixel (sx, sy) lands on (rect.left + sy, origin - sx); only the part that lands in the
    // rectangle and on the device is rendered.
    const RECT clip = dc.GetClipBox();
    const RECT visible{std::max(rect.left, clip.left), std::max(rect.top, clip.top),
                       std::min(rect.right, clip.right), std::min(rect.bottom, clip.bottom)};
    const int origin = rect.top + (rect.Height() - extent.cy) / 2;
    // Solves y = origin - sx for the visible rows. With origin 40 and a visible bottom of 30,
    // sxFrom is 11, which lands on row 29, the last one inside. An empty overlap leaves a from
    // value at or above its to value, and nothing is drawn.
    const int sxFrom = std::max(0, origin - visible.bottom + 1);
    const int sxTo = std::min(extent.cx, origin - visible.top + 1);
    const int syFrom = std::max(0, visible.left - rect.left);
    const int syTo = std::min(extent.cy, visible.right - rect.left);
    if (sxFrom >= sxTo || syFrom >= syTo)
        return;
    const int width = sxTo - sxFrom;
    const int height = syTo - syFrom;
    std::unique_ptr<platform::Bitmap> bitmap = platform::Bitmap::CreateCompatible(width, height);
    scratch->SelectBitmap(bitmap.get());
    const COLORREF ink = color & 0xFFFFFF;
    // Paper is the complement of the ink, so the two can never be equal and the copy loop can tell
    // them apart.
    const COLORREF paper = ink ^ 0xFFFFFF;
    scratch->FillRect(RECT{0, 0, width, height}, platform::Brush(paper));
    scratch->SetBkMode(platform::TRANSPARENT);
    scratch->SetTextColor(ink);
    scratch->SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    // The negative offsets bring the first visible text pixel to the bitmap's corner, so the
    // bitmap need only be as large as the visible part.
    scratch->ExtTextOut(-sxFrom, -syFrom, 0, nullptr, text);
    // The bitmap is destroyed before scratch, so it must not stay selected there.
    scratch->SelectBitmap(nullptr);

    for (int by = 0; by < height; ++by) {
        for (int bx = 0; bx < width; ++bx) {
            if (bitmap->GetPixel(bx, by) == ink)
                dc.SetPixel(rect.left + syFrom + by, origin - sxFrom - bx, ink);
        }
    }
}

} // namespace TheTovrik::ChartGdi
