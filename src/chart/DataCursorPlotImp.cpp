/*
 * Draws a vertical line at a movable pixel column, with a box for the x value and one for each
 * other plot that has a value there. SetCursorPoint and MoveCursorPoint only store the position,
 * and the next DrawPlot turns it into a line and texts. The plots come from SetPlots as a weak
 * reference, which each drawing turns back into an array. Nothing is drawn while the x axis has no
 * ticks.
 */
#include "chart/DataCursorPlotImp.h"

#include "chart/AxisImp.h"
#include "chart/ChartColorTable.h"
#include "chart/ChartElementStore.h"
#include "chart/ChartGdi.h"
#include "chart/Plot.h"
#include "platform/gui/DC.h"
#include "util/ValueFormat.h"

#include <algorithm>
#include <array>
#include <vector>

namespace TheTovrik {
namespace {
constexpr size_t kAxisValueTextLimit = 49;
constexpr uint32_t kBoxFlags = platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE;

// The text box right of the cursor line, or left of it when the text would pass the axis' end.
void PlaceBox(platform::RECT& box, int x, int width, int right) {
    // The test asks for 10 pixels beyond the text, the box takes 5. With x = 100 and width = 40,
    // right = 150 gives 100 to 145, but right = 145 flips the box to 55 to 100.
    if (x + width + 10 > right) {
        box.left = x - width - 5;
        box.right = x;
    } else {
        box.left = x;
        box.right = x + width + 5;
    }
}
} // namespace

DataCursorPlotImp::DataCursorPlotImp(const ChartData& series, const Axis& axis)
    : SeriesPairPlotImp(series, axis) {
    type = PlotType::DataCursor;
    excluded = 1;
}

void DataCursorPlotImp::ReleaseChildren() {
    plots.Clear();
    SeriesPairPlotImp::ReleaseChildren();
}

void DataCursorPlotImp::Load(ChartElementStore& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::DataCursor))
        return;
    PlotImp::Load(editor, id);
    // The ids under which the other pair plots store their series references hold the cursor's
    // position here, so no series pair is loaded.
    editor.GetInt(id, XSeriesProperty, &cursor.x);
    editor.GetInt(id, YSeriesProperty, &cursor.y);
    LoadAxes(editor, id);
}

void DataCursorPlotImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::DataCursor);
    PlotImp::Save(editor, id);
    editor.SetInt(id, XSeriesProperty, cursor.x);
    editor.SetInt(id, YSeriesProperty, cursor.y);
    SaveAxes(editor, id);
}

bool DataCursorPlotImp::SetCursorPoint(const ChartPoint& point) {
    cursor = point;
    return true;
}

// Returns false for an unchanged point, while SetCursorPoint reports true even then.
bool DataCursorPlotImp::MoveCursorPoint(int32_t, const ChartPoint& point) {
    if (point == cursor)
        return false;
    cursor = point;
    return true;
}

void DataCursorPlotImp::CreateDefaultPen() {
    pen.created = true;
    pen.color = ChartColorTable::Current().GetColor(ChartColorIndex::GraphWhite);
    pen.style = PenStyleSolid;
    pen.width = 1;
}

void DataCursorPlotImp::SetPlots(const RCArray<Plot>& array) {
    plots = ChartWeakRef(array);
}

// The array belongs to the chart, which releases its plots itself.
void DataCursorPlotImp::ReleasePlots() {
    plots.Clear();
}

