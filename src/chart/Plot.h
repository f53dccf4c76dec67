#pragma once

#include "chart/ChartHandle.h"
#include "chart/ChartTypes.h"
#include "chart/RCArray.h"

#include <string>

namespace TheTovrik {

namespace platform {
class DC;
}

class Axis;
class ChartElementStore;
class PlotImp;

class Plot : public ChartHandle {
public:
    // An empty handle.
    Plot() = default;
    Plot(PlotImp* body, ShareBody);

    // Makes the body of a stored plot type, null for an unknown type.
    using PlotMaker = PlotImp* (*)(int32_t type);

    // A new body of the element's kind, made by make, loaded from it; an empty handle for an
    // unknown type.
    static Plot LoadFrom(ChartElementStore& editor, int32_t id, PlotMaker make);
    void Save(ChartElementStore& editor, int32_t id) const;

    bool SetCursorPoint(const ChartPoint& point);
    bool MoveCursorPoint(int32_t flags, const ChartPoint& point);
    int32_t GetAxisCount() const;
    Axis GetAxis(int32_t index) const;
    void SetPlots(const RCArray<Plot>& plots);
    void ReleasePlots();
    void Draw(platform::DC* dc) const;
    bool GetValueText(int32_t x, std::string& text, int32_t formatCode) const;
    int32_t GetFormatCode() const;
    void SetRect(const ChartRect& rect);
    bool IsVisible() const;
    int32_t GetType() const;
    std::string GetName() const;
    ChartPen GetPen() const;
    int32_t IsExcluded() const;

    PlotImp& Imp() const;
};

} // namespace TheTovrik
