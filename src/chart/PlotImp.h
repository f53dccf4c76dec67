#pragma once

#include "chart/Background.h"
#include "chart/ChartTypes.h"
#include "chart/RCArray.h"
#include "chart/ReferenceCounted.h"

#include <string>

namespace TheTovrik {

namespace platform {
class DC;
}

class Axis;
class ChartData;
class ChartElementStore;
class Plot;

// What every kind of plot shares: name, plot-area background, pen, rectangle, visibility, legend
// exclusion, format code, type and default colour.
class PlotImp : public ReferenceCounted {
public:
    PlotImp();

    void ReleaseChildren() override;
    virtual void Load(ChartElementStore& editor, int32_t id);
    virtual void Save(ChartElementStore& editor, int32_t id) const;
    virtual bool SetCursorPoint(const ChartPoint& point);
    virtual bool MoveCursorPoint(int32_t flags, const ChartPoint& point);
    virtual int32_t GetAxisCount() const = 0;
    virtual Axis GetAxis(int32_t index) const = 0;
    virtual int32_t GetSeriesCount() const = 0;
    virtual ChartData GetSeries(int32_t index) const = 0;
    virtual void CreateDefaultPen();
    virtual void SetPlots(const RCArray<Plot>& plots);
    virtual void ReleasePlots();
    // The value the plot shows at a pixel column, as text; false when it cannot tell.
    virtual bool GetValueText(int32_t x, std::string& text, int32_t formatCode);

    // Draws the plot's background and then the plot, clipped to the plot rectangle. A series
    // too short for the points it must give ends the plot's drawing there.
    void Draw(platform::DC& dc);
    void DrawBackground(platform::DC& dc, const ChartRect& area) const;

    std::string plotName;
    Background background;
    ChartPen pen;
    ChartRect rect;
    int32_t visible = 1;
    int32_t excluded = 0;
    int32_t formatCode = 0;
    int32_t type = 0;
    int32_t colorIndex = ChartColorIndex::FirstGraph;

protected:
    // What the kind draws inside the frame of Draw.
    virtual void DrawPlot(platform::DC& dc) = 0;
    // A value of a series; an index outside it throws ValueException.
    static double ValueAt(const ChartData& series, int32_t index);
    static int32_t CountOf(const ChartData& series);
    // Pixel x of a value along the axis; pixel y of a value, flipped so that larger values lie
    // higher in the plot rectangle.
    static int PixelX(const Axis& axis, double value);
    int PixelY(const Axis& axis, double value) const;
};

} // namespace TheTovrik
