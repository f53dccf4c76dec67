#pragma once

#include "chart/ChangeElement.h"
#include "chart/ChartHandle.h"
#include "chart/ChartTypes.h"

#include <string>

namespace TheTovrik {

namespace platform {
class DC;
}

class Axis;
class ChartElementStore;
class ChartImp;
class DataChangedNotifier;

// A chart: data series with a change log, the plots that show them, and their decorations.
class Chart : public ChartHandle {
public:
    Chart();
    Chart(ChartImp* body, ShareBody);
    // The chart while it lives, else an empty handle.
    static Chart FromWeak(const ChartWeakRef& ref);

    void Load(ChartElementStore& editor, int32_t id);
    void Save(ChartElementStore& editor, int32_t id) const;

    // Lays the chart out afresh when relayout is not 0.
    void SetRect(const ChartRect& rect, int32_t relayout = 0);
    void Layout();
    void Draw(platform::DC* dc);
    void SetMargins(const ChartPoint& margins);
    void SetTitleText(const std::string& text);
    // Not owned; nullptr switches notification off.
    void SetChangeNotifier(DataChangedNotifier* notifier);
    bool SetCursorPoint(const ChartPoint& point);
    bool MoveCursorPoint(int32_t flags, const ChartPoint& point);

    int32_t GetSeriesCount() const;
    int32_t GetValueCount(int32_t series) const;
    bool GetValue(int32_t series, int32_t index, double* out) const;
    bool SetValue(int32_t series, int32_t index, double value);
    bool InsertValues(int32_t series, int32_t index, double value, int32_t count);
    bool RemoveValues(int32_t series, int32_t index, int32_t count);
    bool IsValueChanged(int32_t series, int32_t index) const;
    int32_t GetChangeCount() const;
    bool GetChange(int32_t entry, ChangeElement* out) const;
    void ClearChanges();

    // position 1 bottom, 2 left, 3 top, 4 right.
    Axis GetAxis(int32_t position, bool visibleOnly) const;
    Axis GetBottomAxis(bool visibleOnly) const;
    Axis GetRightAxis(bool visibleOnly) const;

    ChartImp& Imp() const;
};

} // namespace TheTovrik
