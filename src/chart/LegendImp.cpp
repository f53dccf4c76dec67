/*
 * Reserves a strip along one side of the chart area and paints a pen sample and a name in it for
 * each listed plot. Layout measures the names and the title and stores the frame, the room for the
 * items and the direction; Draw only reads these, so with automatic layout it needs a Layout after
 * a change of plots, font or position. The plots are held weakly and looked up anew by both, so a
 * legend that outlives its chart has no entries. Save and Load carry placement and appearance, but
 * not the plot list.
 */
#include "chart/LegendImp.h"

#include "chart/BackgroundImp.h"
#include "chart/ChartElementStore.h"
#include "chart/ChartGdi.h"
#include "chart/Plot.h"
#include "chart/TitleImp.h"
#include "platform/gui/DC.h"

#include "chart/TextStyleImp.h"
#include <algorithm>

namespace TheTovrik {

LegendImp::LegendImp() : background(123, BackgroundImp::StyleFramed) {
    textStyle.SetFont(14, 400, false, false, "Arial");
}

// The plot array is the chart's; the chart resets its plots itself.
void LegendImp::ReleaseChildren() {
    plots.Clear();
    title.Reset();
    background.Reset();
    textStyle.Reset();
}

void LegendImp::Load(ChartElementStore& editor, int32_t id) {
    if (!editor.IsType(id, ChartElementType::Legend))
        return;
    std::string name;
    if (editor.GetString(id, ChartProperty::Name, &name))
        SetName(name);
    int32_t ref;
    if (editor.GetInt(id, ChartProperty::Title, &ref))
        title = editor.LoadTitle(ref);
    if (editor.GetInt(id, ChartProperty::Background, &ref))
        background = editor.LoadBackground(ref);
    int32_t flag;
    if (editor.GetInt(id, ChartProperty::AutoLayout, &flag))
        autoLayout = flag != 0;
    editor.GetRect(id, &frameRect);
    // itemsRect is not stored but derived from the frame and the title, so both have to be loaded
    // before this.
    title.Layout(frameRect, itemsRect);
    editor.GetPoint(id, &margins);
    if (editor.GetInt(id, ChartProperty::TextStyle, &ref))
        textStyle = editor.LoadTextStyle(ref);
    // The fallback for an element without a stored position is the left side.
    position = 0;
    editor.GetInt(id, ChartProperty::Position, &position);
    // A loaded legend is visible unless its element says otherwise, although the member itself
    // starts at 0.
    shown = 1;
    editor.GetInt(id, ChartProperty::Visible, &shown);
    title.Layout(frameRect, itemsRect);
}

namespace {
constexpr int32_t kPositionLeft = 0;
constexpr int32_t kPositionRight = 1;
constexpr int32_t kPositionBottom = 2;
constexpr int32_t kPositionTop = 3;
// Room left of each name for the sample of the plot's pen, and between the entries of a row.
constexpr int32_t kSampleRoom = 24;
constexpr int32_t kRowGap = 28;
constexpr uint32_t kNameFlags = platform::DT_SINGLELINE | platform::DT_NOPREFIX;

// The plots of the chart while it lives; none after it is gone.
std::vector<Plot> PlotsOf(const RCArray<Plot>& list) {
    return list.GetSize() > 0 ? list.Items() : std::vector<Plot>{};
}

bool IsRow(int32_t position) {
    return position == kPositionBottom || position == kPositionTop;
}
} // namespace

void LegendImp::Layout(const ChartRect& area, ChartRect& remaining) {
    remaining = area;
    if (autoLayout) {
        const RCArray<Plot> list = RCArray<Plot>::FromWeak(plots);
        const platform::SIZE titleExtent =
            !title.IsEmpty() && title.Imp().shown ? title.GetExtent() : platform::SIZE{};
        int32_t widest = 0;
        int32_t entries = 0;
        for (const Plot& plot : PlotsOf(list)) {
            if (plot.IsEmpty())
                continue;
            // Hidden and excluded plots are measured too but not counted as entries, so hiding a
            // plot makes a column shorter without making it narrower.
            widest = std::max(widest, textStyle.GetTextExtent(plot.GetName()).cx);
            if (plot.IsVisible() && plot.IsExcluded() == 0)
                ++entries;
        }
        // Room for the pen sample is added only if some name has a width; a legend with nothing
        // but a title stays as wide as the title.
        if (widest > 0)
            widest += kSampleRoom;
        widest = std::max(widest, titleExtent.cx);
        const int32_t h = textStyle.GetLineHeight();

        ChartRect frame = area;
        if (IsRow(position)) {
            vertical = 0;
            // Each entry of a row gets the widest entry's width: three entries of 80 make 240,
            // which in an area 400 wide leaves 80 on both sides.
            const int32_t width = entries * widest;
            const int32_t height = titleExtent.cy + h;
            if (widest < area.Width()) {
                frame.left = area.left + (area.Width() - width) / 2;
                frame.right = frame.left + width;
            }
            if (position == kPositionTop) {
                frame.bottom = frame.top + height;
                // The margin lies between the frame and the remaining area, so it is taken from
                // the plots' room and not from the legend's.
                remaining.top = frame.bottom + margins.y;
            } else {
                frame.top = frame.bottom - height;
                remaining.bottom = frame.top - margins.y;
            }
        } else {
            vertical = 1;
            const int32_t height = entries * h + titleExtent.cy;
            // Five lines of 16 and a title of 20 make 100, centred in a height of 300 from 100 to
            // 200. A column that does not fit keeps the full height of the area.
            if (height < area.Height()) {
                frame.top = area.top + (area.Height() - height) / 2;
                frame.bottom = frame.top + height;
            }
            // A position that is neither right, bottom nor top is treated as left here.
            if (position == kPositionRight) {
                frame.left = frame.right - widest;
                remaining.right = frame.left - margins.x;
            } else {
                frame.right = frame.left + widest;
                remaining.left = frame.right + margins.x;
            }
        }
        frameRect = frame;
        title.Layout(frameRect, itemsRect);
    } else if (position == kPositionLeft) {
        // Without automatic layout the frame stays where it is, and the remaining area is cut at
        // its inner edge with no margin added.
        remaining.left = frameRect.right;
    } else if (position == kPositionRight) {
        remaining.right = frameRect.left;
    } else if (position == kPositionBottom) {
        remaining.bottom = frameRect.top;
    } else {
        remaining.top = frameRect.bottom;
    }
    // Comes last so that a hidden legend gives back whatever was cut off above; frameRect keeps
    // its new place.
    if (!shown)
        remaining = area;
}

void LegendImp::Draw(platform::DC& dc) const {
    if (!shown)
        return;
    // The background goes first, since the title, samples and names are painted over it.
    background.Draw(&dc, frameRect);
    title.Draw(&dc);
    const bool printing = dc.IsPrinting();
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    platform::Font oldFont;
    COLORREF oldColor = 0;
    uint32_t oldAlign = 0;
    if (!printing) {
        oldFont = dc.SelectFont(textStyle.GetDrawingFont());
        oldColor = dc.SetTextColor(textStyle.GetColor());
        oldAlign = dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    }
    // Taken from the DC's current font, so it must follow SelectFont. When printing, that is the
    // font the DC came with.
    const int32_t h = TextStyle::GetLineHeight(dc.GetTextMetrics());
    std::vector<Plot> entries;
    for (const Plot& plot : PlotsOf(RCArray<Plot>::FromWeak(plots))) {
        if (!plot.IsEmpty() && plot.IsVisible() && plot.IsExcluded() != 1)
            entries.push_back(plot);
    }
    platform::RECT r = ChartGdi::ToRECT(itemsRect);
    // Names start after the sample room, and the samples are drawn to the left of r.left.
    r.left += kSampleRoom;
    auto sample = [&dc](const ChartPen& pen, int from, int to, int y) {
        const platform::Pen old = dc.SelectPen(ChartGdi::MakePen(pen));
        ChartGdi::Line(dc, pen, {from, y}, {to, y});
        dc.SelectPen(old);
    };
    if (vertical) {
        for (const Plot& plot : entries) {
            const ChartPen pen = plot.GetPen();
            const int w = ChartGdi::LogPenWidth(pen);
            // Both ends are drawn in by half the pen width to leave room for the ends of a thick
            // line: width 4 runs from 20 to 6 pixels left of the name, width 1 from 22 to 4.
            sample(pen, r.left + w / 2 - 22, r.left - w / 2 - 4, r.top + h / 2);
            platform::RECT box = r;
            dc.DrawText(plot.GetName(), box, kNameFlags);
            r.top += h;
            r.bottom += h;
        }
    } else {
        std::vector<int32_t> widths;
        int32_t rowWidth = 0;
        for (const Plot& plot : entries) {
            widths.push_back(textStyle.GetTextExtent(plot.GetName()).cx);
            // The first entry brings the room for its sample, later ones the gap: names of 50, 40
            // and 60 make 74 + 68 + 88 = 230.
            rowWidth += widths.back() + (widths.size() == 1 ? kSampleRoom : kRowGap);
        }
        // A row of 230 in a space of 300 moves right by 35; one that is too wide starts at the
        // left and runs on.
        if (rowWidth < r.right - r.left)
            r.left += (r.right - r.left - rowWidth) / 2;
        for (size_t i = 0; i < entries.size(); ++i) {
            sample(entries[i].GetPen(), r.left - 24, r.left - 4, r.top + h / 2);
            platform::RECT box = r;
            dc.DrawText(entries[i].GetName(), box, kNameFlags);
            // The gap of 28 holds the next sample, which starts 24 left of its name and so 4
            // pixels after this one.
            r.left += widths[i] + kRowGap;
        }
    }
    dc.SetBkMode(oldMode);
    if (!printing) {
        dc.SetTextAlign(oldAlign);
        dc.SetTextColor(oldColor);
        dc.SelectFont(oldFont);
    }
}

void LegendImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, ChartElementType::Legend);
    editor.SetInt(id, ChartProperty::AutoLayout, autoLayout);
    editor.SetText(id, ChartProperty::Name, GetName());
    // Title, background and text style are elements of their own; the legend stores just a
    // reference, and none for a part that is not defined.
    if (title.IsDefined())
        editor.SetReference(id, ChartProperty::Title, editor.SaveTitle(title));
    if (background.IsDefined())
        editor.SetReference(id, ChartProperty::Background, editor.SaveBackground(background));
    editor.SetRect(id, frameRect);
    editor.SetPoint(id, margins);
    if (textStyle.IsDefined())
        editor.SetReference(id, ChartProperty::TextStyle, editor.SaveTextStyle(textStyle));
    editor.SetInt(id, ChartProperty::Position, position);
    editor.SetInt(id, ChartProperty::Visible, shown);
}

} // namespace TheTovrik
