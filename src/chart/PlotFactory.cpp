/*
 * Maps a stored plot type to a new body of the matching class. Plot::LoadFrom calls it through a
 * function pointer and then loads the body, so a type without a case here cannot be loaded.
 */
#include "chart/PlotFactory.h"

#include "chart/Axis.h"
#include "chart/BarPlotImp.h"
#include "chart/BuySellPlotImp.h"
#include "chart/ChartData.h"
#include "chart/CirclePlotImp.h"
#include "chart/ColumnPlotImp.h"
#include "chart/ContourPlotImp.h"
#include "chart/DataCursorPlotImp.h"
#include "chart/LinePlotImp.h"
#include "chart/MAPlotImp.h"
#include "chart/TextPlotImp.h"
#include "chart/TickPlotImp.h"

namespace TheTovrik {

// The body comes back with a reference count of 0, so the caller must put it into a handle that
// counts it.
PlotImp* MakePlotBody(int32_t type) {
    // Placeholders that satisfy the constructors until Load supplies the stored series and axes.
    // They end with this call; the series pair plots keep copies of the series handle.
    const ChartData series;
    const Axis axis;
    switch (type) {
    case PlotType::Line:
        return new LinePlotImp(series, axis);
    case PlotType::MovingAverage:
        return new MAPlotImp(series, axis);
    case PlotType::Bar:
        return new BarPlotImp(series, axis);
    case PlotType::Column:
        return new ColumnPlotImp(series, axis);
    case PlotType::Contour:
        return new ContourPlotImp(series, axis);
    case PlotType::Tick:
        return new TickPlotImp(series, axis);
    case PlotType::Grid:
        return new GridPlotImp(series, axis);
    case PlotType::BuySell:
        return new BuySellPlotImp(series, axis);
    case PlotType::DataCursor:
        return new DataCursorPlotImp(series, axis);
    case PlotType::Circle:
        return new CirclePlotImp(series, axis);
    case PlotType::Text:
        return new TextPlotImp(series, axis);
    case PlotType::Volume:
        return new VolumePlotImp(series, axis);
    default:
        // Plot::LoadFrom turns null into an empty handle and loads nothing.
        return nullptr;
    }
}

} // namespace TheTovrik
