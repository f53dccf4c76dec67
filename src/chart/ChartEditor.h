#pragma once

#include "chart/ChartHandle.h"
#include "chart/ChartTypes.h"
#include "chart/RCArray.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

class Axis;
class Background;
class Chart;
class ChartData;
class ChartEditorImp;
class KQInterface;
class Legend;
class Plot;
class TextStyle;
class Title;

// Converts between a chart and its stored form, one interface element per body. An editor serves
// one conversion: its id maps keep every body it met alive, and shared bodies stay shared. The
// bodies load and save themselves through its body, a ChartElementStore.
class ChartEditor : public ChartHandle {
public:
    ChartEditor();

    // The caller keeps source.
    Chart LoadChart(KQInterface* source);
    std::unique_ptr<KQInterface> SaveChart(const Chart& chart);

    // Element loaders: the body already made for id, or a new one loaded from element id.
    Axis LoadAxis(int32_t id);
    Background LoadBackground(int32_t id);
    ChartData LoadChartData(int32_t id);
    Legend LoadLegend(int32_t id, const RCArray<Plot>& plots);
    Plot LoadPlot(int32_t id);
    TextStyle LoadTextStyle(int32_t id);
    Title LoadTitle(int32_t id);

    // Element savers: the id under which the body is (or was already) written; -1 when it cannot be
    // written (an empty handle, or no id left for its kind).
    int32_t SaveAxis(const Axis& axis);
    int32_t SaveBackground(const Background& background);
    int32_t SaveChartData(const ChartData& series);
    int32_t SaveLegend(const Legend& legend);
    int32_t SavePlot(const Plot& plot);
    int32_t SaveTextStyle(const TextStyle& style);
    int32_t SaveTitle(const Title& title);

    // The property accessors of the conversion under way, as the bodies see them.
    KQInterface* GetInterface() const;
    bool IsType(int32_t id, int32_t type) const;
    bool GetColorIndex(int32_t id, int32_t prop, int32_t* out) const;
    bool GetPoint(int32_t id, ChartPoint* out) const;
    bool GetRect(int32_t id, ChartRect* out) const;
    bool CreatePen(int32_t id, ChartPen& pen) const;
    void SetInt(int32_t id, int32_t prop, int32_t value);
    void SetPoint(int32_t id, const ChartPoint& point);
    void SetRect(int32_t id, const ChartRect& rect);
    bool StorePen(int32_t id, const ChartPen& pen);

private:
    ChartEditorImp& Imp() const;
};

} // namespace TheTovrik
