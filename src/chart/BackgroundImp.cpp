/*
 * Paints a rectangle's fill and frame and keeps their settings in a ChartElementStore. Load and
 * Save use the same property keys, and Save writes the type that Load checks before it reads the
 * settings. Draw turns the stored colour indices into colours through the current ChartColorTable
 * each time.
 */
#include "chart/BackgroundImp.h"

#include "chart/ChartColorTable.h"
#include "chart/ChartElementStore.h"
#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"

namespace TheTovrik {
namespace {
constexpr int32_t kFillColor = 28;
constexpr int32_t kStyle = 29;
} // namespace

// The id and the defined mark are set before the type check, so an element of another type still
// changes them but leaves the name, colours and style alone. Past the check, each setting gets its
// default just before it is read, so no earlier value survives a second Load.
void BackgroundImp::Load(ChartElementStore& editor, int32_t id) {
    SetElementId(id);
    SetDefined();
    if (!editor.IsType(id, ChartElementType::Background))
        return;
    std::string name;
    if (editor.GetString(id, ChartProperty::Name, &name))
        SetName(name);
    frameWidth = 1;
    editor.GetInt(id, ChartProperty::PenWidth, &frameWidth);
    frameColorIndex = 122;
    editor.GetColorIndex(id, ChartProperty::PenColor, &frameColorIndex);
    fillColorIndex = 123;
    editor.GetColorIndex(id, kFillColor, &fillColorIndex);
    style = StyleFilled;
    editor.GetInt(id, kStyle, &style);
}

COLORREF BackgroundImp::GetFillColor() const {
    return ChartColorTable::Current().GetColor(fillColorIndex);
}

// A printed background is never filled: paper stays white.
void BackgroundImp::Draw(platform::DC& dc, const ChartRect& rect) const {
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    const platform::RECT area = ChartGdi::ToRECT(rect);
    // ETO_OPAQUE fills the area with the device context's background colour, so that colour is
    // swapped in and then restored for later drawing.
    if (!dc.IsPrinting() && (style & StyleFilled)) {
        const COLORREF old = dc.SetBkColor(GetFillColor());
        dc.ExtTextOut(area.left, area.top, platform::ETO_OPAQUE, &area, "");
        dc.SetBkColor(old);
    }
    // Comes after the fill so that the frame stays on top. A style of 0x1001 gives both on screen
    // but only the frame in print.
    if ((style & StyleFramed) && frameWidth >= 1)
        ChartGdi::Frame(dc, area, frameWidth, ChartColorTable::Current().GetColor(frameColorIndex));
}

void BackgroundImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, ChartElementType::Background);
    editor.SetText(id, ChartProperty::Name, GetName());
    editor.SetInt(id, ChartProperty::PenWidth, frameWidth);
    editor.SetInt(id, ChartProperty::PenColor, frameColorIndex);
    editor.SetInt(id, kFillColor, fillColorIndex);
    editor.SetInt(id, kStyle, style);
}

} // namespace TheTovrik
