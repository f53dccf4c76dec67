#pragma once

#include "chart/Chart.h"
#include "chart/DataChangedNotifier.h"
#include "fields/BinaryField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// Shows a chart of the chart engine (30) and is its change notifier: every data edit of the
// chart marks the chart-data group. A press places the chart's data cursor at the mouse, dragging
// moves it. The binary value holds the last stored form of the chart, which the peers keep; the
// field itself neither reads nor writes it. GUI thread only.
class ChartField : public BinaryField, public DataChangedNotifier {
public:
    // The chart as a whole is the value group; changed chart data has its own.
    static constexpr int F_CHARTDATA = FieldFlags::F_CUSTOM1;

    ChartField(int32_t id, FieldList* list);
    ~ChartField() override;

    // A chart field never blinks.
    void OnTimer() override {}
    // The copy gets its own chart, rebuilt through the chart's stored form.
    std::unique_ptr<BaseField> Clone() const override;
    void SetHighlighted(bool highlighted, platform::DC* dc) override;
    void OnMouseMove(platform::DC& dc, platform::POINT point) override;
    void Click() override {}
    void AcceptWidgetValue(platform::Window*) override {}
    void Paint(platform::DC& dc) override;
    void PaintHighlight(platform::DC&) override {}
    bool GetOpaqueRect(platform::DC& dc, platform::RECT& rect) override;

    void OnDataChanged() override;

    // Shares the field's chart.
    Chart GetChart() const { return chart_; }
    // Takes the chart (an empty handle is refused), names it after the title, fits it to the
    // field and marks the chart and its data as changed.
    void SetChart(const Chart& chart);

protected:
    ChartField(const ChartField& other);

private:
    // The chart calls no field that is gone or no longer holds it.
    void ReleaseChart();

    Chart chart_;
};

} // namespace TheTovrik
