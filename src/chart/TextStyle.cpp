/*
 * Gives access to a shared font and colour description through a handle, and measures text with
 * it. Font creation and storage are left to the TextStyleImp body, while colours come from the
 * current colour table.
 */
#include "chart/TextStyle.h"

#include "chart/ChartColorTable.h"
#include "chart/TextStyleImp.h"
#include "platform/gui/DC.h"

#include <memory>

namespace TheTovrik {

// A default style has a body from the start, so its font can be read at once, but IsDefined stays
// false until Load marks the body.
TextStyle::TextStyle() : ChartHandle(new TextStyleImp) {}

TextStyle::TextStyle(TextStyleImp* body, ShareBody) : ChartHandle(body) {}

void TextStyle::Load(ChartElementStore& editor, int32_t id) {
    Imp().Load(editor, id);
}

void TextStyle::Save(ChartElementStore& editor, int32_t id) const {
    Imp().Save(editor, id);
}

bool TextStyle::IsDefined() const {
    return body_ && body_->IsDefined();
}

void TextStyle::SetFont(int32_t height, int32_t weight, bool italic, bool underline,
                        const std::string& faceName) {
    // Starts from a fresh ChartFont, so strikeOut, which has no parameter, returns to its default.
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

const platform::Font& TextStyle::GetDrawingFont() const {
    return Imp().GetDrawingFont();
}

// Each call makes a memory context and frees it on return, so measuring leaves the caller's
// context unchanged.
platform::SIZE TextStyle::GetTextExtent(std::string_view text) const {
    std::unique_ptr<platform::DC> desktop = platform::DC::CreateCompatibleDC();
    desktop->SelectFont(GetDrawingFont());
    return desktop->GetTextExtent(text);
}

platform::TEXTMETRIC TextStyle::GetTextMetrics() const {
    return GetDrawingFont().GetTextMetrics();
}

int32_t TextStyle::GetLineHeight() const {
    return GetLineHeight(GetTextMetrics());
}

int32_t TextStyle::GetLineHeight(const platform::TEXTMETRIC& metrics) {
    return metrics.tmHeight + metrics.tmExternalLeading;
}

// Looked up on each call, so a change of the current table shows at the next drawing.
COLORREF TextStyle::GetColor() const {
    return ChartColorTable::Current().GetColor(Imp().colorIndex);
}

TextStyleImp& TextStyle::Imp() const {
    return *static_cast<TextStyleImp*>(body_);
}

} // namespace TheTovrik
