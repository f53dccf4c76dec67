/*
 * Declares the state that one chart conversion shares among the bodies taking part. A body
 * receives it as a ChartElementStore, asks it for the bodies it refers to by id, or hands them
 * over and gets their ids back. The maps serve both directions, and the property access of the
 * base class works on whatever GetInterface returns.
 */
#pragma once

#include "chart/Axis.h"
#include "chart/Background.h"
#include "chart/ChartData.h"
#include "chart/ChartElementStore.h"
#include "chart/Legend.h"
#include "chart/Plot.h"
#include "chart/ReferenceCounted.h"
#include "chart/TextStyle.h"
#include "chart/Title.h"

#include <map>

namespace TheTovrik {

class KQInterface;

// The state of one conversion: the interface, the bodies met so far by element id, and the next
// ids of a save. The bodies load from it and save to it.
class ChartEditorImp : public ReferenceCounted, public ChartElementStore {
public:
    Axis LoadAxis(int32_t id) override;
    Background LoadBackground(int32_t id) override;
    ChartData LoadChartData(int32_t id) override;
    Legend LoadLegend(int32_t id, const RCArray<Plot>& listed) override;
    Plot LoadPlot(int32_t id) override;
    TextStyle LoadTextStyle(int32_t id) override;
    Title LoadTitle(int32_t id) override;

    int32_t SaveAxis(const Axis& axis) override;
    int32_t SaveBackground(const Background& background) override;
    int32_t SaveChartData(const ChartData& data) override;
    int32_t SaveLegend(const Legend& legend) override;
    int32_t SavePlot(const Plot& plot) override;
    int32_t SaveTextStyle(const TextStyle& style) override;
    int32_t SaveTitle(const Title& title) override;

    void SetSeriesReference(int32_t id, int32_t prop, const ChartData& data) override;
    KQInterface* GetInterface() const override { return interface; }

    // Not owned: set for the length of a conversion and nullptr otherwise.
    KQInterface* interface = nullptr;
    // The handles stored here keep their bodies alive as long as the editor state lives.
    std::map<int32_t, Axis> axes;
    std::map<int32_t, ChartData> series;
    std::map<int32_t, Background> backgrounds;
    std::map<int32_t, Legend> legends;
    std::map<int32_t, Plot> plots;
    std::map<int32_t, TextStyle> textStyles;
    std::map<int32_t, Title> titles;
    // Each counter holds the last id given out, not the next one.
    int32_t seriesCounter = 0;
    int32_t plotCounter = 0;
    // Shared by axes, backgrounds, legends, text styles and titles, so no two of them get the same
    // id in a save.
    int32_t otherCounter = 0;
};

} // namespace TheTovrik
