#pragma once

#include "chart/Background.h"
#include "chart/ChartTypes.h"
#include "chart/RCArray.h"
#include "chart/ReferenceCounted.h"

#include <string>

namespace TheTovrik {

class Axis;
class ChartData;
class ChartEditor;
class Plot;

// What every kind of plot shares: name, plot-area background, pen, rectangle, visibility, legend
// exclusion, format code, type and default colour.
class PlotImp : public ReferenceCounted {
public:
    PlotImp();

    void ReleaseChildren() override;
    virtual void Load(ChartEditor& editor, int32_t id);
    virtual void Save(ChartEditor& editor, int32_t id) const;
    virtual bool SetCursorPoint(const ChartPoint& point);
    virtual bool MoveCursorPoint(int32_t flags, const ChartPoint& point);
    virtual int32_t GetAxisCount() const = 0;
    virtual Axis GetAxis(int32_t index) const = 0;
    virtual int32_t GetSeriesCount() const = 0;
    virtual ChartData GetSeries(int32_t index) const = 0;
    virtual void CreateDefaultPen();
    virtual void SetPlots(const RCArray<Plot>& plots);
    virtual void ReleasePlots();

    std::string plotName;
    Background background;
    ChartPen pen;
    ChartRect rect;
    int32_t visible = 1;
    int32_t excluded = 0;
    int32_t formatCode = 0;
    int32_t type = 0;
    int32_t colorIndex = ChartColorIndex::FirstGraph;
};

} // namespace TheTovrik
