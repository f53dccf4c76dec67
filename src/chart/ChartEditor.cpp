#include "chart/ChartEditor.h"

#include "chart/Axis.h"
#include "chart/Background.h"
#include "chart/Chart.h"
#include "chart/ChartColorTable.h"
#include "chart/ChartData.h"
#include "chart/ChartEditorImp.h"
#include "chart/Legend.h"
#include "chart/Plot.h"
#include "chart/TextStyle.h"
#include "chart/Title.h"
#include "interface/InterfaceTypes.h"
#include "interface/KQInterface.h"
#include "util/Logger.h"

#include <algorithm>
#include <limits>

namespace TheTovrik {
namespace {

// Stored rectangles and margins are taken within this range: far beyond any device, and small
// enough that the layout's sums of a few coordinates cannot overflow.
constexpr int32_t kCoordinateLimit = 1 << 20;

int32_t ClampCoordinate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kCoordinateLimit, kCoordinateLimit));
}

// Ids before the first of each kind: a save counts up from these.
constexpr int32_t kSeriesCounterStart = ChartElementId::FirstSeries - 1;
constexpr int32_t kPlotCounterStart = ChartElementId::FirstPlot - 1;
constexpr int32_t kOtherCounterStart = ChartElementId::FirstOther - 1;

template <class Handle> int32_t FindSaved(const std::map<int32_t, Handle>& map, const Handle& handle) {
    for (const auto& [id, saved] : map) {
        if (saved == handle)
            return id;
    }
    return -1;
}

template <class Handle, class Loader>
Handle LoadOnce(std::map<int32_t, Handle>& map, int32_t id, Loader load) {
    const auto found = map.find(id);
    if (found != map.end())
        return found->second;
    Handle handle = load();
    map.emplace(id, handle);
    return handle;
}

// Enters handle under the next id of its kind and lets it write itself; -1 when the kind has no id
// left below limit.
template <class Handle>
int32_t SaveOnce(ChartEditor& editor, std::map<int32_t, Handle>& map, int32_t& counter, int32_t limit,
                 const Handle& handle) {
    if (handle.IsEmpty())
        return -1;
    const int32_t saved = FindSaved(map, handle);
    if (saved >= 0)
        return saved;
    if (counter >= limit) {
        KQ_LOG(LogId::Error, "Chart not saved completely: no element id left after " + std::to_string(limit));
        return -1;
    }
    const int32_t id = ++counter;
    map.emplace(id, handle);
    handle.Save(editor, id);
    return id;
}

} // namespace

ChartEditor::ChartEditor() : ChartHandle(new ChartEditorImp) {}

ChartEditorImp& ChartEditor::Imp() const {
    return *static_cast<ChartEditorImp*>(body_);
}

Chart ChartEditor::LoadChart(KQInterface* source) {
    Chart chart;
    if (!source)
        return chart;
    Imp().interface = source;
    chart.Load(*this, ChartElementId::Chart);
    Imp().interface = nullptr;
    return chart;
}

std::unique_ptr<KQInterface> ChartEditor::SaveChart(const Chart& chart) {
    auto target = std::make_unique<KQInterface>(InterfaceKindGeneral, 0);
    ChartEditorImp& imp = Imp();
    imp.interface = target.get();
    imp.seriesCounter = kSeriesCounterStart;
    imp.plotCounter = kPlotCounterStart;
    imp.otherCounter = kOtherCounterStart;
    chart.Save(*this, ChartElementId::Chart);
    imp.seriesCounter = 0;
    imp.plotCounter = 0;
    imp.otherCounter = 0;
    imp.interface = nullptr;
    return target;
}

Axis ChartEditor::LoadAxis(int32_t id) {
    return LoadOnce(Imp().axes, id, [&] { return Axis::LoadFrom(*this, id); });
}

Background ChartEditor::LoadBackground(int32_t id) {
    return LoadOnce(Imp().backgrounds, id, [&] {
        Background background;
        background.Load(*this, id);
        return background;
    });
}

ChartData ChartEditor::LoadChartData(int32_t id) {
    return LoadOnce(Imp().series, id, [&] {
        ChartData series;
        series.Load(*this, id);
        return series;
    });
}

Legend ChartEditor::LoadLegend(int32_t id, const RCArray<Plot>& plots) {
    Legend legend = LoadOnce(Imp().legends, id, [&] {
        Legend loaded;
        loaded.Load(*this, id);
        return loaded;
    });
    legend.SetPlots(plots);
    return legend;
}

