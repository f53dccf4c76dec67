/*
 * Holds a chart's series, plots, title, legend and background, and edits, lays out, draws, loads
 * and saves them. Value edits go through bounds checks, mark or record what changed, and
 * ClearChanges wipes both kinds of trace. Layout gives the plots their rectangle and Draw then
 * paints with it, so a layout has to come before drawing. Load and Save exchange the same parts
 * with a ChartElementStore, where the place of a series or plot in its array follows from its
 * element id on loading.
 */
#include "chart/ChartImp.h"

#include "chart/AxisImp.h"
#include "chart/ChartElementStore.h"
#include "chart/DataChangedNotifier.h"
#include "chart/TitleImp.h"

#include <algorithm>
#include <optional>

namespace TheTovrik {

// The legend receives the plot array here, which works because plots is declared before legend and
// so is constructed first.
ChartImp::ChartImp() : legend(plots, 1) {}

// A data cursor that outlives its chart (an editor may still hold it) lets go of the plot array.
ChartImp::~ChartImp() {
    for (Plot& plot : plots.Items()) {
        if (!plot.IsEmpty() && plot.GetType() == PlotType::DataCursor)
            plot.ReleasePlots();
    }
}

// Reached through ChartHandle::Reset. The handles are emptied but the arrays keep their length,
// which is one reason the loops over plots test IsEmpty.
void ChartImp::ReleaseChildren() {
    background.Reset();
    title.Reset();
    legend.Reset();
    for (ChartData& data : series.Items())
        data.Reset();
    for (Plot& plot : plots.Items())
        plot.Reset();
}

void ChartImp::Notify() const {
    if (notifier)
        notifier->OnDataChanged();
}

// The pointer leads into the series' own vector, so it holds only until that series is resized or
// removed.
ChartDataElement* ChartImp::FindValue(int32_t seriesIndex, int32_t index) const {
    if (seriesIndex < 0 || seriesIndex >= series.GetSize() || index < 0)
        return nullptr;
    std::vector<ChartDataElement>& elements = series.Items()[seriesIndex].Elements();
    return index < static_cast<int32_t>(elements.size()) ? &elements[index] : nullptr;
}

// Gives -1 for a series that does not exist, to tell it from an existing series with 0 values.
int32_t ChartImp::GetValueCount(int32_t seriesIndex) const {
    if (seriesIndex < 0 || seriesIndex >= series.GetSize())
        return -1;
    return series.Items()[seriesIndex].GetSize();
}

bool ChartImp::GetValue(int32_t seriesIndex, int32_t index, double* out) const {
    const ChartDataElement* element = FindValue(seriesIndex, index);
    if (!element)
        return false;
    *out = element->value;
    return true;
}

bool ChartImp::SetValue(int32_t seriesIndex, int32_t index, double value) {
    ChartDataElement* element = FindValue(seriesIndex, index);
    if (!element)
        return false;
    element->value = value;
    // An overwritten value is marked on the element itself and gets no entry in changes, which
    // lists only insertions and removals.
    element->changed = 1;
    Notify();
    return true;
}

bool ChartImp::IsValueChanged(int32_t seriesIndex, int32_t index) const {
    const ChartDataElement* element = FindValue(seriesIndex, index);
    return element && element->changed != 0;
}

bool ChartImp::InsertValues(int32_t seriesIndex, int32_t index, double value, int32_t count) {
    if (seriesIndex < 0 || seriesIndex >= MaxSeriesCount || index < 0 || count < 1)
        return false;
    // A series that does not exist yet counts as size 0. The 64-bit size keeps the sums below from
    // overflowing when index or count is near the int32_t limit.
    const int64_t size = seriesIndex < series.GetSize() ? series.Items()[seriesIndex].GetSize() : 0;
    // The second test is on the size the series would reach. A series of 100 values accepts an
    // index up to 65636. All checks come before the first modification, so a refused insertion
    // leaves the chart as it was.
    if (index > size + MaxValueGap || std::max<int64_t>(index, size) + count > MaxSeriesValues)
        return false;

    std::vector<ChartData>& all = series.Items();
    // Series missing before seriesIndex are created too, so that the index is valid.
    while (static_cast<int32_t>(all.size()) <= seriesIndex)
        all.emplace_back();
    std::vector<ChartDataElement>& elements = all[seriesIndex].Elements();
    if (index >= size) {
        // Inserting 2 values at index 15 into a series of 10 resizes it to 17: elements 10 to 14
        // are default ones and 15 and 16 take the value.
        elements.resize(static_cast<size_t>(index) + count);
        std::fill(elements.begin() + index, elements.end(), ChartDataElement(value));
    } else {
        elements.insert(elements.begin() + index, static_cast<size_t>(count), ChartDataElement(value));
    }
    Notify();
    // The entry holds the requested index and count only. A gap filled before the index is not
    // counted, and the index refers to the series as it stood at this edit, so entries make sense
    // only in order.
    changes.Items().push_back({seriesIndex, index, count, ChangeKind::Inserted});
    return true;
}

bool ChartImp::RemoveValues(int32_t seriesIndex, int32_t index, int32_t count) {
    if (seriesIndex < 0 || seriesIndex >= series.GetSize())
        return false;
    std::vector<ChartDataElement>& elements = series.Items()[seriesIndex].Elements();
    const int64_t size = static_cast<int64_t>(elements.size());
    // With 10 values, index 8 accepts a count of 2 but not 3. A count of 0 passes and is recorded
    // as well.
    if (index < 0 || index >= size || count < 0 || static_cast<int64_t>(index) + count > size)
        return false;
    elements.erase(elements.begin() + index, elements.begin() + index + count);
    changes.Items().push_back({seriesIndex, index, count, ChangeKind::Removed});
    return true;
}

bool ChartImp::GetChange(int32_t entry, ChangeElement* out) const {
    if (entry < 0 || entry >= changes.GetSize())
        return false;
    *out = changes.Items()[entry];
    return true;
}

// Clears both traces of editing: the list of insertions and removals, and the mark SetValue leaves
// on single values.
void ChartImp::ClearChanges() {
    changes.Items().clear();
    for (ChartData& data : series.Items()) {
        for (ChartDataElement& element : data.Elements())
            element.changed = 0;
    }
}

void ChartImp::ClearSeries() {
    series.Items().clear();
    Notify();
}

bool ChartImp::SetCursorPoint(const ChartPoint& point) {
    // Plots are asked in array order and the first that accepts the point ends the search, so
    // later plots never see it.
    for (Plot& plot : plots.Items()) {
        if (!plot.IsEmpty() && plot.SetCursorPoint(point))
            return true;
    }
    return false;
}

bool ChartImp::MoveCursorPoint(int32_t flags, const ChartPoint& point) {
    for (Plot& plot : plots.Items()) {
        if (!plot.IsEmpty() && plot.MoveCursorPoint(flags, point))
            return true;
    }
    return false;
}

// Gives the first match in plot order, or an empty handle. With visibleOnly the axis itself must
// be visible; whether its plot is visible plays no part.
Axis ChartImp::GetAxis(int32_t position, bool visibleOnly) const {
    for (const Plot& plot : plots.Items()) {
        if (plot.IsEmpty())
            continue;
        for (int32_t i = 0; i < plot.GetAxisCount(); ++i) {
            Axis axis = plot.GetAxis(i);
            if (axis.IsEmpty() || axis.GetPosition() != position || (visibleOnly && !axis.IsVisible()))
                continue;
            return axis;
        }
    }
    return Axis();
}

// An axis measures its labels with the rectangle of its previous placement (the scale and so the
// label texts follow the rectangle), so one pass after a load measures from an empty one. Passes
// repeat until the plot rectangle settles; a few always do, the cap only guards against a cycle.
void ChartImp::Layout() {
    constexpr int kMaxLayoutPasses = 8;
    // Empty before the first pass, so that pass can never count as settled and at least two are
    // made.
    std::optional<ChartRect> previous;
    for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
        const ChartRect plotArea = LayoutOnce();
        if (previous && *previous == plotArea)
            return;
        previous = plotArea;
    }
}

