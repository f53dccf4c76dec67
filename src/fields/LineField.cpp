/*
 * Draws a line as a filled rectangle whose long side is the settable length and whose short side
 * is derived from the colour style. Under the light style the line is two pixels thick, and Paint
 * covers the second one with a lighter mix to give it depth. The public size setters refuse the
 * short side, so the class itself goes through BaseField to set it.
 */
#include "fields/LineField.h"
#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"

namespace TheTovrik {

using platform::DC;
using platform::RECT;

namespace {

// The weights do not add up to one: the light half is a little darker than a plain blend.
constexpr double kLightWeight = 0.7;
constexpr double kLineWeight = 0.25;

} // namespace

LineField::LineField(int32_t id, FieldList* list, int32_t type) : BaseField(id, list, type) {
    ApplyThickness();
    if (IsVertical())
        BaseField::SetHeight(kLineLength);
    else
        BaseField::SetWidth(kLineLength);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> LineField::Clone() const {
    return std::unique_ptr<BaseField>(new LineField(*this));
}

bool LineField::IsVertical() const {
    return GetType() == FT_VERTLINE;
}

bool LineField::SetWidth(int width) {
    return GetType() == FT_HORZLINE ? BaseField::SetWidth(width) : false;
}

bool LineField::SetHeight(int height) {
    return GetType() == FT_VERTLINE ? BaseField::SetHeight(height) : false;
}

void LineField::ApplyThickness() {
    // The calls name BaseField because the overrides here return false for this very dimension and
    // would leave the thickness unchanged.
    const int thickness = ColorStyle() == ColorManager::LightBackground ? 2 : 1;
    if (IsVertical())
        BaseField::SetWidth(thickness);
    else
        BaseField::SetHeight(thickness);
}

void LineField::SetLightHalfColor(DC& dc, int lineColor) {
    const ColorManager& colors = ColorManager::Instance();
    const bool print = dc.IsPrinting();
    const platform::COLORREF light =
        print ? colors.GetPrintColor(kColorFrameLight) : colors.GetColor(kColorFrameLight);
    const platform::COLORREF line = print ? colors.GetPrintColor(lineColor) : colors.GetColor(lineColor);
    auto mix = [](int a, int b) { return static_cast<int>(kLightWeight * a + kLineWeight * b); };
    dc.SetBkColor(platform::RGB(mix(platform::GetRValue(light), platform::GetRValue(line)),
                                mix(platform::GetGValue(light), platform::GetGValue(line)),
                                mix(platform::GetBValue(light), platform::GetBValue(line))));
}

void LineField::Paint(DC& dc) {
    const int lineColor = TitleForeColorOrDefault();
    ColorManager::Instance().SetBkColor(dc, lineColor);
    // A change of colour style reshapes the line on its next paint.
    ApplyThickness();
    const RECT& field = GetRect();
    FillWithBackground(dc, field);
    if (ColorStyle() == ColorManager::LightBackground) {
        SetLightHalfColor(dc, lineColor);
        // A horizontal line from y 10 to 12 gets its light half on row 11, a vertical one on its
        // right column.
        const RECT half = IsVertical() ? RECT{field.left + 1, field.top, field.right, field.bottom}
                                       : RECT{field.left, field.top + 1, field.right, field.bottom};
        FillWithBackground(dc, half);
    }
}

} // namespace TheTovrik