Plot ChartEditor::LoadPlot(int32_t id) {
    return LoadOnce(Imp().plots, id, [&] { return Plot::LoadFrom(*this, id); });
}

TextStyle ChartEditor::LoadTextStyle(int32_t id) {
    return LoadOnce(Imp().textStyles, id, [&] {
        TextStyle style;
        style.Load(*this, id);
        return style;
    });
}

Title ChartEditor::LoadTitle(int32_t id) {
    return LoadOnce(Imp().titles, id, [&] {
        Title title;
        title.Load(*this, id);
        return title;
    });
}

int32_t ChartEditor::SaveAxis(const Axis& axis) {
    return SaveOnce(*this, Imp().axes, Imp().otherCounter, std::numeric_limits<int32_t>::max(), axis);
}

int32_t ChartEditor::SaveBackground(const Background& background) {
    return SaveOnce(*this, Imp().backgrounds, Imp().otherCounter, std::numeric_limits<int32_t>::max(),
                    background);
}

int32_t ChartEditor::SaveChartData(const ChartData& series) {
    return SaveOnce(*this, Imp().series, Imp().seriesCounter, ChartElementId::LastSeries, series);
}

int32_t ChartEditor::SaveLegend(const Legend& legend) {
    return SaveOnce(*this, Imp().legends, Imp().otherCounter, std::numeric_limits<int32_t>::max(), legend);
}

// An empty plot keeps its place, so the plots after it keep their ids.
int32_t ChartEditor::SavePlot(const Plot& plot) {
    ChartEditorImp& imp = Imp();
    if (plot.IsEmpty() && imp.plotCounter < ChartElementId::LastPlot) {
        ++imp.plotCounter;
        return -1;
    }
    return SaveOnce(*this, imp.plots, imp.plotCounter, ChartElementId::LastPlot, plot);
}

int32_t ChartEditor::SaveTextStyle(const TextStyle& style) {
    return SaveOnce(*this, Imp().textStyles, Imp().otherCounter, std::numeric_limits<int32_t>::max(), style);
}

int32_t ChartEditor::SaveTitle(const Title& title) {
    return SaveOnce(*this, Imp().titles, Imp().otherCounter, std::numeric_limits<int32_t>::max(), title);
}

void ChartEditor::SetReference(int32_t id, int32_t prop, int32_t savedId) {
    if (savedId < 0)
        RemoveProperty(id, prop);
    else
        SetInt(id, prop, savedId);
}

void ChartEditor::SetSeriesReference(int32_t id, int32_t prop, const ChartData& series) {
    if (!series.IsEmpty() && series.GetElementId() == 0 && series.GetSize() == 0 &&
        FindSaved(Imp().series, series) < 0) {
        SetInt(id, prop, 0);
        return;
    }
    SetReference(id, prop, SaveChartData(series));
}

KQInterface* ChartEditor::GetInterface() const {
    return Imp().interface;
}

std::vector<int32_t> ChartEditor::GetElementIds() const {
    std::vector<int32_t> ids;
    const KQInterface* store = GetInterface();
    if (!store)
        return ids;
    ids.reserve(static_cast<size_t>(store->GetElementCount()));
    for (int32_t i = 0; i < store->GetElementCount(); ++i)
        ids.push_back(store->GetElementIdAt(i));
    return ids;
}

bool ChartEditor::IsType(int32_t id, int32_t type) const {
    int32_t value;
    return GetInt(id, ChartProperty::Type, &value) && value == type;
}

bool ChartEditor::GetColorIndex(int32_t id, int32_t prop, int32_t* out) const {
    int32_t value;
    if (!GetInt(id, prop, &value) || value < ChartColorIndex::First || value > ChartColorIndex::Last)
        return false;
    *out = value;
    return true;
}

bool ChartEditor::GetInt(int32_t id, int32_t prop, int32_t* out) const {
    const KQInterface* store = GetInterface();
    return store && store->GetInt(id, prop, out);
}

bool ChartEditor::GetDouble(int32_t id, int32_t prop, double* out) const {
    const KQInterface* store = GetInterface();
    return store && store->GetDouble(id, prop, out);
}

bool ChartEditor::GetString(int32_t id, int32_t prop, std::string* out) const {
    const KQInterface* store = GetInterface();
    const char* text = nullptr;
    if (!store || !store->GetString(id, prop, &text))
        return false;
    *out = text ? text : "";
    return true;
}

bool ChartEditor::GetBinary(int32_t id, int32_t prop, const void** data, int32_t* length) const {
    const KQInterface* store = GetInterface();
    return store && store->GetBinary(id, prop, data, length);
}

