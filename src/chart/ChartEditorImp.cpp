/*
 * Makes sure that each body is loaded or written once per conversion, however many others refer to
 * it. Loaders look the id up in the map of their kind and build the body only on a miss. Savers
 * search the same map for the handle, and on a miss give out the next id and let the body write
 * itself, which can call back into the savers for the bodies it refers to. Series and plots have
 * bounded id ranges of their own, while the remaining kinds share otherCounter.
 */
#include "chart/ChartEditorImp.h"

#include "chart/PlotFactory.h"
#include "util/Logger.h"

#include <limits>

namespace TheTovrik {
namespace {

// Walks the whole map, because it is keyed by id and not by body; the cost of a save grows with
// the number of bodies of the kind.
template <class Handle> int32_t FindSaved(const std::map<int32_t, Handle>& map, const Handle& handle) {
    for (const auto& [id, saved] : map) {
        if (saved == handle)
            return id;
    }
    return -1;
}

// The handle enters the map only after load returns, so load must not ask for the same id again:
// it would miss and start over.
template <class Handle, class Loader>
Handle LoadOnce(std::map<int32_t, Handle>& map, int32_t id, Loader load) {
    const auto found = map.find(id);
    if (found != map.end())
        return found->second;
    Handle handle = load();
    map.emplace(id, handle);
    return handle;
}

// A new body of the handle's default kind, loaded from element id.
template <class Handle> Handle LoadDefault(ChartElementStore& store, int32_t id) {
    Handle handle;
    handle.Load(store, id);
    return handle;
}

// Enters handle under the next id of its kind and lets it write itself; -1 when the kind has no id
// left below limit.
template <class Handle>
int32_t SaveOnce(ChartElementStore& editor, std::map<int32_t, Handle>& map, int32_t& counter, int32_t limit,
                 const Handle& handle) {
    if (handle.IsEmpty())
        return -1;
    const int32_t saved = FindSaved(map, handle);
    if (saved >= 0)
        return saved;
    // Tested before the increment, so limit itself is still given out and a counter at the int32_t
    // maximum cannot overflow.
    if (counter >= limit) {
        KQ_LOG(LogId::Error, "Chart not saved completely: no element id left after " + std::to_string(limit));
        return -1;
    }
    const int32_t id = ++counter;
    // Entered before Save runs, so a body that is reached again while it writes itself is found
    // under this id instead of being saved without end.
    map.emplace(id, handle);
    handle.Save(editor, id);
    return id;
}

} // namespace

Axis ChartEditorImp::LoadAxis(int32_t id) {
    return LoadOnce(axes, id, [&] { return Axis::LoadFrom(*this, id); });
}

Background ChartEditorImp::LoadBackground(int32_t id) {
    return LoadOnce(backgrounds, id, [&] { return LoadDefault<Background>(*this, id); });
}

ChartData ChartEditorImp::LoadChartData(int32_t id) {
    return LoadOnce(series, id, [&] { return LoadDefault<ChartData>(*this, id); });
}

Legend ChartEditorImp::LoadLegend(int32_t id, const RCArray<Plot>& listed) {
    Legend legend = LoadOnce(legends, id, [&] { return LoadDefault<Legend>(*this, id); });
    // The list comes from the caller, so it is set on every call, also on a legend met before; the
    // latest list wins.
    legend.SetPlots(listed);
    return legend;
}

Plot ChartEditorImp::LoadPlot(int32_t id) {
    return LoadOnce(plots, id, [&] { return Plot::LoadFrom(*this, id, &MakePlotBody); });
}

TextStyle ChartEditorImp::LoadTextStyle(int32_t id) {
    return LoadOnce(textStyles, id, [&] { return LoadDefault<TextStyle>(*this, id); });
}

Title ChartEditorImp::LoadTitle(int32_t id) {
    return LoadOnce(titles, id, [&] { return LoadDefault<Title>(*this, id); });
}

int32_t ChartEditorImp::SaveAxis(const Axis& axis) {
    return SaveOnce(*this, axes, otherCounter, std::numeric_limits<int32_t>::max(), axis);
}

int32_t ChartEditorImp::SaveBackground(const Background& background) {
    return SaveOnce(*this, backgrounds, otherCounter, std::numeric_limits<int32_t>::max(), background);
}

int32_t ChartEditorImp::SaveChartData(const ChartData& data) {
    return SaveOnce(*this, series, seriesCounter, ChartElementId::LastSeries, data);
}

int32_t ChartEditorImp::SaveLegend(const Legend& legend) {
    return SaveOnce(*this, legends, otherCounter, std::numeric_limits<int32_t>::max(), legend);
}

// An empty plot keeps its place, so the plots after it keep their ids.
int32_t ChartEditorImp::SavePlot(const Plot& plot) {
    // With plots A, empty, B the ids are FirstPlot, none and FirstPlot + 2. Once the range is used
    // up, SaveOnce returns -1 for the empty plot without logging.
    if (plot.IsEmpty() && plotCounter < ChartElementId::LastPlot) {
        ++plotCounter;
        return -1;
    }
    return SaveOnce(*this, plots, plotCounter, ChartElementId::LastPlot, plot);
}

int32_t ChartEditorImp::SaveTextStyle(const TextStyle& style) {
    return SaveOnce(*this, textStyles, otherCounter, std::numeric_limits<int32_t>::max(), style);
}

int32_t ChartEditorImp::SaveTitle(const Title& title) {
    return SaveOnce(*this, titles, otherCounter, std::numeric_limits<int32_t>::max(), title);
}

void ChartEditorImp::SetSeriesReference(int32_t id, int32_t prop, const ChartData& data) {
    // A series that was never loaded, has no values and is not yet saved gets the reference 0 and
    // no element of its own. An empty handle goes on to SaveChartData, whose -1 makes SetReference
    // remove the property.
    if (!data.IsEmpty() && data.GetElementId() == 0 && data.GetSize() == 0 && FindSaved(series, data) < 0) {
        SetInt(id, prop, 0);
        return;
    }
    SetReference(id, prop, SaveChartData(data));
}

} // namespace TheTovrik
