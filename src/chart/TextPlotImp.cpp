/*
 * Draws one text label per point of a series pair and stores the label list with the plot. Load
 * and Save wrap the common plot data with the text style and the list. DrawPlot pairs the list
 * item at each index with the x and y values at that index, and the y series sets how many points
 * there are.
 */
#include "chart/TextPlotImp.h"

#include "chart/ChartGdi.h"
#include "lists/StringMapping.h"
#include "platform/gui/DC.h"

#include "chart/ChartElementStore.h"

namespace TheTovrik {

TextPlotImp::TextPlotImp(const ChartData& series, const Axis& axis) : SeriesPairPlotImp(series, axis) {
    type = PlotType::Text;
    excluded = 1;
}

// Goes straight to PlotImp and so resets the axes here as well.
void TextPlotImp::ReleaseChildren() {
    xSeries.Reset();
    ySeries.Reset();
    xAxis.Reset();
    yAxis.Reset();
    textStyle.Reset();
    PlotImp::ReleaseChildren();
}

void TextPlotImp::Load(ChartElementStore& editor, int32_t id) {
    if (!editor.IsType(id, PlotType::Text))
        return;
    PlotImp::Load(editor, id);
    int32_t ref;
    if (editor.GetInt(id, ChartProperty::TextStyle, &ref))
        textStyle = editor.LoadTextStyle(ref);
    // PlotImp::Load has already read this same property into plotName; the labels keep their own
    // copy.
    editor.GetString(id, ChartProperty::Name, &labelText);
    LoadSeriesPair(editor, id);
    LoadAxes(editor, id);
}

// The label text replaces the name the common save wrote, even when empty.
void TextPlotImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, PlotType::Text);
    PlotImp::Save(editor, id);
    if (textStyle.IsDefined())
        editor.SetReference(id, ChartProperty::TextStyle, editor.SaveTextStyle(textStyle));
    editor.SetString(id, ChartProperty::Name, labelText);
    SaveSeriesAndAxes(editor, id);
}

// Each label sits above and right of its point, its lower left corner on it.
void TextPlotImp::DrawPlot(platform::DC& dc) {
    dc.SelectBrush(platform::Brush::Null());
    dc.SelectPen(ChartGdi::MakePen(pen));
    dc.SetBkMode(platform::TRANSPARENT);
    // When printing, font, colour and alignment stay as the context has them, while the box below
    // is still measured with textStyle.
    if (!dc.IsPrinting()) {
        dc.SelectFont(textStyle.GetDrawingFont());
        dc.SetTextColor(textStyle.GetColor());
        dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    }
    const StringMapping labels(labelText.c_str());
    const int32_t n = CountOf(ySeries);
    std::string label;
    for (int32_t i = 0; i < n; ++i) {
        // Both values are read before the label is tested, so an x series shorter than y ends the
        // drawing even where the label is empty.
        const int x = PixelX(xAxis, ValueAt(xSeries, i));
        const int y = PixelY(yAxis, ValueAt(ySeries, i));
        label.clear();
        labels.GetShortNameCopy(i, label);
        if (label.empty())
            continue;
        const platform::SIZE extent = textStyle.GetTextExtent(label);
        // The box is exactly as large as the text. A point at 50, 80 with a text of 30 by 12 gives
        // left 50, top 68, right 80, bottom 80.
        platform::RECT box{x, y - extent.cy, x + extent.cx, y};
        dc.DrawText(label, box,
                    platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE |
                        platform::DT_NOPREFIX);
    }
}

} // namespace TheTovrik