bool ChartEditor::GetPoint(int32_t id, ChartPoint* out) const {
    ChartPoint point;
    GetInt(id, ChartProperty::MarginX, &point.x);
    GetInt(id, ChartProperty::MarginY, &point.y);
    out->x = ClampCoordinate(point.x);
    out->y = ClampCoordinate(point.y);
    return true;
}

bool ChartEditor::GetRect(int32_t id, ChartRect* out) const {
    int32_t left = 0, top = 0, width = 0, height = 0;
    GetInt(id, ChartProperty::RectLeft, &left);
    GetInt(id, ChartProperty::RectTop, &top);
    GetInt(id, ChartProperty::RectWidth, &width);
    GetInt(id, ChartProperty::RectHeight, &height);
    out->left = ClampCoordinate(left);
    out->top = ClampCoordinate(top);
    out->right = out->left + ClampCoordinate(width);
    out->bottom = out->top + ClampCoordinate(height);
    return true;
}

bool ChartEditor::CreatePen(int32_t id, ChartPen& pen) const {
    ChartPen made = pen;
    int32_t index;
    if (GetColorIndex(id, ChartProperty::PenColor, &index))
        made.color = ChartColorTable::Current().GetColor(index);
    GetInt(id, ChartProperty::PenStyle, &made.style);
    GetInt(id, ChartProperty::PenWidth, &made.width);
    made.created = true;
    pen = made;
    return true;
}

void ChartEditor::AddElement(int32_t id) {
    if (KQInterface* store = GetInterface())
        store->AddField(id);
}

void ChartEditor::SetInt(int32_t id, int32_t prop, int32_t value) {
    if (KQInterface* store = GetInterface())
        store->SetInt(id, prop, value);
}

void ChartEditor::SetDouble(int32_t id, int32_t prop, double value) {
    if (KQInterface* store = GetInterface())
        store->SetDouble(id, prop, value);
}

void ChartEditor::SetString(int32_t id, int32_t prop, const std::string& text) {
    if (KQInterface* store = GetInterface())
        store->SetString(id, prop, text.c_str());
}

void ChartEditor::SetText(int32_t id, int32_t prop, const std::string& text) {
    if (text.empty())
        RemoveProperty(id, prop);
    else
        SetString(id, prop, text);
}

void ChartEditor::SetBinary(int32_t id, int32_t prop, const void* data, int32_t length) {
    if (KQInterface* store = GetInterface())
        store->SetBinary(id, prop, data, length);
}

void ChartEditor::RemoveProperty(int32_t id, int32_t prop) {
    if (KQInterface* store = GetInterface())
        store->RemoveProperty(id, prop);
}

void ChartEditor::SetPoint(int32_t id, const ChartPoint& point) {
    SetInt(id, ChartProperty::MarginX, ClampCoordinate(point.x));
    SetInt(id, ChartProperty::MarginY, ClampCoordinate(point.y));
}

// Written as it will be read back: a layout beyond the coordinate range loads as it saved.
void ChartEditor::SetRect(int32_t id, const ChartRect& rect) {
    const int32_t left = ClampCoordinate(rect.left);
    const int32_t top = ClampCoordinate(rect.top);
    SetInt(id, ChartProperty::RectLeft, left);
    SetInt(id, ChartProperty::RectTop, top);
    SetInt(id, ChartProperty::RectWidth, ClampCoordinate(static_cast<int64_t>(rect.right) - left));
    SetInt(id, ChartProperty::RectHeight, ClampCoordinate(static_cast<int64_t>(rect.bottom) - top));
}

bool ChartEditor::StorePen(int32_t id, const ChartPen& pen) {
    if (!pen.created) {
        RemoveProperty(id, ChartProperty::PenColor);
        RemoveProperty(id, ChartProperty::PenWidth);
        RemoveProperty(id, ChartProperty::PenStyle);
        return true;
    }
    // A graph entry first; any other entry of the table rather than -1, which would reload as the
    // default colour and save differently the next time.
    const ChartColorTable& table = ChartColorTable::Current();
    int32_t index = table.FindColor(pen.color, ChartColorIndex::FirstGraph, ChartColorIndex::LastGraph);
    if (index < 0)
        index = table.FindColor(pen.color, ChartColorIndex::First, ChartColorIndex::Last);
    SetInt(id, ChartProperty::PenColor, index);
    SetInt(id, ChartProperty::PenWidth, pen.width);
    SetInt(id, ChartProperty::PenStyle, pen.style);
    return true;
}

} // namespace TheTovrik