ChartRect ChartImp::LayoutOnce() {
    const ChartRect inner{rect.left + margins.x, rect.top + margins.y, rect.right - margins.x,
                          rect.bottom - margins.y};
    ChartRect afterTitle;
    title.Layout(inner, afterTitle);
    ChartRect area;
    legend.Layout(afterTitle, area);
    // Starts as all that title and legend left, which is what the plots get when there are no
    // axes.
    ChartRect plotArea = area;
    const Axis bottom = GetAxis(AxisImp::PositionBottom, true);
    const Axis left = GetAxis(AxisImp::PositionLeft, true);
    const Axis top = GetAxis(AxisImp::PositionTop, true);
    const Axis right = GetAxis(AxisImp::PositionRight, true);
    for (const Plot& plot : plots.Items()) {
        if (plot.IsEmpty())
            continue;
        for (int32_t i = 0; i < plot.GetAxisCount(); ++i) {
            const Axis axis = plot.GetAxis(i);
            if (axis.IsEmpty())
                continue;
            ChartRect leftOver;
            // Every axis is given the same area, not what the previous axis left, and the results
            // are intersected. If area spans 0 to 400, a left axis leaving from 40 and a right
            // axis leaving up to 370 give a plot area of 40 to 370.
            axis.Layout(area, leftOver, bottom, left, top, right);
            plotArea.left = std::max(plotArea.left, leftOver.left);
            plotArea.top = std::max(plotArea.top, leftOver.top);
            plotArea.right = std::min(plotArea.right, leftOver.right);
            plotArea.bottom = std::min(plotArea.bottom, leftOver.bottom);
        }
    }
    // Hidden plots get the rectangle too.
    for (Plot& plot : plots.Items()) {
        if (!plot.IsEmpty())
            plot.SetRect(plotArea);
    }
    return plotArea;
}

