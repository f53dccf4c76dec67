#pragma once

#include "chart/Axis.h"
#include "chart/Background.h"
#include "chart/ChangeElement.h"
#include "chart/ChartData.h"
#include "chart/ChartTypes.h"
#include "chart/Legend.h"
#include "chart/Plot.h"
#include "chart/RCArray.h"
#include "chart/ReferenceCounted.h"
#include "chart/Title.h"

namespace TheTovrik {

namespace platform {
class DC;
}

class ChartElementStore;
class DataChangedNotifier;

class ChartImp : public ReferenceCounted {
public:
    // Edits from outside are refused past these: a series index the server's messages can carry, a
    // value index a little beyond a series' end, and a series size that fits in memory.
    static constexpr int32_t MaxSeriesCount = 16383;
    static constexpr int32_t MaxValueGap = 65536;
    static constexpr int32_t MaxSeriesValues = 1 << 22;

    ChartImp();
    ~ChartImp() override;

    void ReleaseChildren() override;
    void Load(ChartElementStore& editor, int32_t id);
    void Save(ChartElementStore& editor, int32_t id) const;

    int32_t GetValueCount(int32_t series) const;
    bool GetValue(int32_t series, int32_t index, double* out) const;
    bool SetValue(int32_t series, int32_t index, double value);
    bool InsertValues(int32_t series, int32_t index, double value, int32_t count);
    bool RemoveValues(int32_t series, int32_t index, int32_t count);
    bool IsValueChanged(int32_t series, int32_t index) const;
    bool GetChange(int32_t entry, ChangeElement* out) const;
    void ClearChanges();
    void ClearSeries();
    bool SetCursorPoint(const ChartPoint& point);
    bool MoveCursorPoint(int32_t flags, const ChartPoint& point);
    Axis GetAxis(int32_t position, bool visibleOnly) const;
    // Divides the client rectangle between title, legend, axes and the plot area.
    void Layout();
    // One pass of Layout; the plot area it gave the plots.
    ChartRect LayoutOnce();
    // Background, title, the axes of the visible plots, the plots, the legend.
    void Draw(platform::DC& dc);

    RCArray<ChartData> series;
    RCArray<ChangeElement> changes;
    RCArray<Plot> plots;
    ChartRect rect;
    ChartPoint margins;
    Background background;
    Title title;
    Legend legend;
    DataChangedNotifier* notifier = nullptr;

private:
    // The element of an existing value, else nullptr.
    ChartDataElement* FindValue(int32_t series, int32_t index) const;
    void Notify() const;
};

} // namespace TheTovrik
