/*
 * Loads, saves and draws a value axis that labels series elements by their index. Drawing maps
 * index 0 to the left edge and the last index to the right edge, then picks a step that thins the
 * labels to what the width holds. Other stored properties are left to AxisImp.
 */
#include "chart/TickAxisImp.h"

#include "chart/ChartElementStore.h"
#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"

namespace TheTovrik {
namespace {
constexpr const char* kTickAxisName = "Tick Axis";
}

bool TickAxisImp::Load(ChartElementStore& editor, int32_t id) {
    if (!editor.IsType(id, ChartElementType::TickAxis))
        return false;
    return AxisImp::Load(editor, id);
}

void TickAxisImp::Save(ChartElementStore& editor, int32_t id) const {
    AxisImp::Save(editor, id);
    editor.SetInt(id, ChartProperty::Type, ChartElementType::TickAxis);
    editor.SetText(id, ChartProperty::Name, kTickAxisName);
}

void TickAxisImp::DrawHorizontal(platform::DC& dc) {
    const ChartPen& linePen = dc.IsPrinting() ? ChartPen{} : pen;
    const int32_t y = AxisLineY();
    ChartGdi::Line(dc, linePen, {rect.left, y}, {rect.right, y});
    const uint32_t flags = VerticalLabelFlags();

    const int32_t count = series.IsEmpty() ? 0 : series.GetSize();
    const int32_t n = count - 1;
    SetMapping(horizontalMapping, 0.0, n, rect.left, rect.Width());
    double minimum = 0.0;
    double maximum = 0.0;
    int32_t unit = 0;
    ComputeRange(minimum, maximum, unit, true);
    if (!(minimum < maximum))
        return;

    const platform::SIZE label = GetLabelExtent(maximum);
    // With 11 elements, a width of 200 and labels 50 wide, n is 10, fit is 4 and stride is 2.5, so
    // indices 0, 2, 5, 7 and 10 get labels.
    const int32_t fit = label.cx > 0 ? rect.Width() / label.cx : 0;
    // When not one label fits, only the first element is labelled.
    double stride = fit > 0 ? static_cast<double>(n) / fit : n + 1.0;
    // A single element gives a stride of 0, which would never advance the loop.
    if (!(stride > 0.0))
        stride = 1.0;
    const std::vector<ChartDataElement>& values = series.Elements();
    // An empty series has n at -1, so nothing is drawn.
    for (double i = 0.0; !(i > n); i += stride) {
        const int32_t index = static_cast<int32_t>(i);
        const int x = ChartGdi::Trunc(horizontalMapping.Map(index));
        DrawHorizontalTick(dc, x, label, FormatLabel(values[static_cast<size_t>(index)].value), flags);
    }
}

} // namespace TheTovrik