void ChartImp::Draw(platform::DC& dc) {
    background.Draw(&dc, rect);
    title.Draw(&dc);
    // An axis shared by several plots is drawn once; drawing it sets the mappings the plots use.
    std::vector<Axis> drawn;
    // All axes are drawn before the first plot, since the plots depend on the mappings this sets.
    // Handles compare by body, so the search in drawn recognises a shared axis reached through
    // another plot.
    for (const Plot& plot : plots.Items()) {
        if (plot.IsEmpty() || !plot.IsVisible())
            continue;
        for (int32_t i = 0; i < plot.GetAxisCount(); ++i) {
            const Axis axis = plot.GetAxis(i);
            if (axis.IsEmpty() || std::find(drawn.begin(), drawn.end(), axis) != drawn.end())
                continue;
            axis.Draw(&dc);
            drawn.push_back(axis);
        }
    }
    for (const Plot& plot : plots.Items()) {
        if (!plot.IsEmpty())
            plot.Draw(&dc);
    }
    legend.Draw(&dc);
}

void ChartImp::Load(ChartElementStore& editor, int32_t id) {
    ClearSeries();
    plots.Items().clear();
    std::string text;
    editor.GetString(id, ChartProperty::Name, &text);
    SetName(text);

    const std::vector<int32_t> elements = editor.GetElementIds();
    // The ids are ascending, so the loop can stop at the first one past the series range.
    for (int32_t element : elements) {
        if (element < ChartElementId::FirstSeries)
            continue;
        if (element > ChartElementId::LastSeries)
            break;
        ChartData loaded = editor.LoadChartData(element);
        std::vector<ChartData>& all = series.Items();
        // The slot is the distance from the first id, so ids 10 and 12 fill slots 0 and 2 and slot
        // 1 gets a default series. Positions therefore survive gaps in the stored ids.
        const size_t slot = static_cast<size_t>(element - ChartElementId::FirstSeries);
        while (all.size() <= slot)
            all.emplace_back();
        all[slot] = loaded;
    }
    for (int32_t element : elements) {
        if (element < ChartElementId::FirstPlot)
            continue;
        if (element > ChartElementId::LastPlot)
            break;
        Plot loaded = editor.LoadPlot(element);
        std::vector<Plot>& all = plots.Items();
        // Plots are placed by id in the same way: id 103 goes to slot 3, and slots without an
        // element keep default handles.
        const size_t slot = static_cast<size_t>(element - ChartElementId::FirstPlot);
        if (all.size() <= slot)
            all.resize(slot + 1);
        all[slot] = loaded;
    }
    for (Plot& plot : plots.Items()) {
        // Each data cursor is given the plot array here; the destructor takes it back with
        // ReleasePlots.
        if (!plot.IsEmpty() && plot.GetType() == PlotType::DataCursor)
            plot.SetPlots(plots);
    }

    // Properties that are absent leave rect and margins as they are. Background, title and legend
    // likewise keep their present handles when there is no reference to load.
    editor.GetRect(id, &rect);
    editor.GetPoint(id, &margins);
    int32_t ref;
    if (editor.GetInt(id, ChartProperty::Background, &ref))
        background = editor.LoadBackground(ref);
    if (editor.GetInt(id, ChartProperty::Title, &ref))
        title = editor.LoadTitle(ref);
    // Comes after the plots are loaded, because the legend is built with their array.
    if (editor.GetInt(id, ChartProperty::Legend, &ref))
        legend = editor.LoadLegend(ref, plots);
}

void ChartImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetText(id, ChartProperty::Name, GetName());
    for (const ChartData& data : series.Items()) {
        if (editor.SaveChartData(data) < 0)
            break;
    }
    for (const Plot& plot : plots.Items()) {
        // An empty plot also gives -1 but is only a gap in the array, so it is passed over. A
        // negative id for a real plot means it could not be written, and saving of plots ends
        // there.
        if (editor.SavePlot(plot) < 0 && !plot.IsEmpty())
            break;
    }
    editor.SetRect(id, rect);
    editor.SetPoint(id, margins);
    // The body is saved first because the reference needs the id it was given; an id of -1 removes
    // the property instead.
    editor.SetReference(id, ChartProperty::Background, editor.SaveBackground(background));
    if (title.IsDefined())
        editor.SetReference(id, ChartProperty::Title, editor.SaveTitle(title));
    editor.SetReference(id, ChartProperty::Legend, editor.SaveLegend(legend));
}

} // namespace TheTovrik
