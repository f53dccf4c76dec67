/*
 * Loads and saves a font with its colour index, and keeps the platform font made from it. Weight
 * and style flags are packed into one integer by EncodeStyle and unpacked by DecodeStyle, so the
 * two must change together.
 */
#include "chart/TextStyleImp.h"

#include "chart/ChartElementStore.h"
#include "chart/ChartGdi.h"

#include <algorithm>

namespace TheTovrik {
namespace {
constexpr int32_t kHeight = 2;
constexpr int32_t kStyleCode = 3;
constexpr int32_t kFaceName = 8001;
// Decodes to weight 400 without flags, as 32 >> 3 is 4.
constexpr int32_t kDefaultStyleCode = 32;
} // namespace

// Weight 700 with italic gives 56 + 4 = 60. Weights lose what is below a hundred: 450 comes back
// as 400.
int32_t TextStyleImp::EncodeStyle(const ChartFont& font) {
    return ((font.weight / 100) << 3) + (font.italic ? 4 : 0) + (font.underline ? 2 : 0) +
           (font.strikeOut ? 1 : 0);
}

void TextStyleImp::DecodeStyle(int32_t code, ChartFont* font) {
    // The mask keeps four bits, so the weight lies between 0 and 1500.
    font->weight = ((code >> 3) & 0xF) * 100;
    font->italic = (code & 4) != 0;
    font->underline = (code & 2) != 0;
    font->strikeOut = (code & 1) != 0;
}

const platform::Font& TextStyleImp::GetDrawingFont() const {
    // Comparing descriptions lets callers change the public font field directly. A remake replaces
    // made_, which earlier returned references also refer to.
    if (made_.IsNull() || !(madeFrom_ == font)) {
        made_ = ChartGdi::MakeFont(font);
        madeFrom_ = font;
    }
    return made_;
}

void TextStyleImp::Load(ChartElementStore& editor, int32_t id) {
    // Set before the type test, so an element of another type still marks the style as defined but
    // leaves font and colour alone.
    SetElementId(id);
    SetDefined();
    if (!editor.IsType(id, ChartElementType::TextStyle))
        return;
    std::string name;
    if (editor.GetString(id, ChartProperty::Name, &name))
        SetName(name);
    // Filled separately, so properties the element lacks get ChartFont defaults and not values
    // from an earlier load.
    ChartFont loaded;
    if (editor.GetString(id, kFaceName, &loaded.faceName))
        loaded.faceName.resize(std::min<size_t>(loaded.faceName.size(), FontFaceNameLimit));
    editor.GetInt(id, kHeight, &loaded.height);
    int32_t code = kDefaultStyleCode;
    editor.GetInt(id, kStyleCode, &code);
    DecodeStyle(code, &loaded);
    font = loaded;
    colorIndex = 122;
    editor.GetColorIndex(id, ChartProperty::PenColor, &colorIndex);
}

void TextStyleImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetInt(id, ChartProperty::Type, ChartElementType::TextStyle);
    editor.SetText(id, ChartProperty::Name, GetName());
    editor.SetText(id, kFaceName, font.faceName);
    editor.SetInt(id, kHeight, font.height);
    editor.SetInt(id, kStyleCode, EncodeStyle(font));
    editor.SetInt(id, ChartProperty::PenColor, colorIndex);
}

} // namespace TheTovrik