// A vertical line at the cursor's column with the x value beside it and, below that, the value
// of every other listed plot at that column in the colour of its pen.
void DataCursorPlotImp::DrawPlot(platform::DC& dc) {
    // When printing, the pen, font and text colour of the DC are left alone and the line is drawn
    // with a default ChartPen.
    const bool printing = dc.IsPrinting();
    if (!printing)
        dc.SelectPen(ChartGdi::MakePen(pen));
    bool automatic = false;
    double yMinimum = 0.0;
    double yMaximum = 0.0;
    yAxis.GetRange(automatic, yMinimum, automatic, yMaximum, false);
    const RCArray<double> ticks = xAxis.GetHorizontalTicks();
    const int32_t n = ticks.GetSize();
    if (n == 0)
        return;
    // The first drawing with ticks brings a cursor outside them to the middle tick.
    if (!placed) {
        const std::vector<double>& t = ticks.Items();
        // Ticks are pixel positions in rising order: with ticks at 10, 60 and 110, a cursor at 0
        // moves to index 3 / 2 = 1, which is 60.
        if (cursor.x < ChartGdi::Trunc(t.front()) || cursor.x > ChartGdi::Trunc(t.back()))
            cursor.x = ChartGdi::Trunc(t[static_cast<size_t>(n / 2)]);
        // Set even when the cursor was already inside, so a later move beyond the ticks is not
        // pulled back.
        placed = 1;
    }

    const ChartRect axisRect = xAxis.GetRect();
    // The plot's own format wins; 0 hands the choice to the x axis.
    const int32_t code = formatCode != 0 ? formatCode : xAxis.Imp().formatCode;
    std::string xText = ValueFormat().FormatDateTime(xAxis.UnmapX(cursor.x), code);
    if (xText.size() > kAxisValueTextLimit)
        xText.resize(kAxisValueTextLimit);
    const int x = std::clamp(cursor.x, -ChartGdi::CoordinateLimit, ChartGdi::CoordinateLimit);
    const int cursorY = std::clamp(cursor.y, -ChartGdi::CoordinateLimit, ChartGdi::CoordinateLimit);
    if (x < axisRect.left || x > axisRect.right)
        return;

    const int lineTop = ChartGdi::Trunc(yAxis.MapY(yMinimum)) + 1;
    const int lineBottom = ChartGdi::Trunc(yAxis.MapY(yMaximum));
    ChartGdi::Line(dc, printing ? ChartPen{} : pen, {x, lineTop}, {x, lineBottom});

    const TextStyle style = xAxis.GetTextStyle();
    // Puts back the background mode, font and colour after each text, so the boxes do not depend
    // on each other's settings.
    auto drawText = [&](const std::string& text, platform::RECT& box, COLORREF color) {
        const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
        platform::Font oldFont;
        COLORREF oldColor = 0;
        if (!printing) {
            oldFont = dc.SelectFont(style.GetDrawingFont());
            oldColor = dc.SetTextColor(color);
        }
        dc.DrawText(text, box, kBoxFlags);
        dc.SetBkMode(oldMode);
        if (!printing) {
            dc.SelectFont(oldFont);
            dc.SetTextColor(oldColor);
        }
    };

    const platform::SIZE extent = style.GetTextExtent(xText);
    // The first box ends 10 pixels above the cursor but starts no higher than lineTop: cursor 60
    // and text height 14 give y = 36.
    int y = std::max(cursorY - extent.cy - 10, lineTop);
    std::vector<Plot> listed;
    const RCArray<Plot> all = RCArray<Plot>::FromWeak(plots);
    for (const Plot& plot : all.GetSize() > 0 ? all.Items() : std::vector<Plot>{}) {
        // Refusing data cursors also keeps this plot out of its own list. The x axis must be the
        // same one, since only then does the pixel column x mean the same value to both plots.
        if (!plot.IsEmpty() && plot.IsVisible() && plot.IsExcluded() != 1 &&
            plot.GetType() != PlotType::DataCursor && plot.GetAxisCount() >= 2 && plot.GetAxis(0) == xAxis)
            listed.push_back(plot);
    }
    const int count = 1 + static_cast<int>(listed.size());
    // Moves the whole stack up if it would pass the lower end: three rows of 14 + 2 from y = 36
    // reach 84, so a lineBottom of 80 gives y = 32. This comes after the limit at lineTop and
    // outranks it.
    if (y + (extent.cy + 2) * count > lineBottom)
        y = lineBottom - (extent.cy + 2) * count;

    platform::RECT box{0, y, 0, y + extent.cy + 5};
    PlaceBox(box, x, extent.cx, axisRect.right);
    drawText(xText, box, style.GetColor());
    for (const Plot& plot : listed) {
        std::string text;
        // A plot without a value at this column is skipped before the box moves, so the next plot
        // takes its row.
        if (!plot.GetValueText(x, text, plot.GetFormatCode()))
            continue;
        const platform::SIZE size = style.GetTextExtent(text);
        box.top += size.cy + 2;
        box.bottom += size.cy + 2;
        PlaceBox(box, x, size.cx, axisRect.right);
        drawText(text, box, plot.GetPen().color);
    }
}

} // namespace TheTovrik
