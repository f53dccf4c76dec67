#include "chart/TextStyle.h"

#include "chart/ChartColorTable.h"
#include "chart/TextStyleImp.h"

namespace TheTovrik {

TextStyle::TextStyle() : ChartHandle(new TextStyleImp) {}

TextStyle::TextStyle(TextStyleImp* body, ShareBody) : ChartHandle(body) {}

void TextStyle::Load(ChartEditor& editor, int32_t id) {
    Imp().Load(editor, id);
}

void TextStyle::Save(ChartEditor& editor, int32_t id) const {
    Imp().Save(editor, id);
}

bool TextStyle::IsDefined() const {
    return body_ && body_->IsDefined();
}

void TextStyle::SetFont(int32_t height, int32_t weight, bool italic, bool underline,
                        const std::string& faceName) {
    ChartFont font;
    font.height = height;
    font.weight = weight;
    font.italic = italic;
    font.underline = underline;
    font.faceName = faceName.substr(0, FontFaceNameLimit);
    Imp().font = font;
}

const ChartFont& TextStyle::GetFont() const {
    return Imp().font;
}

COLORREF TextStyle::GetColor() const {
    return ChartColorTable::Current().GetColor(Imp().colorIndex);
}

TextStyleImp& TextStyle::Imp() const {
    return *static_cast<TextStyleImp*>(body_);
}

} // namespace TheTovrik
